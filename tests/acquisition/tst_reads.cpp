#include "acquisition/acquisitioncontroller.h"
#include "fakemodule.h"
#include "protocol/codec.h"
#include "session/indicator.h"

using namespace kx;
using namespace kx::test;

class tst_Reads : public QObject {
    Q_OBJECT
private slots:
    void singleRead_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("group"); // 0: no group
        QTest::newRow("channel 1") << "1" << QByteArray::fromHex("02 03 01 01 00 05 D5 C6") << 1;
        QTest::newRow("hidden group still filled") << "3" << QByteArray::fromHex("02 03 03 01 00 05 D4 7E") << 3;
        QTest::newRow("half rounds to even") << "2.5" << QByteArray::fromHex("02 03 02 01 00 05 D5 82") << 2;
        QTest::newRow("channel 0") << "0" << QByteArray::fromHex("02 03 00 01 00 05 D4 3A") << 0;
        QTest::newRow("channel 11") << "11" << QByteArray::fromHex("02 03 0B 01 00 05 D6 1E") << 0;
    }
    void singleRead()
    {
        QFETCH(QString, channel);
        QFETCH(QByteArray, frame);
        QFETCH(int, group);
        Bench b(2, 5);
        b.f().txtChannel->setText(channel);
        b.f().cmdDoonce->click();
        QCOMPARE(b.module->frames, QList<QByteArray>{frame});
        QCOMPARE(b.f().txtCommand->text(), BuildFrameText(frame));
        QCOMPARE(b.s().pendingCommand, qint16(1));
        QCOMPARE(b.f().Picture2->front(), Indicator::Image::Connected);
        QVERIFY(b.dialogs.messages.isEmpty());
        for (int g = 1; g <= kGroupCount; ++g) {
            if (g == group)
                QVERIFY2(b.holds(g, uint8_t(frame[2])), qPrintable(b.box(g, 0)->text()));
            else
                QVERIFY(b.untouched(g));
        }
    }

    void frameBoxesRoundHalfEven()
    {
        Bench b(1, 2);
        b.module->answer = FakeModule::Answer::Never;
        b.f().txtStationID->setText(QStringLiteral(" 254.5"));
        b.f().txtFunID->setText(QStringLiteral("3.5"));
        b.f().txtStartID->setText(QStringLiteral("0.5"));
        b.f().txtDataLength->setText(QStringLiteral("1.5"));
        b.f().cmdDoonce->click();
        QCOMPARE(b.module->frames.size(), 1);
        QCOMPARE(b.module->frames[0].left(6).toHex(' '), QByteArray("fe 04 01 00 00 02"));
    }

    void noAndShortReply()
    {
        Bench b(1, 5);
        b.module->answer = FakeModule::Answer::Never;
        b.f().cmdDoonce->click();
        for (int k = 0; k < 5; ++k)
            QVERIFY(b.isRedEmpty(1, k));
        QCOMPARE(b.f().Picture2->front(), Indicator::Image::Yellow);
        // Two readings of five: the others stay red and empty.
        b.module->send(replyFor(b.module->frames[0], 2));
        QTRY_COMPARE(b.box(1, 1)->text(), readingText(1, 2));
        QCOMPARE(b.box(1, 0)->text(), readingText(1, 1));
        QCOMPARE(b.colour(1, 0), QColor(0, 0, 0));
        QVERIFY(b.isRedEmpty(1, 2));
        QVERIFY(b.isRedEmpty(1, 4));
        QCOMPARE(b.f().Picture2->front(), Indicator::Image::Connected);
    }

    void groupNamedAtReplyTime_data()
    {
        QTest::addColumn<QString>("channelAtReply");
        QTest::addColumn<int>("group");
        QTest::newRow("another group") << "2" << 2;
        QTest::newRow("not a number") << "x" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("above 10") << "12" << 0;
        QTest::newRow("above a byte") << "258" << 0;
    }
    void groupNamedAtReplyTime()
    {
        QFETCH(QString, channelAtReply);
        QFETCH(int, group);
        Bench b(3, 4);
        b.module->answer = FakeModule::Answer::Never;
        b.f().cmdDoonce->click();
        b.f().txtChannel->setText(channelAtReply);
        b.module->send(replyFor(b.module->frames[0], 4));
        QTRY_VERIFY(b.f().txtState->toPlainText().startsWith(QStringLiteral(" 02 03 08")));
        for (int g = 2; g <= 3; ++g)
            QCOMPARE(b.holds(g, 1), g == group);
        // The read's own group keeps its red empty boxes.
        QVERIFY(b.isRedEmpty(1, 0));
    }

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

    void noClientSelected_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("timer7Runs");
        QTest::newRow("single") << "cmdDoonce" << true;
        QTest::newRow("all") << "cmdOnceDo1" << false;
    }
    void noClientSelected()
    {
        QFETCH(QString, button);
        QFETCH(bool, timer7Runs);
        Bench b(2, 3);
        b.f().List1->clearSelection();
        b.f().Timer2->start(60000);
        b.f().Timer7->start(60000);
        b.f().frmMain->findChild<QPushButton *>(button)->click();
        QCOMPARE(b.dialogs.texts(),
                 QStringList{QStringLiteral("无客户端接入，请检查服务器端是否启动及客户端是否上电！")});
        QCOMPARE(b.dialogs.messages[0].title, QStringLiteral("软件提示"));
        QVERIFY(!b.f().Timer2->isActive());
        QCOMPARE(b.f().Timer7->isActive(), timer7Runs);
        QCOMPARE(b.s().pendingCommand, qint16(0));
        QVERIFY(b.untouched(1));
        QCOMPARE(b.f().txtChannel->text(), QStringLiteral("1"));
        QCOMPARE(b.f().Picture2->front(), Indicator::Image::Connected);
    }

    void badBoxSendsNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString frameMessage = QStringLiteral("请在“%1”中输入0到255之间的数字");
        QTest::newRow("address above a byte") << "cmdDoonce" << "txtStationID" << "256" << frameMessage.arg("设备地址");
        QTest::newRow("half above 255 rounds to 256")
            << "cmdDoonce" << "txtFunID" << "255.5" << frameMessage.arg("功 能 码");
        QTest::newRow("negative start") << "cmdDoonce" << "txtStartID" << "-1" << frameMessage.arg("超始地址");
        QTest::newRow("empty channel") << "cmdDoonce" << "txtChannel" << "" << frameMessage.arg("通道号");
        QTest::newRow("hex count") << "cmdDoonce" << "txtDataLength" << "0x10" << frameMessage.arg("数据长度");
        QTest::newRow("all: letters in the address")
            << "cmdOnceDo1" << "txtStationID" << "a1" << frameMessage.arg("设备地址");
        QTest::newRow("all: count") << "cmdOnceDo1" << "txtDataLength" << "1e3" << frameMessage.arg("数据长度");
    }
    void badBoxSendsNothing()
    {
        QFETCH(QString, button);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        Bench b(2, 3);
        const bool all = button == QLatin1String("cmdOnceDo1");
        (all ? b.f().Timer7 : b.f().Timer2)->start(60000);
        b.f().frmMain->findChild<QLineEdit *>(box)->setText(text);
        b.f().frmMain->findChild<QPushButton *>(button)->click();
        QCOMPARE(b.dialogs.texts(), QStringList{message});
        QCOMPARE(b.dialogs.messages[0].title, QStringLiteral("软件提示"));
        QTest::qWait(50);
        QVERIFY(b.module->frames.isEmpty());
        QVERIFY(b.f().txtCommand->text().isEmpty());
        QCOMPARE(b.s().pendingCommand, qint16(0));
        QVERIFY(b.untouched(1));
        QVERIFY(!b.f().Timer2->isActive());
        QVERIFY(!b.f().Timer7->isActive());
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
        QTest::newRow("single: 0 gives no ticks") << "cmdOneM" << "0" << true;
        QTest::newRow("single: 65535") << "cmdOneM" << "65535" << true;
        QTest::newRow("single: 65536") << "cmdOneM" << "65536" << false;
        QTest::newRow("single: letters") << "cmdOneM" << "1s" << false;
        QTest::newRow("all: 0 gives no ticks") << "CmdReadDataCircle" << "0" << true;
        QTest::newRow("all: negative") << "CmdReadDataCircle" << "-5" << false;
        QTest::newRow("all: empty") << "CmdReadDataCircle" << "" << false;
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
            QCOMPARE(b.dialogs.texts(), QStringList{QStringLiteral("请在“定时时长(ms)”中输入0到65535之间的数字")});
            QCOMPARE(b.dialogs.messages[0].title, QStringLiteral("软件提示"));
            QVERIFY(!own->isActive());
            QVERIFY(other->isActive());
            QCOMPARE(b.f().lblCounter->text(), QStringLiteral("0"));
        }
    }

    void tickDuringAReadIsSkipped_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("allChannelTick");
        QTest::newRow("Timer7 tick in a single read") << "cmdDoonce" << true;
        QTest::newRow("Timer2 tick in a single read") << "cmdDoonce" << false;
        QTest::newRow("Timer2 tick in an all-channel run") << "cmdOnceDo1" << false;
        QTest::newRow("Timer7 tick in an all-channel run") << "cmdOnceDo1" << true;
    }
    void tickDuringAReadIsSkipped()
    {
        QFETCH(QString, button);
        QFETCH(bool, allChannelTick);
        Bench b(2, 2);
        AcquisitionController &a = b.w->acquisition();
        QList<int> depths;
        b.module->onFrame = [&](const QByteArray &) {
            depths << a.readsInProgress();
            if (allChannelTick)
                a.onTimer7();
            else
                a.onTimer2();
        };
        b.f().frmMain->findChild<QPushButton *>(button)->click();
        const int expected = button == QLatin1String("cmdDoonce") ? 1 : 2;
        QCOMPARE(b.module->frames.size(), expected);
        QCOMPARE(depths, QList<int>(expected, 1));
        QVERIFY(b.dialogs.messages.isEmpty());
        QCOMPARE(a.readsInProgress(), 0);
        // Once the read is over a tick reads again.
        b.module->onFrame = nullptr;
        a.onTimer2();
        QCOMPARE(b.module->frames.size(), expected + 1);
    }

    void failedSendInARunGoesOn()
    {
        Bench b(2, 2);
        b.f().Timer7->start(60000);
        b.module->socket.disconnectFromHost();
        QTRY_VERIFY(!b.s().server().isOpen(0));
        b.f().cmdOnceDo1->click();
        QCOMPARE(b.dialogs.texts(), QStringList(2, QStringLiteral("设备已断开，请检查!")));
        QVERIFY(!b.f().Timer7->isActive());
        QCOMPARE(b.f().txtChannel->text(), QStringLiteral("2"));
        QVERIFY(b.isRedEmpty(2, 1));
    }

    void writingAGroupLaysNothingOut()
    {
        Bench b(10, 160);
        b.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(b.w.get()));
        QCoreApplication::processEvents();
        struct Counter : QObject {
            int layouts = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::LayoutRequest)
                    ++layouts;
                return false;
            }
        } counter;
        qApp->installEventFilter(&counter);
        const QRect before = b.f().FrameShow[4]->geometry();
        b.f().txtChannel->setText(QStringLiteral("5"));
        b.f().cmdDoonce->click();
        QVERIFY(b.holds(5, 5));
        QCoreApplication::processEvents();
        qApp->removeEventFilter(&counter);
        QCOMPARE(counter.layouts, 0);
        QCOMPARE(b.f().FrameShow[4]->geometry(), before);
    }
};

QTEST_MAIN(tst_Reads)
#include "tst_reads.moc"
