// The commissioning page end to end: its check against simulated modules dialling the window's
// server, the compare with a serial list file, and the report's PDF and JSON.

#include "app/mainwindow.h"
#include "commissioning/commissioningcontroller.h"
#include "commissioning/commissioningpage.h"
#include "protocol/addressframes.h"
#include "protocol/onewire.h"
#include "protocol/serialframes.h"
#include "protocol/temperature.h"
#include "session/dialogs.h"
#include "session/session.h"
#include "sim/modulesimulator.h"

#include <kxversion.h>

#include <QSignalSpy>
#include <QTest>
#include <QtWidgets>

using namespace kx;

namespace {

constexpr int kChannels = 3;
constexpr int kSensors = 10;
const QString kOperator = QStringLiteral("张工");

struct Window {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window;

    explicit Window(const QByteArray &setup = {}, int channels = kChannels, int sensors = kSensors)
    {
        QFile set(dir.filePath(QStringLiteral("ModSet.set")));
        [&] { QVERIFY(set.open(QIODevice::WriteOnly)); }();
        set.write(QStringLiteral("1,%1,%2,1\r\n").arg(channels).arg(sensors).toLatin1());
        set.close();
        if (!setup.isEmpty()) {
            QFile file(dir.filePath(QStringLiteral("setup.set")));
            [&] { QVERIFY(file.open(QIODevice::WriteOnly)); }();
            file.write(setup);
        }
        MainWindowOptions o{dir.path(), QStringList{QStringLiteral("127.0.0.2;255.255.255.255")}, &dialogs};
        o.currentUser = kOperator;
        window = std::make_unique<MainWindow>(o);
        window->session().server().listen(QStringLiteral("127.0.0.1"), 0);
    }
    MainForm &f() { return window->form(); }
    CommissioningForm &c() { return window->commissioningForm(); }
    CommissioningController &check() { return window->commissioning(); }
    QString file(const QString &name) const { return dir.filePath(name); }

    bool dial(sim::ModuleSimulator &module)
    {
        const int before = f().List1->count();
        module.connectTo(QStringLiteral("127.0.0.1"), window->session().server().serverPort());
        return QTest::qWaitFor([&] { return module.isConnected() && f().List1->count() > before; });
    }
    bool select(const sim::ModuleSimulator &module)
    {
        const QString endpoint = QStringLiteral("127.0.0.1:%1").arg(module.localPort());
        for (int i = 0; i < f().List1->count(); ++i) {
            if (f().List1->item(i)->text() == endpoint) {
                f().List1->setCurrentRow(i);
                return true;
            }
        }
        return false;
    }
    // Runs the check on the module to its end.
    bool run(const sim::ModuleSimulator &module)
    {
        if (!select(module))
            return false;
        c().cmdStartCheck->click(); // returns when the check is over
        return !check().isRunning() && check().lastRun().has_value();
    }
    QStringList row(int r) const
    {
        QStringList cells;
        for (int col = 0; col < window->commissioningForm().grdCheck->columnCount(); ++col)
            cells << window->commissioningForm().grdCheck->item(r, col)->text();
        return cells;
    }
    bool rowMarked(int r) const
    {
        return window->commissioningForm().grdCheck->item(r, 0)->background() ==
               QBrush(QColor(255, 220, 220));
    }
};

// Module 7 of the field: eight sensors on channels configured for ten, two serials with a broken
// check byte, sensors missing at three places, one not recognised, and one sensor that reports
// 85.00 (channel 2, position 3: 80.97 + 2 x 2 + 3 / 100).
sim::SimConfig faultyModule()
{
    sim::SimConfig cfg;
    cfg.address = 7;
    cfg.channels = kChannels;
    cfg.sensorsPerChannel = 8;
    cfg.baseTemperature = 80.97;
    cfg.badSerials = {{1, 3}, {2, 5}};
    cfg.notConnected = {{1, 6}, {3, 2}};
    cfg.notRecognised = {{3, 5}};
    return cfg;
}

sim::SimConfig goodModule()
{
    sim::SimConfig cfg;
    cfg.channels = kChannels;
    cfg.sensorsPerChannel = kSensors;
    return cfg;
}

QString serialOf(const sim::ModuleSimulator &m, int channel, int position)
{
    return serialText(m.serial(channel, position), 0);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray listFile(const QStringList &entries)
{
    QByteArray bytes = QByteArray::number(entries.size()) + "\r\n";
    for (const QString &e : entries)
        bytes += '"' + e.toLatin1() + "\"\r\n";
    return bytes;
}

QString tool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class tst_CommissioningEndToEnd : public QObject {
    Q_OBJECT
private slots:
    // Two modules on the server; each is checked with its own address, frame by frame as the
    // command pages send them, and judged row by row.
    void checksTwoModulesRowByRow()
    {
        Window w;
        sim::ModuleSimulator good(goodModule());
        sim::ModuleSimulator faulty(faultyModule());
        QVERIFY(w.dial(good));
        QVERIFY(w.dial(faulty));
        QList<QByteArray> frames;
        connect(&faulty, &sim::ModuleSimulator::frameReceived, this, [&](const QByteArray &frame) {
            frames << frame;
            // The command pages' buttons pressed while the check waits run once it is over; a
            // second start of the check is ignored.
            if (frames.size() != 1)
                return;
            w.f().cmdDoonce->click();
            w.f().cmdReadSensorID->click();
            w.f().cmdReadAdd->click();
            w.c().cmdStartCheck->click();
        });
        w.f().Timer2->start(100000);
        // The empty table says what to do until the check fills it.
        auto *hint = w.c().grdCheck->findChild<QLabel *>(QStringLiteral("lblCheckHint"));
        QVERIFY(hint && !hint->isHidden());
        QCOMPARE(w.c().grdCheck->accessibleDescription(), hint->text());

        QVERIFY(w.run(faulty));
        QVERIFY(hint->isHidden());
        QCOMPARE(w.c().grdCheck->accessibleDescription(), QString());
        QVERIFY(!w.f().Timer2->isActive()); // polling stops, as for every command
        QList<QByteArray> expected{readAddressFrame(), autoSearchFrame(7, 1, kChannels)};
        for (int c = 1; c <= kChannels; ++c)
            expected << readBackFrame(7, uint8_t(c), kSensors);
        for (int c = 1; c <= kChannels; ++c)
            expected << readFrame(7, 3, uint8_t(c), 1, kSensors);
        QCOMPARE(frames, expected);
        QTRY_COMPARE(frames.size(), expected.size() + 3);
        QCOMPARE(int(uint8_t(frames[expected.size()][1])), 0x03);
        QCOMPARE(int(uint8_t(frames[expected.size() + 1][1])), 0x22);
        QCOMPARE(int(uint8_t(frames[expected.size() + 2][1])), 0x25);
        QCOMPARE(w.dialogs.texts(), QStringList());
        QCOMPARE(w.check().lastRun()->end, CheckRun::End::Completed);
        QCOMPARE(w.check().lastRun()->address, std::optional<int>(7));
        QCOMPARE(w.c().prgCheck->value(), w.c().prgCheck->maximum());
        QCOMPARE(w.c().prgCheck->maximum(), 2 + 2 * kChannels);
        QCOMPARE(w.c().lblCheckStep->text(), QStringLiteral("检查完成"));
        QVERIFY(w.c().cmdStartCheck->isEnabled());
        QVERIFY(!w.c().cmdStopCheck->isEnabled());

        // expected, found, read back, valid, invalid, empty, duplicate, readings, 未接, 未识,
        // suspect, lowest, highest, verdict
        QCOMPARE(w.c().grdCheck->rowCount(), kChannels);
        QCOMPARE(w.row(0), (QStringList{"1", "10", "7", "10", "6", "1", "3", "0", "10", "3", "0", "0",
                                        "82.98", "83.05", "不合格"}));
        QCOMPARE(w.row(1), (QStringList{"2", "10", "8", "10", "7", "1", "2", "0", "10", "2", "0", "1",
                                        "84.98", "85.05", "不合格"}));
        QCOMPARE(w.row(2), (QStringList{"3", "10", "7", "10", "6", "0", "4", "0", "10", "3", "1", "0",
                                        "86.98", "87.05", "不合格"}));
        for (int r = 0; r < kChannels; ++r)
            QVERIFY(w.rowMarked(r));
        QCOMPARE(w.c().lblCheckVerdict->text(), QStringLiteral("验收结论：不合格"));
        QCOMPARE(w.c().lblCheckVerdict->toolTip(), QStringLiteral("通道1、2、3不合格"));

        w.c().grdCheck->selectRow(1);
        QCOMPARE(w.c().txtCheckDetail->toPlainText(),
                 QStringLiteral(
                     "通道2：\n搜索发现8个传感器，应有10个\n校验码错误1个：05\n空白2个：09、10\n"
                     "未接2个：09、10\n可疑读数1个：03\n位置03 可疑：85.00是传感器上电后尚未转换时的值"));
        w.c().grdCheck->selectRow(0);
        QCOMPARE(
            w.c().txtCheckDetail->toPlainText(),
            QStringLiteral("通道1：\n搜索发现7个传感器，应有10个\n校验码错误1个：03\n空白3个：06、09、10\n"
                           "未接3个：06、09、10"));
        w.c().grdCheck->selectRow(2);
        QVERIFY(w.c().txtCheckDetail->toPlainText().contains(QStringLiteral("空白4个：02、05、09、10")));
        QVERIFY(w.c().txtCheckDetail->toPlainText().contains(QStringLiteral("未识1个：05")));

        // The good module, checked next, is well in every row.
        frames.clear();
        QVERIFY(w.run(good));
        QCOMPARE(w.check().lastRun()->address, std::optional<int>(1));
        QVERIFY(frames.isEmpty());
        const char *lowest[] = {"27.01", "29.01", "31.01"};
        const char *highest[] = {"27.10", "29.10", "31.10"};
        for (int r = 0; r < kChannels; ++r) {
            QCOMPARE(w.row(r), (QStringList{QString::number(r + 1), "10", "10", "10", "10", "0", "0", "0",
                                            "10", "0", "0", "0", lowest[r], highest[r], "合格"}));
            QVERIFY(!w.rowMarked(r));
        }
        QCOMPARE(w.c().txtCheckDetail->toPlainText(), QStringLiteral("通道1：无问题"));
        QCOMPARE(w.c().lblCheckVerdict->text(), QStringLiteral("验收结论：合格"));
        QCOMPARE(w.dialogs.texts(), QStringList());
    }

    // A step that got no whole reply goes again, up to "checkRetries" times; its cell says how
    // many frames it took. Every second reply of this module is lost.
    void retriesAStepWithoutAWholeReply_data()
    {
        QTest::addColumn<QByteArray>("setup");
        QTest::addColumn<int>("frames");
        QTest::addColumn<QStringList>("row1");
        QTest::addColumn<QString>("verdict");
        const QStringList answeredOnTheSecond{"1", "10", "10（第2次）", "10（第2次）", "10",
                                              "0", "0",  "0",           "10（第2次）", "0",
                                              "0", "0",  "27.01",       "27.10",       "合格"};
        QTest::newRow("default, two retries")
            << QByteArray() << 1 + 2 * (1 + 2 * kChannels) << answeredOnTheSecond << "验收结论：合格";
        QTest::newRow("one retry") << QByteArray("\"checkRetries\",\"1\"\r\n") << 1 + 2 * (1 + 2 * kChannels)
                                   << answeredOnTheSecond << "验收结论：合格";
        // Replies 2, 4, 6, 8 lost: the search, channel 2's read-back, channels 1 and 3's reads.
        QTest::newRow("no retry") << QByteArray("\"checkRetries\",\"0\"\r\n") << 2 + 2 * kChannels
                                  << QStringList{"1",      "10", "无应答", "10", "10", "0", "0",     "0",
                                                 "无应答", "—",  "—",      "—",  "—",  "—", "不合格"}
                                  << "验收结论：不合格";
    }
    void retriesAStepWithoutAWholeReply()
    {
        QFETCH(QByteArray, setup);
        QFETCH(int, frames);
        Window w(setup);
        sim::SimConfig cfg = goodModule();
        cfg.dropEvery = 2;
        sim::ModuleSimulator module(cfg);
        QVERIFY(w.dial(module));
        int received = 0;
        connect(&module, &sim::ModuleSimulator::frameReceived, this, [&] { ++received; });
        QVERIFY(w.run(module));
        QCOMPARE(w.dialogs.texts(), QStringList());
        QCOMPARE(received, frames);
        QCOMPARE(w.check().lastRun()->end, CheckRun::End::Completed);
        QTEST(w.row(0), "row1");
        QTEST(w.c().lblCheckVerdict->text(), "verdict");
        // The progress bar counts steps, not frames.
        QCOMPARE(w.c().prgCheck->value(), 2 + 2 * kChannels);
    }

    // The plausible range comes from setup.set; a reading outside it fails its channel.
    void plausibleRangeFromSetup()
    {
        Window w("\"plausibleLow\",\"0\"\r\n\"plausibleHigh\",\"30\"\r\n");
        QCOMPARE(w.dialogs.texts(), QStringList());
        sim::ModuleSimulator module(goodModule()); // channel 1 reads 27.01 to 27.10, channel 2 29.01..
        QVERIFY(w.dial(module));
        QVERIFY(w.run(module));
        QCOMPARE(w.row(0).last(), QStringLiteral("合格"));
        QCOMPARE(w.row(1).last(), QStringLiteral("合格"));
        QCOMPARE(w.row(2).last(), QStringLiteral("不合格")); // 31.01 to 31.10
        w.c().grdCheck->selectRow(2);
        QVERIFY2(w.c().txtCheckDetail->toPlainText().contains(
                     QStringLiteral("超出0.00～30.00 ℃的读数10个：01、02、03、04、05、06、07、08、09、10")),
                 qPrintable(w.c().txtCheckDetail->toPlainText()));

        // A range the wrong way round is reported at start and the default kept.
        Window wrong("\"plausibleLow\",\"40\"\r\n\"plausibleHigh\",\"30\"\r\n");
        QCOMPARE(wrong.dialogs.texts().size(), 1);
        QVERIFY2(wrong.dialogs.texts()[0].contains(QStringLiteral("plausibleLow")),
                 qPrintable(wrong.dialogs.texts()[0]));
        QCOMPARE(wrong.check().settings().plausibleHigh, 125.0);
    }

    // Names from elsewhere fill only the sign-off boxes left empty.
    void namesFillEmptySignOffBoxes()
    {
        Window w;
        w.c().txtSignSite->setText(QStringLiteral("城南粮库"));
        w.check().offerNames(QStringLiteral("别处"), QStringLiteral("3号仓"),
                             {{1, QStringLiteral("东1缆")}, {3, QStringLiteral("西缆")}});
        QCOMPARE(w.c().txtSignSite->text(), QStringLiteral("城南粮库"));
        QCOMPARE(w.c().txtSignBin->text(), QStringLiteral("3号仓"));
        QCOMPARE(w.c().txtSignCables->text(), QStringLiteral("东1缆, , 西缆"));
        QCOMPARE(w.c().lblSignOperator->text(), kOperator);
        const SignOff s = w.check().signOff();
        QCOMPARE(s.cables.value(3), QStringLiteral("西缆"));
        QVERIFY(!s.cables.contains(2));
    }

    // The page is built when its tab is first chosen. Until then nothing of it exists, and what
    // is meant for it (the operator, names offered and offered again, the grid's readings) is
    // kept and shown when it comes; the check then runs from its button as before.
    void pageBuiltWhenFirstShown()
    {
        Window w;
        QFile names(w.file(QStringLiteral("names.ini")));
        QVERIFY(names.open(QIODevice::WriteOnly));
        names.write("[module 127.0.0.1-1]\nname=1号仓\n");
        names.close();
        QTabWidget *tabs = w.f().SSTab2;
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QVERIFY(!w.check().hasForm());
        for (const char *name : {"pageCommissioning", "cmdStartCheck", "grdCheck", "txtSignBin", "lblSignOperator"})
            QVERIFY2(!w.window->findChild<QWidget *>(QLatin1String(name)), name);

        const QMap<int, QString> cables{{1, QStringLiteral("东1缆")}, {3, QStringLiteral("西缆")}};
        w.check().offerNames(QStringLiteral("城南粮库"), QStringLiteral("3号仓"), cables);
        // Offered again: what was offered and left as it was gives way, as in the boxes.
        w.check().offerNames(QStringLiteral("城南粮库"), QStringLiteral("5号仓"), cables);
        QCOMPARE(w.check().signOff().bin, QStringLiteral("5号仓"));
        QCOMPARE(w.check().signOff().cables, cables);

        // A grid read before the page: the check measures its jump from it.
        sim::ModuleSimulator module(goodModule());
        QVERIFY(w.dial(module));
        QVERIFY(w.select(module));
        w.f().txtChannel->setText(QStringLiteral("2"));
        w.f().txtStationID->setText(QStringLiteral("1"));
        w.f().cmdDoonce->click();
        module.config().baseTemperature += 15;
        QVERIFY(!w.window->findChild<QWidget *>(QStringLiteral("pageCommissioning")));

        int tab = -1;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == QStringLiteral("调试验收"))
                tab = i;
        QVERIFY(tab >= 0);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tab).center());
        QCOMPARE(tabs->currentIndex(), tab);
        QVERIFY(w.check().hasForm());
        QCOMPARE(tabs->currentWidget(), w.c().page);
        QCOMPARE(w.window->findChildren<QWidget *>(QStringLiteral("pageCommissioning")).size(), 1);
        QCOMPARE(w.c().lblSignOperator->text(), kOperator);
        QCOMPARE(w.c().txtSignSite->text(), QStringLiteral("城南粮库"));
        QCOMPARE(w.c().txtSignBin->text(), QStringLiteral("5号仓"));
        QCOMPARE(w.c().txtSignCables->text(), QStringLiteral("东1缆, , 西缆"));
        QVERIFY(w.c().cmdStartCheck->isEnabled());
        QVERIFY(!w.c().cmdStopCheck->isEnabled() && !w.c().cmdExportReport->isEnabled());

        QVERIFY(w.run(module));
        QCOMPARE(w.dialogs.texts(), QStringList());
        QCOMPARE(w.check().lastRun()->end, CheckRun::End::Completed);
        QCOMPARE(w.check().lastRun()->operatorName, kOperator);
        QCOMPARE(w.c().grdCheck->rowCount(), kChannels);
        QCOMPARE(w.check().lastRun()->channels[1].suspicious.value(4),
                 QStringLiteral("可疑：10分钟内由29.04跳变到44.04"));
        // The names file's bin replaces the one offered before, which nobody typed over.
        QCOMPARE(w.c().txtSignBin->text(), QStringLiteral("1号仓"));
        QVERIFY(w.c().cmdExportReport->isEnabled());
        QCOMPARE(w.window->findChildren<QWidget *>(QStringLiteral("pageCommissioning")).size(), 1);
    }

    // A jump is measured from the sensor's reading shortly before, the grid's reads included.
    // The names file names the checked module: its name and its cables fill the empty boxes, a
    // box the operator typed in stays, and its places stand beside the position numbers.
    void namesFileNamesTheCheck()
    {
        Window w;
        QFile names(w.file(QStringLiteral("names.ini")));
        QVERIFY(names.open(QIODevice::WriteOnly));
        names.write("[default]\nposition 5=第5层\n"
                    "[module 127.0.0.1-7]\nname=7号仓\nchannel 2=东2缆\nchannel 1 position 5=2.5m\n"
                    "channel 2 position 3=第3层\n"
                    "[module 127.0.0.1-8]\nname=别的仓\n");
        names.close();
        w.c().txtSignCables->setText(QStringLiteral("北缆"));
        sim::ModuleSimulator module(faultyModule());
        QVERIFY(w.dial(module));
        QVERIFY(w.run(module));
        QCOMPARE(w.c().txtSignBin->text(), QStringLiteral("7号仓"));
        QCOMPARE(w.c().txtSignCables->text(), QStringLiteral("北缆"));
        QCOMPARE(w.row(0).first(), QStringLiteral("1 北缆"));
        QCOMPARE(w.row(1).first(), QStringLiteral("2"));
        QCOMPARE(w.check().lastRun()->places.value(1).value(5), QStringLiteral("2.5m"));
        QCOMPARE(w.check().lastRun()->places.value(3).value(5), QStringLiteral("第5层"));
        // The row's detail: the places beside the positions, the cable beside the channel as the
        // table shows it (the box typed names channel 1 only).
        w.c().grdCheck->selectRow(1);
        QCOMPARE(w.c().txtCheckDetail->toPlainText(),
                 QStringLiteral("通道2：\n搜索发现8个传感器，应有10个\n校验码错误1个：05（第5层）\n空白2个：09、10\n"
                                "未接2个：09、10\n可疑读数1个：03（第3层）\n"
                                "位置03（第3层） 可疑：85.00是传感器上电后尚未转换时的值"));
        w.c().grdCheck->selectRow(0);
        QVERIFY2(w.c().txtCheckDetail->toPlainText().startsWith(QStringLiteral("通道1 北缆：\n")),
                 qPrintable(w.c().txtCheckDetail->toPlainText()));

        w.dialogs.fileAnswers.enqueue(w.file(QStringLiteral("named.pdf")));
        w.c().cmdExportReport->click();
        QCOMPARE(w.dialogs.texts(), QStringList());
        const QString text = tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"),
                                                                w.file(QStringLiteral("named.pdf")),
                                                                QStringLiteral("-")})
                                 .normalized(QString::NormalizationForm_KC);
        for (const QString &t : {QStringLiteral("7号仓"), QStringLiteral("通道1 北缆 序列号与读数"),
                                 QStringLiteral("05 2.5m"), QStringLiteral("05 第5层"),
                                 QStringLiteral("校验码错误1个：05（第5层）"),
                                 QStringLiteral("位置03（第3层） 可疑")})
            QVERIFY2(text.contains(t.normalized(QString::NormalizationForm_KC)),
                     qPrintable(t + QStringLiteral(" not in:\n") + text));
        const QJsonObject report =
            QJsonDocument::fromJson(fileBytes(w.file(QStringLiteral("named.json")))).object();
        QCOMPARE(report.value("channels").toArray()[0].toObject().value("places").toObject(),
                 (QJsonObject{{"5", "2.5m"}}));

        // The next module checked gets its own bin, not the one offered for module 7; a module
        // the file does not name leaves the box empty. The cables typed stay throughout.
        std::vector<std::unique_ptr<sim::ModuleSimulator>> others; // each stays on the line
        for (const auto &[address, bin] : {std::pair{8, QStringLiteral("别的仓")}, std::pair{9, QString()}}) {
            sim::SimConfig cfg = goodModule();
            cfg.address = uint8_t(address);
            others.push_back(std::make_unique<sim::ModuleSimulator>(cfg));
            QVERIFY(w.dial(*others.back()));
            QVERIFY(w.run(*others.back()));
            QCOMPARE(w.c().txtSignBin->text(), bin);
            QCOMPARE(w.c().txtSignCables->text(), QStringLiteral("北缆"));
        }
    }

    void jumpFromTheGridsReading()
    {
        Window w;
        sim::ModuleSimulator module(goodModule());
        QVERIFY(w.dial(module));
        QVERIFY(w.select(module));
        w.f().txtChannel->setText(QStringLiteral("2"));
        w.f().txtStationID->setText(QStringLiteral("1"));
        w.f().cmdDoonce->click(); // returns after the read's wait
        module.config().baseTemperature += 15;
        QVERIFY(w.run(module));
        const ChannelCheck &ch2 = w.check().lastRun()->channels[1];
        QCOMPARE(ch2.suspicious.keys().size(), kSensors);
        QCOMPARE(ch2.suspicious.value(4), QStringLiteral("可疑：10分钟内由29.04跳变到44.04"));
        QVERIFY(w.check().lastRun()->channels[0].suspicious.isEmpty());
        QCOMPARE(w.row(1)[11], QStringLiteral("10"));
        QCOMPARE(w.row(1)[12], QStringLiteral("—")); // no reading that is not suspect
    }

    // "停止" ends the check once the step that runs is over; the steps left are "未检查".
    void stopAfterTheCurrentStep()
    {
        Window w;
        sim::ModuleSimulator module(goodModule());
        QVERIFY(w.dial(module));
        int frames = 0;
        connect(&module, &sim::ModuleSimulator::frameReceived, this, [&] {
            if (++frames == 3)
                w.c().cmdStopCheck->click();
        });
        QVERIFY(w.run(module));
        QCOMPARE(frames, 3);
        QCOMPARE(w.check().lastRun()->end, CheckRun::End::Stopped);
        QCOMPARE(w.c().lblCheckStep->text(), QStringLiteral("检查已停止"));
        QCOMPARE(w.c().prgCheck->value(), 3);
        QCOMPARE(w.row(0).mid(1, 5), (QStringList{"10", "10", "10", "10", "0"}));
        QCOMPARE(w.row(0)[8], QStringLiteral("未检查"));
        QCOMPARE(w.row(1).mid(2, 2), (QStringList{"10", "未检查"}));
        QCOMPARE(w.row(2)[14], QStringLiteral("不合格"));
        QVERIFY(w.dialogs.messages.isEmpty());
    }

    // A module that goes away ends the check with one message.
    void moduleGoesAway_data()
    {
        QTest::addColumn<int>("atFrame");
        QTest::newRow("during the search") << 2;
        QTest::newRow("during a read-back") << 4;
        QTest::newRow("during the last read") << 2 + 2 * kChannels;
    }
    void moduleGoesAway()
    {
        QFETCH(int, atFrame);
        Window w;
        sim::ModuleSimulator module(goodModule());
        QVERIFY(w.dial(module));
        int frames = 0;
        connect(&module, &sim::ModuleSimulator::frameReceived, this, [&] {
            if (++frames == atFrame)
                module.stop();
        });
        QVERIFY(w.run(module));
        QCOMPARE(frames, atFrame);
        QCOMPARE(w.dialogs.texts(), QStringList{QStringLiteral("设备已断开，请检查!")});
        QCOMPARE(w.check().lastRun()->end, CheckRun::End::ModuleGone);
        QCOMPARE(w.c().prgCheck->value(), atFrame);
        QVERIFY(w.c().cmdStartCheck->isEnabled());
    }

    // A window closed during the check ends it at once, without a word.
    void windowClosesDuringTheCheck()
    {
        Window w;
        sim::ModuleSimulator module(goodModule());
        QVERIFY(w.dial(module));
        int frames = 0;
        connect(&module, &sim::ModuleSimulator::frameReceived, this, [&] {
            if (++frames == 3)
                w.window->close();
        });
        QVERIFY(w.select(module));
        w.c().cmdStartCheck->click();
        QCOMPARE(frames, 3);
        QVERIFY(!w.check().isRunning());
        QVERIFY(!w.check().lastRun());
        QVERIFY(w.dialogs.messages.isEmpty());
    }

    // A module that answers nothing gives no address, and the check says so once.
    void silentModule()
    {
        Window w;
        sim::SimConfig cfg = goodModule();
        cfg.dropEvery = 1;
        sim::ModuleSimulator module(cfg);
        QVERIFY(w.dial(module));
        QVERIFY(w.run(module));
        QCOMPARE(w.check().lastRun()->end, CheckRun::End::NoAddress);
        QCOMPARE(w.dialogs.texts(), QStringList{QStringLiteral("模块未报告它的地址，检查结束")});
        QCOMPARE(w.row(0)[2], QStringLiteral("未检查"));
    }

    void refusals()
    {
        Window w;
        w.c().cmdStartCheck->click();
        QCOMPARE(w.dialogs.texts(),
                 QStringList{QStringLiteral("无客户端接入，请检查服务器端是否启动及客户端是否上电！")});
        QVERIFY(!w.check().lastRun());

        sim::ModuleSimulator module(goodModule());
        QVERIFY(w.dial(module));
        w.dialogs.clear();
        w.f().Check1->setChecked(false);
        QVERIFY(w.run(module));
        QCOMPARE(w.dialogs.texts(), QStringList{QStringLiteral("请勾选“十六进制”后再开始检查")});
        QCOMPARE(w.check().lastRun()->end, CheckRun::End::NotSent);
    }

    // What the check read back is what the write-out knows the module holds: a walk that would
    // overwrite other serial numbers asks first.
    void writeOutKnowsWhatTheCheckReadBack()
    {
        Window w;
        sim::ModuleSimulator module(goodModule());
        QVERIFY(w.dial(module));
        QVERIFY(w.run(module));
        QFile out(w.file(QStringLiteral("list.txt")));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(listFile({serialOf(module, 1, 1), serialOf(module, 2, 2), serialOf(module, 1, 3)}));
        out.close();
        w.dialogs.fileAnswers.enqueue(out.fileName());
        w.f().cmdOpenFile->click();
        w.f().txtInputAddid->setText(QStringLiteral("1"));
        w.f().txtObjChannelID->setText(QStringLiteral("1"));
        w.f().txtTimer5->setText(QStringLiteral("20"));
        w.dialogs.answers.enqueue(MsgAnswer::Cancel);
        w.f().cmdWriteAllSn->click();
        QCOMPARE(w.dialogs.texts(),
                 QStringList{
                     QStringLiteral("设备中位置02已存有与列表不同的序列号，自动导入将覆盖它们。是否继续？")});
        QVERIFY(!w.f().Timer5->isActive());

        // A check stopped after its search leaves the searched channels unknown: nothing to ask.
        int frames = 0;
        connect(&module, &sim::ModuleSimulator::frameReceived, this, [&] {
            if (++frames == 2)
                w.c().cmdStopCheck->click();
        });
        QVERIFY(w.run(module));
        QCOMPARE(w.check().lastRun()->end, CheckRun::End::Stopped);
        w.dialogs.clear();
        w.f().cmdWriteAllSn->click();
        QTRY_COMPARE(w.dialogs.texts(), QStringList{QStringLiteral("操作结束")});
        QCOMPARE(module.serial(1, 2), module.sensorSerial(2, 2));
    }

    // The compare of a list file with the read-back of the chosen row's channel.
    void compareWithFile()
    {
        Window w;
        sim::ModuleSimulator module(faultyModule());
        QVERIFY(w.dial(module));
        QVERIFY(w.run(module));
        // Module channel 1 holds nothing at 6, 9 and 10.
        const QString zero = QStringLiteral("00 00 00 00 00 00 00 00");
        const QStringList entries{
            serialOf(module, 1, 1), serialOf(module, 2, 2), serialOf(module, 1, 3), zero,
            serialOf(module, 1, 5), serialOf(module, 2, 6), serialOf(module, 1, 7), serialOf(module, 1, 8),
            serialOf(module, 2, 8)};
        QFile out(w.file(QStringLiteral("list.txt")));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(listFile(entries));
        out.close();
        w.c().grdCheck->selectRow(0);
        w.dialogs.fileAnswers.enqueue(w.file(QStringLiteral("list.txt")));
        w.c().cmdCompareFile->click();
        QCOMPARE(w.dialogs.fileRequests.size(), 1);
        QCOMPARE(w.dialogs.fileRequests[0].request.directory, w.file(QStringLiteral("txt")) + u'/');
        const QString compared = QStringLiteral("与文件比较：list.txt，通道1\n相同5个\n不同1个：02\n"
                                                "文件中缺少1个：04\n模块中缺少2个：06、09");
        QVERIFY2(w.c().txtCheckDetail->toPlainText().endsWith(QStringLiteral("\n\n") + compared),
                 qPrintable(w.c().txtCheckDetail->toPlainText()));
        QCOMPARE(w.check().lastRun()->comparison->result.same, (QList<int>{1, 3, 5, 7, 8}));
        w.c().grdCheck->selectRow(1);
        QVERIFY(!w.c().txtCheckDetail->toPlainText().contains(compared));

        // A file that is no serial list is refused like an import.
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("3\r\n\"28 01\"\r\n");
        out.close();
        w.dialogs.fileAnswers.enqueue(w.file(QStringLiteral("list.txt")));
        w.c().cmdCompareFile->click();
        QCOMPARE(w.dialogs.texts(), QStringList{QStringLiteral("输入的文件数据格式有误！请检查")});
        QCOMPARE(w.check().lastRun()->comparison->result.same.size(), 5);
        w.dialogs.clear();
        w.c().cmdCompareFile->click(); // cancelled
        QVERIFY(w.dialogs.messages.isEmpty());
    }

    // The report: a PDF with the module, time, operator, version, the table, every serial list
    // with its verdicts and the readings, its fonts embedded and its pages numbered; the same
    // data as JSON beside it.
    void exportReport()
    {
        Window w;
        sim::ModuleSimulator module(faultyModule());
        QVERIFY(w.dial(module));
        QVERIFY(w.run(module));
        const QString endpoint = QStringLiteral("127.0.0.1:%1").arg(module.localPort());
        QFile list(w.file(QStringLiteral("list.txt")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(listFile({serialOf(module, 2, 1), serialOf(module, 1, 1)}));
        list.close();
        w.c().grdCheck->selectRow(1);
        w.dialogs.fileAnswers.enqueue(w.file(QStringLiteral("list.txt")));
        w.c().cmdCompareFile->click();

        w.c().txtSignSite->setText(QStringLiteral("城南粮库"));
        w.c().txtSignBin->setText(QStringLiteral("3号仓"));
        w.c().txtSignCables->setText(QStringLiteral("东1缆，东2缆"));
        w.c().txtSignWitness->setText(QStringLiteral("王工"));
        w.c().txtSignRemarks->setPlainText(QStringLiteral("待更换传感器后复检"));
        w.dialogs.fileAnswers.enqueue(w.file(QStringLiteral("report")));
        w.c().cmdExportReport->click();
        QCOMPARE(w.dialogs.texts(), QStringList());
        const FileDialogRequest &asked = w.dialogs.fileRequests.last().request;
        QVERIFY(asked.directory.startsWith(w.file(QStringLiteral("调试验收_127.0.0.1_7_"))));
        QVERIFY(asked.directory.endsWith(QLatin1String(".pdf")));
        const QString pdf = w.file(QStringLiteral("report.pdf"));
        QVERIFY(fileBytes(pdf).startsWith("%PDF-"));
        QCOMPARE(w.c().lblCheckStep->text(),
                 QStringLiteral("报告已导出：%1").arg(QDir::toNativeSeparators(pdf)));

        // The PDF's text maps a glyph that an ideograph shares with a Kangxi radical to the radical
        // (工 comes out as U+2F2F); the two are one character under NFKC.
        const QString text =
            tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                .normalized(QString::NormalizationForm_KC);
        const QStringList wanted{
            QStringLiteral("调试验收报告"),
            QStringLiteral("127.0.0.1"),
            endpoint,
            QStringLiteral("操作员"),
            kOperator,
            QStringLiteral("kx90n %1").arg(QString::fromLatin1(kVersion)),
            QStringLiteral("通道3 序列号与读数"), // no cable name given for channel 3
            serialOf(module, 2, 5),
            QStringLiteral("校验码错误"),
            QStringLiteral("可疑：85.00是传感器上电后尚未转换时的值"),
            QStringLiteral("空白2个：09、10"),
            QStringLiteral("与文件比较：list.txt，通道2"),
            QStringLiteral("通道2 东2缆 序列号与读数"),
            QStringLiteral("城南粮库"),
            QStringLiteral("3号仓"),
            QStringLiteral("王工"),
            QStringLiteral("待更换传感器后复检"),
            QStringLiteral("通道1、2、3不合格"),
            QStringLiteral("读数在-55.00 ℃至125.00 ℃之间"),
        };
        for (const QString &t : wanted)
            QVERIFY2(text.contains(t.normalized(QString::NormalizationForm_KC)),
                     qPrintable(t + QStringLiteral(" not in:\n") + text));
        // The verdict heads the report, under its title; both people sign.
        const QStringList lines = text.trimmed().split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0).trimmed(),
                 QStringLiteral("调试验收报告").normalized(QString::NormalizationForm_KC));
        QCOMPARE(lines.value(1).trimmed(),
                 QStringLiteral("验收结论：不合格").normalized(QString::NormalizationForm_KC));
        QCOMPARE(text.count(QStringLiteral("签字：").normalized(QString::NormalizationForm_KC)), 2);
        const QString info = tool(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QLatin1String("595 x 842 pts (A4)")), qPrintable(info));
        const int pages = info.section(QStringLiteral("Pages:"), 1).section(u'\n', 0, 0).trimmed().toInt();
        QVERIFY(pages >= 2);
        for (int page = 1; page <= pages; ++page)
            QVERIFY2(text.contains(QStringLiteral("%1 / %2").arg(page).arg(pages)),
                     qPrintable(QString::number(page)));
        for (int c = 1; c <= kChannels; ++c)
            for (int p = 1; p <= 8; ++p)
                if (module.serial(c, p) != QByteArray(8, '\0'))
                    QVERIFY2(text.contains(serialOf(module, c, p)), qPrintable(serialOf(module, c, p)));
        const QString fonts = tool(QStringLiteral("pdffonts"), {pdf});
        QVERIFY2(fonts.contains(QLatin1String("NotoSansCJK")) &&
                     fonts.contains(QLatin1String("DejaVuSansMono")),
                 qPrintable(fonts));
        for (const QString &line : fonts.split(u'\n').mid(2, -1))
            if (!line.isEmpty())
                QVERIFY2(line.contains(QLatin1String(" yes ")), qPrintable(line));

        const QJsonObject json =
            QJsonDocument::fromJson(fileBytes(w.file(QStringLiteral("report.json")))).object();
        QCOMPARE(json["module"]["ip"].toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(json["module"]["endpoint"].toString(), endpoint);
        QCOMPARE(json["module"]["address"].toInt(), 7);
        QCOMPARE(json["operator"].toString(), kOperator);
        QCOMPARE(json["tool"]["version"].toString(), QString::fromLatin1(kVersion));
        QCOMPARE(json["result"].toString(), QStringLiteral("completed"));
        const QJsonArray channels = json["channels"].toArray();
        QCOMPARE(channels.size(), kChannels);
        const QJsonObject ch2 = channels[1].toObject();
        QCOMPARE(ch2["found"].toInt(), 8);
        QCOMPARE(ch2["invalid"].toArray(), QJsonArray({5}));
        QCOMPARE(ch2["empty"].toArray(), QJsonArray({9, 10}));
        QCOMPARE(ch2["suspect"].toArray(), QJsonArray({3}));
        QCOMPARE(ch2["maximum"].toDouble(), 85.05);
        QCOMPARE(ch2["problem"].toBool(), true);
        const QJsonArray serials = ch2["serials"].toArray();
        QCOMPARE(serials.size(), kSensors);
        QCOMPARE(serials[4]["serial"].toString(), serialOf(module, 2, 5));
        QCOMPARE(serials[4]["verdict"].toString(), QStringLiteral("invalid"));
        QCOMPARE(serials[4]["faults"].toArray(), QJsonArray({QStringLiteral("crc")}));
        QCOMPARE(serials[9]["verdict"].toString(), QStringLiteral("empty"));
        const QJsonArray readings = ch2["readings"].toArray();
        QCOMPARE(readings[2]["celsius"].toDouble(), 85.0);
        QCOMPARE(readings[2]["suspect"].toString(),
                 QStringLiteral("可疑：85.00是传感器上电后尚未转换时的值"));
        QCOMPARE(readings[9]["state"].toString(), QStringLiteral("notConnected"));
        QCOMPARE(json["verdict"].toString(), QStringLiteral("fail"));
        QCOMPARE(ch2["verdict"].toString(), QStringLiteral("fail"));
        QCOMPARE(ch2["cable"].toString(), QStringLiteral("东2缆"));
        QCOMPARE(json["signOff"].toObject(),
                 (QJsonObject{{"site", "城南粮库"},
                              {"bin", "3号仓"},
                              {"cables", QJsonObject{{"1", "东1缆"}, {"2", "东2缆"}}},
                              {"operator", kOperator},
                              {"witness", "王工"},
                              {"remarks", "待更换传感器后复检"}}));
        QCOMPARE(json["comparison"]["channel"].toInt(), 2);
        QCOMPARE(json["comparison"]["same"].toArray(), QJsonArray({1}));
        QCOMPARE(json["comparison"]["different"].toArray(), QJsonArray({2}));

        // A second export to the same name asks before it replaces the JSON beside the PDF.
        w.dialogs.answers.enqueue(MsgAnswer::Cancel);
        w.dialogs.fileAnswers.enqueue(pdf);
        QFile::remove(pdf);
        w.c().cmdExportReport->click();
        QCOMPARE(w.dialogs.texts(),
                 QStringList{QStringLiteral("文件“%1”已存在，要替换它吗？")
                                 .arg(QDir::toNativeSeparators(w.file(QStringLiteral("report.json"))))});
        QVERIFY(!QFile::exists(pdf));
    }

    // A link at the PDF's or the JSON's path is not written through: neither file is written,
    // the file a link points to stays as it was or is not made.
    void exportRefusesALink_data()
    {
        QTest::addColumn<QString>("linked"); // "report.pdf" or "report.json"
        QTest::addColumn<bool>("targetThere");
        QTest::newRow("PDF a link to nothing") << "report.pdf" << false;
        QTest::newRow("JSON a link to nothing") << "report.json" << false;
        QTest::newRow("JSON a link to a file") << "report.json" << true;
    }
    void exportRefusesALink()
    {
        QFETCH(QString, linked);
        QFETCH(bool, targetThere);
        Window w;
        sim::ModuleSimulator module(goodModule());
        QVERIFY(w.dial(module));
        QVERIFY(w.run(module));
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("theirs"));
        if (targetThere) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("theirs");
        }
        QVERIFY(QFile::link(target, w.file(linked)));
        w.dialogs.fileAnswers.enqueue(w.file(QStringLiteral("report.pdf")));
        w.c().cmdExportReport->click();
        QCOMPARE(w.dialogs.texts(),
                 QStringList{QStringLiteral("“%1”是符号链接，不写入它所指的文件；请另选文件名")
                                 .arg(QDir::toNativeSeparators(w.file(linked)))});
        QFile f(target);
        QCOMPARE(f.open(QIODevice::ReadOnly), targetThere);
        if (targetThere)
            QCOMPARE(f.readAll(), QByteArray("theirs"));
        for (const QString &name : {QStringLiteral("report.pdf"), QStringLiteral("report.json")})
            if (name != linked)
                QVERIFY2(!QFile::exists(w.file(name)), qPrintable(name));
    }

    // The report of a full module takes seconds: the window goes on meanwhile, and the page's
    // buttons wait for it.
    void exportLeavesTheWindowResponsive()
    {
        Window w({}, 10, 160);
        sim::SimConfig cfg;
        cfg.channels = 10;
        cfg.sensorsPerChannel = 160;
        sim::ModuleSimulator module(cfg);
        QVERIFY(w.dial(module));
        QVERIFY(w.run(module));
        int ticks = 0;
        bool buttonsWaited = true;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] {
            ++ticks;
            buttonsWaited = buttonsWaited && w.check().isExporting() && !w.c().cmdExportReport->isEnabled() &&
                            !w.c().cmdStartCheck->isEnabled() && !w.c().cmdCompareFile->isEnabled();
            w.c().cmdStartCheck->click(); // ignored
        });
        timer.start(20);
        w.dialogs.fileAnswers.enqueue(w.file(QStringLiteral("full.pdf")));
        w.c().cmdExportReport->click(); // returns when the report is written
        timer.stop();
        QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
        QVERIFY(buttonsWaited);
        QVERIFY(!w.check().isExporting());
        QVERIFY(w.c().cmdExportReport->isEnabled());
        QVERIFY(fileBytes(w.file(QStringLiteral("full.pdf"))).startsWith("%PDF-"));
        QVERIFY(QFile::exists(w.file(QStringLiteral("full.json"))));
        QCOMPARE(w.dialogs.texts(), QStringList());
    }

    void exportFailureIsReported()
    {
        Window w;
        sim::ModuleSimulator module(goodModule());
        QVERIFY(w.dial(module));
        QVERIFY(w.run(module));
        w.dialogs.fileAnswers.enqueue(w.file(QStringLiteral("missing/report.pdf")));
        w.c().cmdExportReport->click();
        QCOMPARE(w.dialogs.texts().size(), 1);
        QVERIFY2(w.dialogs.texts()[0].startsWith(QStringLiteral("导出报告失败：")),
                 qPrintable(w.dialogs.texts()[0]));
        QVERIFY(!QFile::exists(w.file(QStringLiteral("missing"))));
    }
};

QTEST_MAIN(tst_CommissioningEndToEnd)
#include "tst_commissioning_e2e.moc"
