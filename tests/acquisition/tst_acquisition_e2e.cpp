// Reads against the module simulator, end to end through the real server and send path.

#include "acquisition/valuegrid.h"
#include "app/mainwindow.h"
#include "protocol/codec.h"
#include "session/dialogs.h"
#include "session/session.h"
#include "sim/modulesimulator.h"

#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QtWidgets>

using namespace kx;

namespace {

struct Rig {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> w;
    std::unique_ptr<sim::ModuleSimulator> module;
    Rig(int channels, int sensors, const sim::SimConfig &base = {})
    {
        QFile f(dir.filePath(QStringLiteral("ModSet.set")));
        [&] { QVERIFY(f.open(QIODevice::WriteOnly)); }();
        f.write(QStringLiteral("1,%1,%2,1\r\n").arg(channels).arg(sensors).toLatin1());
        f.close();
        w = std::make_unique<MainWindow>(MainWindowOptions{
            dir.path(), QStringList{QStringLiteral("127.0.0.2;255.255.255.255")}, &dialogs});
        [&] { QVERIFY(w->session().server().listen(QStringLiteral("127.0.0.1"), 0)); }();
        sim::SimConfig cfg = base;
        cfg.address = 1;
        cfg.channels = channels;
        cfg.sensorsPerChannel = sensors;
        module = std::make_unique<sim::ModuleSimulator>(cfg);
        module->connectTo(QStringLiteral("127.0.0.1"), w->session().server().serverPort());
        [&] { QTRY_COMPARE(w->form().List1->count(), 1); }();
    }
    MainForm &f() { return w->form(); }
    const ValueBoxCell &box(int group, int k) { return f().grid->txtValue(group, k); }
    // What the simulator's formula gives for a position: 25 degrees, two per channel, a
    // hundredth per position.
    static QString simulated(int channel, int position)
    {
        return QString::number(25.0 + 2.0 * channel + position / 100.0, 'f', 2);
    }
    bool holds(int group, int channel)
    {
        for (int k = 0; k < f().grid->positions(); ++k)
            if (box(group, k).text() != simulated(channel, k + 1) ||
                box(group, k).colour() != QColor(0, 0, 0))
                return false;
        return true;
    }
    bool redAndEmpty(int group)
    {
        for (int k = 0; k < f().grid->positions(); ++k)
            if (!box(group, k).text().isEmpty() || box(group, k).colour() != QColor(255, 0, 0))
                return false;
        return true;
    }
};

} // namespace

class tst_AcquisitionE2E : public QObject {
    Q_OBJECT
private slots:
    void singleReadShowsTemperaturesAndStates()
    {
        sim::SimConfig cfg;
        cfg.notConnected = {{2, 3}};
        cfg.notRecognised = {{2, 6}};
        Rig r(2, 8, cfg);
        r.f().txtChannel->setText(QStringLiteral("2"));
        r.f().cmdDoonce->click();
        for (int k = 0; k < 8; ++k) {
            const QString expected = k == 2   ? QStringLiteral("未接")
                                     : k == 5 ? QStringLiteral("未识")
                                              : Rig::simulated(2, k + 1);
            QCOMPARE(r.box(2, k).text(), expected);
            QCOMPARE(r.box(2, k).colour(), QColor(0, 0, 0));
        }
        QCOMPARE(r.box(1, 0).text(), QStringLiteral("0"));
        QVERIFY(r.dialogs.messages.isEmpty());
    }

    void allChannelsFillEveryGroup()
    {
        Rig r(4, 35);
        r.f().cmdOnceDo1->click();
        for (int g = 1; g <= 4; ++g)
            QVERIFY2(r.holds(g, g), qPrintable(QString::number(g)));
        QCOMPARE(r.f().txtChannel->text(), QStringLiteral("4"));
        QCOMPARE(r.box(5, 0).text(), QStringLiteral("0"));
    }

    void lateReplyLandsInTheNextGroup()
    {
        // Half way into the next channel's 300 ms wait.
        sim::SimConfig cfg;
        cfg.replyDelayMs = 450;
        Rig r(3, 5, cfg);
        r.f().cmdOnceDo1->click();
        QVERIFY(r.redAndEmpty(1));
        QVERIFY(r.holds(2, 1));
        // The last channel's reply comes after the run and lands in the last group.
        QTRY_VERIFY(r.holds(3, 3));
        QVERIFY(r.redAndEmpty(1));
    }

    // A reply that comes in two pieces fills every box once, with the right readings.
    void splitReplyFillsEveryBox()
    {
        sim::SimConfig cfg;
        cfg.splitReplies = true;
        cfg.splitPauseMs = 40;
        Rig r(1, 40, cfg);
        r.f().cmdDoonce->click();
        QVERIFY(r.holds(1, 1));
        r.f().cmdOnceDo1->click();
        QVERIFY(r.holds(1, 1));
    }

    // Junk in place of a reply shows no reading: the boxes stay red and empty and txtState says
    // why.
    void garbageShowsNoReading()
    {
        sim::SimConfig cfg;
        cfg.garbage = true;
        Rig r(1, 40, cfg);
        QSignalSpy handled(&r.w->session(), &Session::replyHandled);
        for (int i = 0; i < 5; ++i) {
            r.f().cmdDoonce->click();
            QVERIFY(r.redAndEmpty(1));
            const QString state = r.f().txtState->toPlainText();
            QVERIFY2(state.endsWith(QStringLiteral(" [校验错误]")) ||
                         state.endsWith(QStringLiteral(" [不完整]")) || state.isEmpty(),
                     qPrintable(state));
        }
        QCOMPARE(handled.count(), 0);
    }

    // A command that sent nothing leaves no module allowed to answer: the late reply of the
    // module asked before fills nothing.
    void senderFollowsTheCommand()
    {
        sim::SimConfig slow;
        slow.replyDelayMs = 300;
        slow.address = 7;
        Rig r(1, 4);
        r.module->config().baseTemperature = 50;
        sim::SimConfig cfgB = slow;
        cfgB.channels = 1;
        cfgB.sensorsPerChannel = 4;
        sim::ModuleSimulator b(cfgB);
        b.connectTo(QStringLiteral("127.0.0.1"), r.w->session().server().serverPort());
        QTRY_COMPARE(r.f().List1->count(), 2);
        // B answers the read-address late; then a read to a module whose entry is stale sends
        // nothing.
        r.f().List1->setCurrentRow(1);
        r.f().txtObjChnid->setText(QStringLiteral("1"));
        r.f().cmdReadAdd->click();
        r.f().List1->addItem(QStringLiteral("127.0.0.1:1"));
        r.f().List1->setCurrentRow(2);
        QSignalSpy bReplied(&b, &sim::ModuleSimulator::replied);
        r.f().cmdDoonce->click();      // "no select client", nothing sent; waits 500 ms
        QCOMPARE(bReplied.count(), 1); // B's answer came during the wait, and was only shown
        QVERIFY(r.redAndEmpty(1));
        QCOMPARE(r.f().txtCurrentAdd->text(), QStringLiteral("0"));
        QCOMPARE(r.f().txtState->toPlainText(), ReplyText(bReplied.at(0).at(0).toByteArray()));
    }

    void firstTickComesAfterAnInterval_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("box");
        QTest::newRow("single channel") << "cmdOneM" << 0;
        QTest::newRow("all channels") << "CmdReadDataCircle" << 1;
    }
    void firstTickComesAfterAnInterval()
    {
        QFETCH(QString, button);
        QFETCH(int, box);
        Rig r(1, 4);
        QTimer *timer = box == 0 ? r.f().Timer2 : r.f().Timer7;
        r.f().txtTimerSet[size_t(box)]->setText(QStringLiteral("150"));
        QSignalSpy ticks(timer, &QTimer::timeout);
        QSignalSpy frames(r.module.get(), &sim::ModuleSimulator::frameReceived);
        r.f().frmMain->findChild<QPushButton *>(button)->click();
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 150);
        // A read at the click would have sent and waited for its reply inside click().
        QVERIFY(r.f().txtCommand->text().isEmpty());
        QCOMPARE(frames.size(), 0);
        QTRY_VERIFY(frames.size() >= 2);
        QVERIFY(ticks.size() >= 1);
        QTRY_VERIFY(r.holds(1, 1));
        r.f().cmdStopOnce->click();
        r.f().cmdStopCircle->click();
        QVERIFY(!timer->isActive());
    }

    // A command pressed while a cycle reads stops both timers at once and sends its frame as soon
    // as the read in its wait is over: no further read goes out before it, none after it.
    void commandPressedDuringACycle_data()
    {
        QTest::addColumn<QString>("cycle");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("head"); // function code and sub-function of its frame
        const struct {
            const char *button;
            const char *head;
        } commands[] = {{"cmdReadAdd", "25 02"},   {"cmdChangeID", "06 0B"},     {"cmdAutoSearch", "06 0C"},
                        {"cmdAutoInput", "22 01"}, {"cmdReadSensorID", "22 02"}, {"cmdFirst", "22 0C"},
                        {"cmdWriteNext", "22 0C"}, {"cmdWriteAllSn", "22 0C"}};
        for (const char *cycle : {"cmdOneM", "CmdReadDataCircle"})
            for (const auto &c : commands)
                QTest::addRow("%s %s", cycle, c.button) << cycle << c.button << QByteArray::fromHex(c.head);
    }
    void commandPressedDuringACycle()
    {
        QFETCH(QString, cycle);
        QFETCH(QString, button);
        QFETCH(QByteArray, head);
        Rig r(3, 4);
        // Two entries to write, for the write-out buttons.
        const QString list = r.dir.filePath(QStringLiteral("list.txt"));
        QFile out(list);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("2\r\n\"28 01 02 03 04 00 00 BC\"\r\n\"28 11 12 13 14 00 00 E9\"\r\n");
        out.close();
        r.dialogs.fileAnswers.enqueue(list);
        r.f().cmdOpenFile->click();
        r.f().txtTimer5->setText(QStringLiteral("50"));
        // Reads that follow each other without a gap, as "循 坏" over 3 channels at 900 ms does.
        r.f().txtTimerSet[0]->setText(QStringLiteral("100"));
        r.f().txtTimerSet[1]->setText(QStringLiteral("900"));
        QList<QByteArray> sent;
        connect(&r.w->session(), &Session::frameSent, this, [&](const CommandRecord &c) { sent << c.frame; });
        // The operator presses while a read of the cycle waits for its reply.
        QPushButton *b = r.f().frmMain->findChild<QPushButton *>(button);
        qsizetype atPress = -1;
        bool stoppedAtOnce = false;
        connect(r.module.get(), &sim::ModuleSimulator::frameReceived, this, [&] {
            if (atPress >= 0 || sent.size() < 4 || !r.w->session().isWaiting())
                return;
            atPress = sent.size();
            for (int i = 0; i < 5; ++i)
                b->click();
            stoppedAtOnce = !r.f().Timer2->isActive() && !r.f().Timer7->isActive();
        });
        r.f().frmMain->findChild<QPushButton *>(cycle)->click();
        QTRY_VERIFY_WITH_TIMEOUT(atPress >= 0, 10000);
        QVERIFY(stoppedAtOnce);
        QTRY_VERIFY(sent.size() > atPress);
        QCOMPARE(sent[atPress].mid(1, 2), head);
        // The cycle stays stopped: what follows are the command's own frames (the walk's).
        QTest::qWait(1000);
        for (qsizetype i = atPress; i < sent.size(); ++i)
            QCOMPARE(int(uint8_t(sent[i][1])), int(uint8_t(head[0])));
        QCOMPARE(sent.size() - atPress, button == QLatin1String("cmdWriteAllSn") ? 2 : 1);
        QCOMPARE(r.dialogs.texts(), button == QLatin1String("cmdWriteAllSn")
                                        ? QStringList{QStringLiteral("操作结束")}
                                        : QStringList{});
    }

    // "单次" pressed during the all-channel cycle runs between two of its runs and leaves the
    // cycle running; a second press while one waits is dropped.
    void singleReadDuringTheCycleRunsBetweenRuns()
    {
        Rig r(3, 4);
        r.f().txtTimerSet[1]->setText(QStringLiteral("900"));
        QList<int> channels;
        connect(&r.w->session(), &Session::frameSent, this,
                [&](const CommandRecord &c) { channels << int(uint8_t(c.frame[2])); });
        qsizetype atPress = -1;
        int inWait = 0;
        bool cycleGoesOn = false;
        connect(r.module.get(), &sim::ModuleSimulator::frameReceived, this, [&] {
            if (atPress >= 0 || channels.size() < 4 || !r.w->session().isWaiting())
                return;
            atPress = channels.size();
            inWait = channels.last();
            r.f().cmdDoonce->click();
            r.f().cmdDoonce->click();
            cycleGoesOn = r.f().Timer7->isActive();
        });
        r.f().CmdReadDataCircle->click();
        QTRY_VERIFY_WITH_TIMEOUT(atPress >= 0, 10000);
        QVERIFY(cycleGoesOn);
        QTRY_VERIFY_WITH_TIMEOUT(channels.size() >= atPress + (3 - inWait) + 4, 10000);
        // The rest of the run, the single read of the last channel, the next run.
        QList<int> expected;
        for (int c = inWait + 1; c <= 3; ++c)
            expected << c;
        expected << 3 << 1 << 2 << 3;
        QCOMPARE(channels.mid(atPress, expected.size()), expected);
        QVERIFY(r.f().Timer7->isActive());
        QVERIFY(r.dialogs.messages.isEmpty());
        r.f().cmdStopCircle->click();
    }

    // "单次" of the all-channel group pressed during the one-channel cycle runs once the read in
    // its wait is over, and ends that cycle as every all-channel read does.
    void allChannelReadDuringTheSingleCycle()
    {
        Rig r(3, 4);
        r.f().txtTimerSet[0]->setText(QStringLiteral("100"));
        r.f().txtChannel->setText(QStringLiteral("2"));
        QList<int> channels;
        connect(&r.w->session(), &Session::frameSent, this,
                [&](const CommandRecord &c) { channels << int(uint8_t(c.frame[2])); });
        qsizetype atPress = -1;
        connect(r.module.get(), &sim::ModuleSimulator::frameReceived, this, [&] {
            if (atPress >= 0 || channels.size() < 2 || !r.w->session().isWaiting())
                return;
            atPress = channels.size();
            r.f().cmdOnceDo1->click();
        });
        r.f().cmdOneM->click();
        QTRY_VERIFY_WITH_TIMEOUT(atPress >= 0, 10000);
        QTRY_VERIFY(channels.size() >= atPress + 3);
        QCOMPARE(channels.mid(atPress), (QList<int>{1, 2, 3}));
        QVERIFY(!r.f().Timer2->isActive());
        QTest::qWait(700);
        QCOMPARE(channels.size(), atPress + 3);
        QVERIFY(r.holds(3, 3));
    }
};

QTEST_MAIN(tst_AcquisitionE2E)
#include "tst_acquisition_e2e.moc"
