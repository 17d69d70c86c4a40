// The serial-number commands end to end, against simulated modules dialling the window's server.

#include "protocol/serialframes.h"
#include "serialsfixture.h"
#include "sim/modulesimulator.h"

using namespace kx;
using namespace kxtest;

namespace {
bool select(Window &w, const sim::ModuleSimulator &module)
{
    const QString endpoint = QStringLiteral("127.0.0.1:%1").arg(module.localPort());
    for (int i = 0; i < w.f().List1->count(); ++i) {
        if (w.f().List1->item(i)->text() == endpoint) {
            w.f().List1->setCurrentRow(i);
            return true;
        }
    }
    return false;
}

bool dial(Window &w, sim::ModuleSimulator &module)
{
    const int before = w.f().List1->count();
    module.connectTo(QStringLiteral("127.0.0.1"), w.listen());
    return QTest::qWaitFor([&] { return module.isConnected() && w.f().List1->count() > before; });
}

QString quoted(const QByteArray &serial)
{
    return u'"' + serialText(serial, 0) + u'"';
}
} // namespace

class tst_SerialsEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void searchListsTheCounts()
    {
        Window w;
        sim::SimConfig cfg;
        cfg.notConnected = {{2, 5}, {2, 6}, {3, 40}};
        sim::ModuleSimulator module(cfg);
        QVERIFY(dial(w, module));
        w.f().txtSearchChannel->setText(QStringLiteral("1"));
        w.f().txtSearchNum->setText(QStringLiteral("3"));
        w.f().cmdAutoSearch->click();
        QTRY_COMPARE(w.sn().text(),
                     QStringLiteral("01#设备下：\r\n通道1 发现传感器个数为：40\r\n"
                                    "通道2 发现传感器个数为：38\r\n通道3 发现传感器个数为：39\r\n"));
        QCOMPARE(w.f().Picture2->front(), Indicator::Image::Connected);
        QVERIFY(w.dialogs.messages.isEmpty());
    }

    void readInRecognisesAndWraps()
    {
        Window w;
        sim::SimConfig cfg;
        cfg.notRecognised = {{1, 2}};
        sim::ModuleSimulator module(cfg);
        QVERIFY(dial(w, module));

        w.f().txtSensorReadID->setText(QStringLiteral("1"));
        w.f().cmdAutoInput->click();
        QTRY_VERIFY(w.sn().text().contains(QStringLiteral("识别  [成功]")));
        QCOMPARE(w.sn().text(),
                 QStringLiteral("01#设备下：\r\n通道 01 编号02 ->序列号：识别  [成功]\r\n") +
                     quoted(module.sensorSerial(1, 1)) +
                     QStringLiteral("\r\n校验：1个序列号，校验码错误0个，族码错误0个，重复0组\r\n"));
        QCOMPARE(w.sn().colorAt(9), kBlue);
        QCOMPARE(w.sn().colorAt(int(withoutLastLine(w.sn().text()).size()) - 3), kBlue);
        QCOMPARE(w.sn().colorAt(w.sn().length() - 3), kBlack);
        QCOMPARE(module.serial(1, 1), module.sensorSerial(1, 1));
        QCOMPARE(w.f().txtSensorReadID->text(), QStringLiteral("2"));

        w.f().cmdAutoInput->click();
        QTRY_VERIFY(w.sn().text().contains(QStringLiteral("识别  [失败]")));
        QCOMPARE(w.sn().text(),
                 QStringLiteral("01#设备下：\r\n通道 01 编号03 ->序列号：识别  [失败]\r\n"
                                "\"00 00 00 00 00 00 00 00\"\r\n"
                                "校验：1个序列号，校验码错误0个，族码错误0个，重复0组，空白1个（02）\r\n"));
        QCOMPARE(w.sn().colorAt(9), kRed);
        QCOMPARE(w.sn().colorAt(w.sn().length() - 3), kRed);

        w.f().txtSensorReadID->setText(QStringLiteral("40"));
        w.f().cmdAutoInput->click();
        QCOMPARE(w.f().txtSensorReadID->text(), QStringLiteral("1"));
        QTRY_VERIFY(w.sn().text().contains(QStringLiteral("编号01 ->序列号：识别  [成功]")));
        QVERIFY(w.dialogs.messages.isEmpty());
    }

    // Read back 20 serials from one module, save them, import the file and let the walk write
    // them into a second module whose memory is empty.
    void copyTwentySerialsBetweenModules()
    {
        Window w;
        sim::ModuleSimulator source;
        sim::SimConfig emptyCfg;
        emptyCfg.emptyMemory = true;
        sim::ModuleSimulator target(emptyCfg);
        QVERIFY(dial(w, source));
        QVERIFY(dial(w, target));

        QVERIFY(select(w, source));
        w.f().txtSta->setText(QStringLiteral("1"));
        w.f().txtChnId->setText(QStringLiteral("1"));
        w.f().TXTsensorID->setText(QStringLiteral("20"));
        w.f().cmdReadSensorID->click();
        QString expected = QStringLiteral("01#设备,通道01下：\r\n20\r\n");
        QByteArray file = "20\r\n";
        for (int p = 1; p <= 20; ++p) {
            expected += quoted(source.serial(1, p)) + QStringLiteral("\r\n");
            file += quoted(source.serial(1, p)).toLatin1() + "\r\n";
        }
        expected += QStringLiteral("校验：20个序列号，校验码错误0个，族码错误0个，重复0组\r\n");
        QTRY_COMPARE(w.sn().text(), expected);
        QVERIFY(w.s().showId().text().endsWith(QLatin1String("\r\n19\r\n20\r\n")));
        QCOMPARE(w.f().Picture2->front(), Indicator::Image::Connected);

        QVERIFY(QDir(w.dir.path()).mkdir(QStringLiteral("txt")));
        const QString path = w.file(QStringLiteral("txt/module1.txt"));
        w.dialogs.fileAnswers.enqueue(w.file(QStringLiteral("txt/module1")));
        w.f().cmdSaveSn->click();
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), file);
        saved.close();

        w.dialogs.fileAnswers.enqueue(path);
        w.f().cmdOpenFile->click();
        QCOMPARE(w.c().importCount(), qint16(20));
        QCOMPARE(w.f().txtSenseSn[0]->text(), QStringLiteral("28"));

        QVERIFY(select(w, target));
        QCOMPARE(target.serial(1, 1), QByteArray(8, '\0'));
        w.f().txtInputAddid->setText(QStringLiteral("1"));
        w.f().txtObjChannelID->setText(QStringLiteral("1"));
        w.f().txtTimer5->setText(QStringLiteral("50"));
        w.f().cmdWriteAllSn->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.dialogs.texts(), QStringList{QStringLiteral("操作结束")}, 20000);
        QVERIFY(!w.f().Timer5->isActive());

        for (int p = 1; p <= 20; ++p)
            QCOMPARE(target.serial(1, p), source.serial(1, p));
        QCOMPARE(target.serial(1, 21), QByteArray(8, '\0'));

        QString log;
        for (int p = 1; p <= 20; ++p)
            log += QStringLiteral("导入到 01通道 %1#位置 [成功]\r\n").arg(p, 2, 10, QLatin1Char('0'));
        QTRY_COMPARE(w.sn().text(), log);
        const QString problem = rangeProblem(w.sn(), 0, w.sn().length(), kBlue, false);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // A module whose sensors 3 and 17 carry a broken check byte and whose memory lists the
    // sensor of position 5 again at 9: the check line after the read-back names them.
    void readBackNamesTheFaults()
    {
        Window w;
        sim::SimConfig cfg;
        cfg.badSerials = {{1, 3}, {1, 17}};
        sim::ModuleSimulator module(cfg);
        module.setSerial(1, 9, module.serial(1, 5));
        QVERIFY(dial(w, module));
        w.f().TXTsensorID->setText(QStringLiteral("20"));
        w.f().cmdReadSensorID->click();
        QTRY_VERIFY(w.sn().text().contains(QStringLiteral("校验：")));
        const QString text = w.sn().text();
        QCOMPARE(lastLine(text),
                 QStringLiteral("校验：20个序列号，校验码错误2个（03、17），族码错误0个，重复1组（05=09）"));
        QCOMPARE(w.sn().colorAt(int(withoutLastLine(text).size())), kRed);
        // The lines above it are the read-back's own.
        QCOMPARE(withoutLastLine(text).count(QLatin1String("\r\n")), 2 + 20);
        QVERIFY(withoutLastLine(text).contains(quoted(module.sensorSerial(1, 3))));

        w.f().txtObjChnid->setText(QStringLiteral("1"));
        w.f().txtSensorReadID->setText(QStringLiteral("17"));
        w.f().cmdAutoInput->click();
        QTRY_VERIFY(w.sn().text().contains(QStringLiteral("编号18")));
        QTRY_COMPARE(lastLine(w.sn().text()),
                     QStringLiteral("校验：1个序列号，校验码错误1个（17），族码错误0个，重复0组"));
    }

    // Eight entries written at the 600 ms default while acknowledgements go missing, come with a
    // bad CRC or refuse a write: each line names the write its answer acknowledges; a write
    // whose answer never came gets no line. Once with the simulator, whose answers name the
    // position they acknowledge, once with a module whose answers name nothing, told apart by
    // the time they come.
    void walkLogsTheWriteEachAnswerAcknowledges_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<QList<int>>("lost");
        QTest::addColumn<QList<int>>("badCrc");
        QTest::addColumn<int>("refused");
        for (const bool named : {true, false}) {
            const char *who = named ? "named" : "nameless";
            QTest::addRow("%s: ack of 3 lost", who) << named << QList<int>{3} << QList<int>{} << 0;
            QTest::addRow("%s: ack of 3 lost, 6 refused", who) << named << QList<int>{3} << QList<int>{} << 6;
            QTest::addRow("%s: ack of 3 with a bad CRC", who) << named << QList<int>{} << QList<int>{3} << 0;
        }
    }
    void walkLogsTheWriteEachAnswerAcknowledges()
    {
        QFETCH(bool, named);
        QFETCH(QList<int>, lost);
        QFETCH(QList<int>, badCrc);
        QFETCH(int, refused);
        Window w;
        w.s().settings.sensorsPerChannel = 8;
        QStringList entries;
        for (int p = 1; p <= 8; ++p)
            entries << serialNumberText(p);
        if (refused)
            entries[refused - 1] = QStringLiteral("10 06 4B 3A 51 00 00 00"); // stored, reported as 10

        std::unique_ptr<sim::ModuleSimulator> module;
        FakeModule plain;
        int count = 0;
        if (named) {
            sim::SimConfig cfg;
            for (int n : lost)
                cfg.dropReplies.insert(quint64(n));
            for (int n : badCrc)
                cfg.badCrcReplies.insert(quint64(n));
            module = std::make_unique<sim::ModuleSimulator>(cfg);
            QVERIFY(dial(w, *module));
        } else {
            plain.answer = [&](const QByteArray &frame) {
                ++count;
                // a 22 0C st crc: the status, and nothing of the position
                QByteArray ack = withCrc(QByteArray(1, frame[0]) + hex("22 0C") + frame[5]);
                if (lost.contains(count))
                    return QByteArray();
                if (badCrc.contains(count))
                    ack[ack.size() - 1] = char(ack[ack.size() - 1] ^ 0x5A);
                return ack;
            };
            QVERIFY(plain.dial(w));
        }
        w.importEntries(entries);
        w.f().txtTimer5->setText(QStringLiteral("600"));
        w.f().cmdWriteAllSn->click();
        QString log;
        for (int p = 1; p <= 8; ++p) {
            if (lost.contains(p) || badCrc.contains(p))
                continue;
            log += QStringLiteral("导入到 01通道 %1#位置 %2\r\n")
                       .arg(p, 2, 10, QLatin1Char('0'))
                       .arg(p == refused ? QStringLiteral("[失败]") : QStringLiteral("[成功]"));
        }
        QTRY_COMPARE_WITH_TIMEOUT(w.dialogs.texts(), QStringList{QStringLiteral("操作结束")}, 10000);
        QCOMPARE(w.sn().text(), log);
    }

    // A module answering 250 ms late while the walk writes every 100 ms: every answer is
    // logged once, with the position its frame went to, in order.
    void lateAnswersKeepTheirPositions()
    {
        Window w;
        w.s().settings.sensorsPerChannel = 6;
        sim::SimConfig cfg;
        cfg.replyDelayMs = 250;
        sim::ModuleSimulator module(cfg);
        QVERIFY(dial(w, module));
        QStringList entries;
        for (int p = 1; p <= 6; ++p)
            entries << serialNumberText(p);
        entries[2] = QStringLiteral("10 03 4B 3A 51 00 00 00"); // the module reports 10: failed
        w.importEntries(entries);
        w.f().txtTimer5->setText(QStringLiteral("100"));
        w.f().cmdWriteAllSn->click();
        QString log;
        for (int p = 1; p <= 6; ++p)
            log += QStringLiteral("导入到 01通道 %1#位置 %2\r\n")
                       .arg(p, 2, 10, QLatin1Char('0'))
                       .arg(p == 3 ? QStringLiteral("[失败]") : QStringLiteral("[成功]"));
        QTRY_COMPARE_WITH_TIMEOUT(w.sn().text(), log, 5000);
        QCOMPARE(w.dialogs.texts(), QStringList{QStringLiteral("操作结束")});
    }

    // Before a walk overwrites serials the module is known to hold (its last read-back), the
    // operator is asked; a walk that only writes what is there already asks nothing.
    void walkAsksBeforeOverwriting()
    {
        Window w;
        w.s().settings.sensorsPerChannel = 6;
        sim::ModuleSimulator module;
        QVERIFY(dial(w, module));
        w.f().TXTsensorID->setText(QStringLiteral("6"));
        w.f().cmdReadSensorID->click();
        QTRY_VERIFY(w.sn().text().contains(QStringLiteral("校验：")));

        QStringList entries;
        for (int p = 1; p <= 4; ++p)
            entries << serialText(module.serial(1, p), 0);
        entries[1] = serialNumberText(2);
        entries[3] = serialNumberText(4);
        w.importEntries(entries);
        w.f().txtTimer5->setText(QStringLiteral("20"));
        const QString question =
            QStringLiteral("设备中位置02、04已存有与列表不同的序列号，自动导入将覆盖它们。是否继续？");

        w.dialogs.answers.enqueue(MsgAnswer::Cancel);
        w.f().cmdWriteAllSn->click();
        QCOMPARE(w.dialogs.texts(), QStringList{question});
        QCOMPARE(w.dialogs.messages[0].buttons, MsgButtons::OkCancel);
        QVERIFY(!w.f().Timer5->isActive());
        QTest::qWait(60);
        QCOMPARE(module.serial(1, 2), module.sensorSerial(1, 2)); // nothing was written

        w.dialogs.clear();
        w.f().cmdWriteAllSn->click();
        QCOMPARE(w.dialogs.texts(), QStringList{question});
        QTRY_COMPARE(w.dialogs.texts(), (QStringList{question, QStringLiteral("操作结束")}));
        QTRY_COMPARE(module.serial(1, 4), QByteArray::fromHex(entries[3].toLatin1()));

        // What was acknowledged is what the module holds now: the same walk asks nothing.
        QTRY_COMPARE(w.sn().text().count(QStringLiteral("[成功]")), 4);
        w.dialogs.clear();
        w.f().cmdWriteAllSn->click();
        QTRY_COMPARE(w.dialogs.texts(), QStringList{QStringLiteral("操作结束")});
    }
};

QTEST_MAIN(tst_SerialsEndToEnd)
#include "tst_serials_e2e.moc"
