#include "app/mainwindow.h"
#include "protocol/addressframes.h"
#include "protocol/codec.h"
#include "session/dialogs.h"
#include "session/session.h"
#include "sim/modulesimulator.h"

#include <QSignalSpy>
#include <QTest>
#include <QtWidgets>

using namespace kx;

namespace {

QStringList texts(const QList<QLineEdit *> &boxes)
{
    QStringList t;
    for (QLineEdit *box : boxes)
        t << box->text();
    return t;
}

// Temperature read of one position of channel 1 at the given address.
QByteArray temperatureRead(uint8_t address)
{
    QByteArray frame = QByteArray::fromHex("00 03 01 00 00 01 00 00");
    frame[0] = char(address);
    AppendCrc(frame, 5);
    return frame;
}

} // namespace

class tst_ConfigEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void readThenChangeAddress();
};

void tst_ConfigEndToEnd::readThenChangeAddress()
{
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    MainWindow w({dir.path(), QStringList{"127.0.0.2;255.255.255.255"}, &dialogs});
    MainForm &f = w.form();
    QVERIFY(w.session().server().listen("127.0.0.1", 0));
    sim::SimConfig cfg;
    cfg.address = 1;
    cfg.retryIntervalMs = 50;
    sim::ModuleSimulator module(cfg);
    QSignalSpy frames(&module, &sim::ModuleSimulator::frameReceived);
    module.connectTo("127.0.0.1", w.session().server().serverPort());
    QTRY_COMPARE(f.List1->count(), 1);

    const QList<QLineEdit *> readBoxes{f.txtCurrentAdd, f.txtStationID, f.txtObjStationID, f.txtSta,
                                       f.txtSearchAdd};
    const QList<QLineEdit *> changeBoxes = readBoxes.mid(0, 4);
    for (QLineEdit *box : readBoxes)
        box->setText("99");
    f.txtObjChnid->setText("1");

    QTest::mouseClick(f.cmdReadAdd, Qt::LeftButton);
    QTRY_COMPARE(frames.count(), 1);
    QCOMPARE(frames[0][0].toByteArray(), QByteArray::fromHex("FA 25 02 00 00 01 99 FE"));
    QTRY_COMPARE(texts(readBoxes), QStringList(5, "1"));

    f.txtSetID[0]->setText("1");
    f.txtSetID[1]->setText("5");
    QTest::mouseClick(f.cmdChangeID, Qt::LeftButton);
    QTRY_COMPARE(frames.count(), 2);
    QCOMPARE(frames[1][0].toByteArray(), QByteArray::fromHex("01 06 0B 00 00 05 4B ED"));
    QTRY_COMPARE(texts(changeBoxes), QStringList(4, "5"));
    QCOMPARE(f.txtSearchAdd->text(), QStringLiteral("1"));
    QCOMPARE(module.address(), uint8_t(5));

    // From now on the module answers at 5 and no longer at 1: a change sent to the old
    // address goes unanswered, and the wildcard read that follows it reports 5.
    f.txtSetID[1]->setText("9");
    QTest::mouseClick(f.cmdChangeID, Qt::LeftButton);
    QTRY_COMPARE(frames.count(), 3);
    f.txtSearchAdd->setText("99");
    QTest::mouseClick(f.cmdReadAdd, Qt::LeftButton);
    QTRY_COMPARE(f.txtSearchAdd->text(), QStringLiteral("5"));
    QCOMPARE(texts(readBoxes), QStringList(5, "5"));
    QCOMPARE(module.address(), uint8_t(5));
    QVERIFY(module.respond(temperatureRead(1)).isEmpty());
    QVERIFY(!module.respond(temperatureRead(5)).isEmpty());
    QVERIFY(dialogs.messages.isEmpty());
}

QTEST_MAIN(tst_ConfigEndToEnd)
#include "tst_config_e2e.moc"
