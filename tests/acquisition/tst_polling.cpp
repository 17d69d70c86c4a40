#include "acquisition/acquisitioncontroller.h"
#include "fakemodule.h"
#include "protocol/codec.h"
#include "session/indicator.h"

using namespace kx;
using namespace kx::test;

class tst_Polling : public QObject {
    Q_OBJECT
private slots:
    void allChannels()
    {
        Bench b(3, 6);
        b.f().txtCommand->setText(QStringLiteral("old"));
        b.f().txtState->setPlainText(QStringLiteral("old"));
        b.f().cmdOnceDo1->click();
        QCOMPARE(b.module->frames.size(), 3);
        for (int c = 1; c <= 3; ++c) {
            QCOMPARE(int(uint8_t(b.module->frames[c - 1][2])), c);
            QVERIFY2(b.holds(c, c), qPrintable(QString::number(c)));
        }
        QVERIFY(b.untouched(4));
        QCOMPARE(b.f().txtChannel->text(), QStringLiteral("3"));
        QCOMPARE(b.f().txtCommand->text(), BuildFrameText(b.module->frames[2]));
        QVERIFY(!b.f().txtState->toPlainText().contains(QStringLiteral("old")));

        // A single read after the run reads the last channel.
        b.module->frames.clear();
        b.f().cmdDoonce->click();
        QCOMPARE(b.module->frames.size(), 1);
        QCOMPARE(int(b.module->frames[0][2]), 3);
    }

    void lateReplyLandsInTheNextGroup()
    {
        // Each reply comes only with the next frame, long after its channel's wait.
        Bench b(3, 4);
        b.module->answer = FakeModule::Answer::WithNextFrame;
        b.f().cmdOnceDo1->click();
        QCOMPARE(b.module->frames.size(), 3);
        for (int k = 0; k < 4; ++k)
            QVERIFY(b.isRedEmpty(1, k));
        QVERIFY(b.holds(2, 1));
        QVERIFY(b.holds(3, 2));
        // The last reply, after the run, lands in the last group.
        b.module->releaseHeld();
        QTRY_VERIFY(b.holds(3, 3));
        QVERIFY(b.holds(2, 1));
    }

    void lostSelectionKeepsTheRunsSocket()
    {
        Bench b(3, 2);
        b.module->onFrame = [&](const QByteArray &frame) {
            if (frame[2] == 1)
                b.f().List1->currentItem()->setText(QStringLiteral("127.0.0.1:1"));
        };
        b.f().cmdOnceDo1->click();
        QCOMPARE(b.module->frames.size(), 3);
        QVERIFY(!b.f().txtState->toPlainText().contains(QStringLiteral("no select client")));
        QVERIFY(b.holds(3, 3));

        // A run that finds no socket at all sends nothing and says so for every channel.
        b.module->frames.clear();
        b.f().cmdOnceDo1->click();
        QTest::qWait(50);
        QVERIFY(b.module->frames.isEmpty());
        QCOMPARE(b.f().txtState->toPlainText(), QStringLiteral("no select client\n").repeated(3));
        QVERIFY(b.isRedEmpty(3, 1));
    }

    void noChannels()
    {
        Bench b(0, 4);
        b.f().txtCommand->setText(QStringLiteral("old"));
        b.f().txtState->setPlainText(QStringLiteral("old"));
        b.f().txtChannel->setText(QStringLiteral("7"));
        b.f().Timer2->start(60000);
        b.f().cmdOnceDo1->click();
        QTest::qWait(50);
        QVERIFY(b.module->frames.isEmpty());
        QVERIFY(b.f().txtCommand->text().isEmpty());
        QVERIFY(b.f().txtState->toPlainText().isEmpty());
        QVERIFY(!b.f().Timer2->isActive());
        QCOMPARE(b.f().txtChannel->text(), QStringLiteral("7"));
        QCOMPARE(b.s().pendingCommand, qint16(0));
    }

    void allChannelsIgnoresTheChannelBox()
    {
        Bench b(2, 2);
        b.f().txtChannel->setText(QStringLiteral("abc"));
        b.f().cmdOnceDo1->click();
        QVERIFY(b.dialogs.messages.isEmpty());
        QCOMPARE(b.module->frames.size(), 2);
        QVERIFY(b.holds(2, 2));
    }

    void badBoxMidRunEndsIt()
    {
        Bench b(3, 2);
        b.module->onFrame = [&](const QByteArray &frame) {
            if (frame[2] == 2)
                b.f().txtStationID->setText(QStringLiteral("300"));
        };
        b.f().Timer7->start(60000);
        b.f().cmdOnceDo1->click();
        QCOMPARE(b.module->frames.size(), 2);
        QCOMPARE(b.dialogs.texts(), QStringList{QStringLiteral("请在“设备地址”中输入0到255之间的数字")});
        QVERIFY(!b.f().Timer7->isActive());
        QVERIFY(b.holds(2, 2));
        QVERIFY(b.untouched(3));
        QCOMPARE(b.f().txtChannel->text(), QStringLiteral("2"));
    }

    void cycles()
    {
        Bench b(1, 2);
        b.f().txtTimerSet[0]->setText(QStringLiteral("40"));
        b.f().Timer7->start(60000);
        b.f().cmdOneM->click();
        QCOMPARE(b.f().lblCounter->text(), QStringLiteral("1"));
        QVERIFY(!b.f().Timer7->isActive());
        QVERIFY(b.f().Timer2->isActive());
        QCOMPARE(b.f().Timer2->interval(), 40);
        // The first read comes with the first tick, not with the click.
        QVERIFY(b.f().txtCommand->text().isEmpty());
        QCOMPARE(b.s().pendingCommand, qint16(0));
        QTRY_COMPARE(b.module->frames.size(), 2);
        b.f().cmdStopOnce->click();
        QVERIFY(!b.f().Timer2->isActive());

        b.f().txtTimerSet[1]->setText(QStringLiteral("30.5"));
        b.f().Timer2->start(60000);
        b.f().cmdOneM->setEnabled(true);
        b.f().CmdReadDataCircle->click();
        QVERIFY(!b.f().Timer2->isActive());
        QVERIFY(b.f().Timer7->isActive());
        QCOMPARE(b.f().Timer7->interval(), 30);
        QCOMPARE(b.f().lblCounter->text(), QStringLiteral("1"));
        const auto before = b.module->frames.size();
        QTRY_VERIFY(b.module->frames.size() >= before + 2);
        b.f().cmdStopCircle->click();
        QVERIFY(!b.f().Timer7->isActive());
        QCOMPARE(b.f().Timer7->interval(), 0);
    }

    void intervals_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("single: 0 gives no ticks") << "cmdOneM"
                                                  << "0" << true;
        QTest::newRow("single: 65535") << "cmdOneM"
                                       << "65535" << true;
        QTest::newRow("single: 65536") << "cmdOneM"
                                       << "65536" << false;
        QTest::newRow("single: letters") << "cmdOneM"
                                         << "1s" << false;
        QTest::newRow("all: 0 gives no ticks") << "CmdReadDataCircle"
                                               << "0" << true;
        QTest::newRow("all: negative") << "CmdReadDataCircle"
                                       << "-5" << false;
        QTest::newRow("all: empty") << "CmdReadDataCircle"
                                    << "" << false;
    }
    void intervals()
    {
        QFETCH(QString, button);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        Bench b(1, 2);
        const bool single = button == QLatin1String("cmdOneM");
        QTimer *own = single ? b.f().Timer2 : b.f().Timer7;
        QTimer *other = single ? b.f().Timer7 : b.f().Timer2;
        b.f().txtTimerSet[single ? 0 : 1]->setText(text);
        other->start(60000);
        b.f().frmMain->findChild<QPushButton *>(button)->click();
        if (accepted) {
            QVERIFY(b.dialogs.messages.isEmpty());
            QCOMPARE(own->interval(), text.toInt());
            QCOMPARE(own->isActive(), text.toInt() > 0);
            QVERIFY(!other->isActive());
        } else {
            QCOMPARE(b.dialogs.texts(),
                     QStringList{QStringLiteral("请在“定时时长(ms)”中输入0到65535之间的数字")});
            QCOMPARE(b.dialogs.messages[0].title, QStringLiteral("软件提示"));
            QVERIFY(!own->isActive());
            QVERIFY(other->isActive());
            QCOMPARE(b.f().lblCounter->text(), QStringLiteral("0"));
        }
    }

    // A tick that falls due during a read starts its read as soon as that one ends, never inside
    // it, and two such ticks make one read.
    void tickDuringAReadRunsNext_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("allChannelTick");
        QTest::newRow("Timer7 tick in a single read") << "cmdDoonce" << true;
        QTest::newRow("Timer2 tick in a single read") << "cmdDoonce" << false;
        QTest::newRow("Timer2 tick in an all-channel run") << "cmdOnceDo1" << false;
        QTest::newRow("Timer7 tick in an all-channel run") << "cmdOnceDo1" << true;
    }
    void tickDuringAReadRunsNext()
    {
        QFETCH(QString, button);
        QFETCH(bool, allChannelTick);
        Bench b(2, 2);
        AcquisitionController &a = b.w->acquisition();
        QTimer *timer = allChannelTick ? b.f().Timer7 : b.f().Timer2;
        QList<int> depths;
        bool ticked = false;
        b.module->onFrame = [&](const QByteArray &) {
            depths << a.readsInProgress();
            if (std::exchange(ticked, true))
                return;
            // The timer runs (no tick of its own comes in this test's time) and falls due twice.
            timer->start(600000);
            for (int i = 0; i < 2; ++i)
                allChannelTick ? a.onTimer7() : a.onTimer2();
        };
        b.f().frmMain->findChild<QPushButton *>(button)->click();
        const int first = button == QLatin1String("cmdDoonce") ? 1 : 2;
        QCOMPARE(b.module->frames.size(), first);
        const int next = allChannelTick ? 2 : 1;
        QTRY_COMPARE(b.module->frames.size(), first + next);
        QTest::qWait(50);
        QCOMPARE(b.module->frames.size(), first + next);
        QCOMPARE(depths, QList<int>(first + next, 1));
        QVERIFY(b.dialogs.messages.isEmpty());
        QTRY_COMPARE(a.readsInProgress(), 0);
    }

    // The selected module hangs up between two reads of a cycle, and its entry leaves List1: the
    // next tick says the module went away, once, not that none ever connected, and both cycles stop.
    void moduleDroppedDuringACycle_data()
    {
        QTest::addColumn<QString>("cycle");
        QTest::newRow("single channel") << "cmdOneM";
        QTest::newRow("all channels") << "CmdReadDataCircle";
    }
    void moduleDroppedDuringACycle()
    {
        QFETCH(QString, cycle);
        Bench b(1, 2);
        b.f().txtTimerSet[0]->setText(QStringLiteral("50"));
        b.f().txtTimerSet[1]->setText(QStringLiteral("50"));
        b.module->onFrame = [&](const QByteArray &) {
            if (b.module->frames.size() == 2)
                QTimer::singleShot(0, &b.module->socket, [&] { b.module->socket.disconnectFromHost(); });
        };
        b.f().frmMain->findChild<QPushButton *>(cycle)->click();
        QTRY_COMPARE(b.f().List1->count(), 0);
        QTRY_COMPARE(b.dialogs.texts(), QStringList{QStringLiteral("设备已断开，请检查!")});
        QVERIFY(!b.f().Timer2->isActive());
        QVERIFY(!b.f().Timer7->isActive());
        QTest::qWait(200);
        QCOMPARE(b.dialogs.texts().size(), 1);
        // Asked again, with nothing selected any more, the answer stays the same until another
        // entry is chosen.
        b.f().cmdDoonce->click();
        QCOMPARE(b.dialogs.texts().last(), QStringLiteral("设备已断开，请检查!"));
    }

    // The selected module drops during a run and another dials in, taking its slot: the rest of
    // the run does not go to the newcomer.
    void newcomerInAFreedSlotGetsNothing()
    {
        Bench b(4, 2);
        std::unique_ptr<FakeModule> newcomer;
        b.module->answer = FakeModule::Answer::Never;
        b.module->onFrame = [&](const QByteArray &) {
            b.module->socket.abort();
            QVERIFY(QTest::qWaitFor([&] { return !b.s().server().isOpen(0); }));
            newcomer = std::make_unique<FakeModule>(b.s().server().serverPort());
            QVERIFY(QTest::qWaitFor([&] { return b.s().server().isOpen(0); }));
        };
        b.f().cmdOnceDo1->click();
        QCOMPARE(b.module->frames.size(), 1);
        QVERIFY(newcomer);
        QCOMPARE(b.s().server().endpoint(0),
                 QStringLiteral("127.0.0.1:%1").arg(newcomer->socket.localPort())); // it has the slot
        QTest::qWait(50);
        QVERIFY(newcomer->frames.isEmpty());
        QCOMPARE(b.dialogs.texts(), QStringList{QStringLiteral("设备已断开，请检查!")});
        for (int g = 2; g <= 4; ++g)
            QVERIFY(g == 2 ? b.isRedEmpty(g, 0) : b.untouched(g));
    }

    // 5,000 clicks of one command while a read waits make one press that waits: its frame goes
    // out once the wait is over, never inside it, and nothing is said.
    void clicksDuringAWaitMakeOnePress_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("function");
        QTest::newRow("单次") << "cmdDoonce" << 0x03;
        QTest::newRow("多通道单次") << "cmdOnceDo1" << 0x03;
        QTest::newRow("读取地址") << "cmdReadAdd" << 0x25;
        QTest::newRow("修改") << "cmdChangeID" << 0x06;
        QTest::newRow("自动搜索") << "cmdAutoSearch" << 0x06;
        QTest::newRow("手动读入") << "cmdAutoInput" << 0x22;
        QTest::newRow("读序列号") << "cmdReadSensorID" << 0x22;
    }
    void clicksDuringAWaitMakeOnePress()
    {
        QFETCH(QString, button);
        QFETCH(int, function);
        Bench b(1, 2);
        QPushButton *pressed = b.f().frmMain->findChild<QPushButton *>(button);
        QList<bool> sentInAWait;
        connect(&b.s(), &Session::frameSent, this,
                [&](const CommandRecord &) { sentInAWait << b.s().isWaiting(); });
        bool clicked = false;
        b.module->onFrame = [&](const QByteArray &) {
            if (std::exchange(clicked, true))
                return;
            for (int i = 0; i < 5000; ++i)
                pressed->click();
            QCOMPARE(b.s().pressesQueued(), qsizetype(1));
        };
        b.f().cmdDoonce->click();
        QCOMPARE(sentInAWait, (QList<bool>{false, false}));
        QTRY_COMPARE(b.module->frames.size(), 2);
        QCOMPARE(int(uint8_t(b.module->frames[1][1])), function);
        QVERIFY(b.dialogs.messages.isEmpty());
        QCOMPARE(b.w->acquisition().readsInProgress(), 0);
        QCOMPARE(b.s().pressesQueued(), qsizetype(0));
        QTest::qWait(100);
        QCOMPARE(b.module->frames.size(), 2);
        // Once the wait is over the buttons work at once again.
        b.f().cmdDoonce->click();
        QCOMPARE(b.module->frames.size(), 3);
    }

    // Presses of several commands during one wait each wait once, and run one after another in
    // the order they were pressed once it is over.
    void pressesOfSeveralCommandsRunInTurn()
    {
        Bench b(1, 2);
        bool clicked = false;
        b.module->onFrame = [&](const QByteArray &) {
            if (std::exchange(clicked, true))
                return;
            for (int i = 0; i < 100; ++i) {
                b.f().cmdReadAdd->click();
                b.f().cmdReadSensorID->click();
                b.f().cmdDoonce->click();
            }
        };
        b.f().cmdDoonce->click();
        QTRY_COMPARE(b.module->frames.size(), 4);
        QCOMPARE(int(uint8_t(b.module->frames[1][1])), 0x25);
        QCOMPARE(int(uint8_t(b.module->frames[2][1])), 0x22);
        QCOMPARE(int(uint8_t(b.module->frames[3][1])), 0x03);
        QVERIFY(b.dialogs.messages.isEmpty());
    }

    // The module goes away after the first channel: the run ends at the first send that cannot
    // reach it, with one message, and the cycle stops.
    void failedSendEndsTheRun()
    {
        Bench b(3, 2);
        b.f().Timer7->start(60000);
        b.module->answer = FakeModule::Answer::Never;
        b.module->onFrame = [&](const QByteArray &) { b.module->socket.disconnectFromHost(); };
        b.f().cmdOnceDo1->click();
        QCOMPARE(b.module->frames.size(), 1);
        QCOMPARE(b.dialogs.texts(), QStringList{QStringLiteral("设备已断开，请检查!")});
        QVERIFY(!b.f().Timer7->isActive());
        QCOMPARE(b.f().txtChannel->text(), QStringLiteral("2"));
        QVERIFY(b.isRedEmpty(2, 1));
        QVERIFY(b.untouched(3));
    }
};

QTEST_MAIN(tst_Polling)
#include "tst_polling.moc"
