#include "app/mainwindow.h"
#include "net/moduleserver.h"
#include "protocol/codec.h"
#include "protocol/temperature.h"
#include "session/connectioncontroller.h"
#include "session/dialogs.h"
#include "session/session.h"

#include <QSignalSpy>
#include <QTest>
#include <QtNetwork>
#include <QtWidgets>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace kx;

namespace {

struct Fixture {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window;
    // setup: the bytes of setup.set, none when empty.
    explicit Fixture(const QByteArray &setup = {})
    {
        if (!setup.isEmpty()) {
            QFile f(dir.filePath(QStringLiteral("setup.set")));
            [&] { QVERIFY(f.open(QIODevice::WriteOnly) && f.write(setup) == setup.size()); }();
        }
        window = std::make_unique<MainWindow>(MainWindowOptions{
            dir.path(), QStringList{QStringLiteral("127.0.0.2;255.255.255.255")}, &dialogs});
    }
    MainForm &f() { return window->form(); }
    Session &s() { return window->session(); }
    quint16 listen()
    {
        [&] { QVERIFY(s().server().listen(QStringLiteral("127.0.0.1"), 0)); }();
        return s().server().serverPort();
    }
    QStringList listEntries() const
    {
        QStringList l;
        for (int i = 0; i < window->form().List1->count(); ++i)
            l << window->form().List1->item(i)->text();
        return l;
    }
};

// A module as a bare socket dialling the server.
std::unique_ptr<QTcpSocket> dial(quint16 port)
{
    auto s = std::make_unique<QTcpSocket>();
    s->connectToHost(QHostAddress::LocalHost, port);
    [&] { QVERIFY(s->waitForConnected(3000)); }();
    return s;
}

QString endpointOf(const QTcpSocket &module)
{
    return QStringLiteral("127.0.0.1:%1").arg(module.localPort());
}

// What the server holds of its connections once they are gone: its notifiers.
qsizetype notifiers(Fixture &fx)
{
    return fx.s().server().findChildren<QSocketNotifier *>().size();
}

QByteArray withCrc(const char *hexBody)
{
    QByteArray body = QByteArray::fromHex(hexBody);
    const CrcBytes crc = Crc16(body, int(body.size()) - 1);
    return body.append(char(crc.low)).append(char(crc.high));
}

} // namespace

class tst_Connections : public QObject {
    Q_OBJECT
private slots:
    void threeModulesThenReuseOfAClosedSlot()
    {
        Fixture fx;
        const quint16 port = fx.listen();
        std::vector<std::unique_ptr<QTcpSocket>> modules;
        QStringList expected;
        for (int i = 0; i < 3; ++i) {
            modules.push_back(dial(port));
            expected << endpointOf(*modules.back());
            QTRY_COMPARE(fx.f().List1->count(), i + 1);
            QCOMPARE(fx.f().List1->currentRow(), 0);
        }
        QCOMPARE(fx.listEntries(), expected);
        QCOMPARE(fx.s().server().clientSlotCount(), 3);
        QCOMPARE(fx.f().txtState->toPlainText(),
                 expected.join(QStringLiteral("->Connected\n")) + QStringLiteral("->Connected\n"));

        // A closed connection's entry leaves the list; its slot takes the next module.
        const QString closing = endpointOf(*modules[1]);
        modules[1]->close();
        QTRY_COMPARE(fx.f().txtRecIP->text(), closing + QStringLiteral("->Close\r\n"));
        QCOMPARE(fx.listEntries(), (QStringList{expected[0], expected[2]}));
        QCOMPARE(fx.f().List1->currentRow(), 0);
        modules.push_back(dial(port));
        QTRY_COMPARE(fx.f().List1->count(), 3);
        QCOMPARE(fx.s().server().clientSlotCount(), 3);
        QCOMPARE(fx.s().server().endpoint(1), endpointOf(*modules.back()));
        QCOMPARE(fx.listEntries(), (QStringList{expected[0], expected[2], endpointOf(*modules.back())}));
    }

    // The selection stays on its entry when another closes, and is gone with its own.
    void closedEntryLeavesTheSelection()
    {
        Fixture fx;
        const quint16 port = fx.listen();
        auto a = dial(port);
        auto b = dial(port);
        auto c = dial(port);
        QTRY_COMPARE(fx.f().List1->count(), 3);
        fx.f().List1->setCurrentRow(2);
        a->close();
        QTRY_COMPARE(fx.f().List1->count(), 2);
        QCOMPARE(fx.f().List1->currentItem()->text(), endpointOf(*c));
        QVERIFY(fx.f().List1->currentItem()->isSelected());
        c->close();
        QTRY_COMPARE(fx.f().List1->count(), 1);
        QVERIFY(fx.f().List1->selectedItems().isEmpty());
        QVERIFY(!fx.s().RequireSelectedClient());
        // With nothing selected, the next module that dials in is.
        auto d = dial(port);
        QTRY_COMPARE(fx.f().List1->count(), 2);
        QCOMPARE(fx.f().List1->currentRow(), 0);
        QVERIFY(fx.f().List1->currentItem()->isSelected());
    }

    // setup.set's "allow": a module dialling from outside it is closed at accept, gets no entry and
    // is shown refused; a value that cannot be read lets nobody in and says so at start.
    void allowList_data()
    {
        QTest::addColumn<QByteArray>("setup");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("problem"); // part of the start-up message, empty: none
        QTest::newRow("no setting") << QByteArray() << true << QString();
        QTest::newRow("empty: every address") << QByteArray("\"allow\",\"\"\r\n") << true << QString();
        QTest::newRow("loopback among others")
            << QByteArray("\"allow\",\"10.0.0.0/8;127.0.0.0/8\"\r\n") << true << QString();
        QTest::newRow("outside") << QByteArray("\"allow\",\"10.0.0.0/8;192.168.5.0/24\"\r\n") << false
                                 << QString();
        QTest::newRow("another loopback address")
            << QByteArray("\"allow\",\"127.0.0.2\"\r\n") << false << QString();
        QTest::newRow("bad entry refuses all")
            << QByteArray("\"allow\",\"127.0.0.0/8;127.1.0.0/8\"\r\n") << false
            << QStringLiteral("“allow”的值无效：“127.1.0.0/8”的网络地址在前缀长度之外还有不为0的位");
        QTest::newRow("not an address")
            << QByteArray("\"allow\",\"lab\"\r\n") << false
            << QStringLiteral("“allow”的值无效：“lab”不是IPv4地址或网络（例如10.0.0.0/8）");
    }
    void allowList()
    {
        QFETCH(QByteArray, setup);
        QFETCH(bool, accepted);
        QFETCH(QString, problem);
        Fixture fx(setup);
        if (problem.isEmpty()) {
            QVERIFY(fx.dialogs.messages.isEmpty());
        } else {
            QCOMPARE(fx.dialogs.messages.size(), 1);
            QCOMPARE(fx.dialogs.messages[0].title, QStringLiteral("系统提示"));
            QVERIFY2(fx.dialogs.messages[0].text.contains(problem), qPrintable(fx.dialogs.messages[0].text));
            QVERIFY(fx.dialogs.messages[0].text.contains(QStringLiteral("拒绝所有模块的连接")));
        }
        const quint16 port = fx.listen();
        QSignalSpy refused(&fx.s().server(), &ModuleServer::refused);
        auto module = dial(port);
        const QString endpoint = endpointOf(*module);
        if (accepted) {
            QTRY_COMPARE(fx.f().List1->count(), 1);
            QCOMPARE(fx.f().txtState->toPlainText(), endpoint + QStringLiteral("->Connected\n"));
            QCOMPARE(fx.s().server().refusedCount(), quint64(0));
            return;
        }
        QTRY_COMPARE(refused.size(), 1);
        QCOMPARE(refused[0][0].toString(), endpoint);
        QCOMPARE(fx.f().txtState->toPlainText(), endpoint + QStringLiteral("->已拒绝：不在允许的网络内\n"));
        QTRY_COMPARE(module->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(fx.f().List1->count(), 0);
        QCOMPARE(fx.s().server().isOpen(0), false);
        QCOMPARE(fx.s().server().refusedCount(), quint64(1));
    }

    void acceptKeepsTheOperatorsSelection()
    {
        Fixture fx;
        const quint16 port = fx.listen();
        auto a = dial(port);
        auto b = dial(port);
        QTRY_COMPARE(fx.f().List1->count(), 2);
        fx.f().List1->setCurrentRow(1);
        auto c = dial(port);
        QTRY_COMPARE(fx.f().List1->count(), 3);
        QCOMPARE(fx.f().List1->currentRow(), 1);
        QCOMPARE(fx.f().List1->currentItem()->text(), endpointOf(*b));
    }

    void stopAndStartAgain()
    {
        Fixture fx;
        fx.f().Text2->setText(QStringLiteral("0")); // any free port
        fx.f().Combo1->clear();
        fx.f().Combo1->addItem(QStringLiteral("127.0.0.1"));
        fx.f().CmdListen->click();
        QVERIFY(fx.s().server().isListening());
        QVERIFY(!fx.f().CmdListen->isEnabled());
        QVERIFY(fx.f().cmdStopSock->isEnabled());
        const quint16 port = fx.s().server().serverPort();
        auto a = dial(port);
        auto b = dial(port);
        QTRY_COMPARE(fx.f().List1->count(), 2);

        fx.f().cmdStopSock->click();
        QVERIFY(!fx.s().server().isListening());
        QCOMPARE(fx.f().List1->count(), 0);
        QVERIFY(fx.f().CmdListen->isEnabled());
        QVERIFY(!fx.f().cmdStopSock->isEnabled());
        QTRY_COMPARE(a->state(), QAbstractSocket::UnconnectedState);
        QTRY_COMPARE(b->state(), QAbstractSocket::UnconnectedState);

        fx.f().CmdListen->click();
        auto c = dial(fx.s().server().serverPort());
        QTRY_COMPARE(fx.f().List1->count(), 1);
        QCOMPARE(fx.s().server().endpoint(0), endpointOf(*c));
        QCOMPARE(fx.s().server().clientSlotCount(), 2);
        QVERIFY(fx.dialogs.messages.isEmpty());
    }

    void startFailures_data()
    {
        QTest::addColumn<bool>("portTaken");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");
        const QString taken = QStringLiteral("端口被占用，请检测IP及端口!");
        QTest::newRow("port in use") << true << "127.0.0.1" << taken;
        QTest::newRow("address not local") << false << "192.0.2.1" << taken;
        QTest::newRow("no address") << false << ""
                                    << QStringLiteral("本机IP地址无效，请在“本机IP”中选择本机地址!");
    }
    void startFailures()
    {
        QFETCH(bool, portTaken);
        QFETCH(QString, address);
        QFETCH(QString, message);
        Fixture fx;
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::LocalHost, 0));
        fx.f().Text2->setText(QString::number(portTaken ? other.serverPort() : 0));
        fx.f().Combo1->clear();
        if (!address.isEmpty())
            fx.f().Combo1->addItem(address);
        fx.f().List1->addItem(QStringLiteral("kept"));
        fx.f().CmdListen->click();
        QCOMPARE(fx.dialogs.texts(), QStringList{message});
        QCOMPARE(fx.dialogs.messages[0].title, kAppTitle);
        QVERIFY(fx.f().CmdListen->isEnabled());
        QVERIFY(!fx.f().cmdStopSock->isEnabled());
        QCOMPARE(fx.f().List1->count(), 1);
    }

    void portTextThatIsNotANumberBindsAnyPort()
    {
        Fixture fx;
        fx.f().Text2->setText(QStringLiteral("abc"));
        fx.f().Combo1->clear();
        fx.f().Combo1->addItem(QStringLiteral("127.0.0.1"));
        fx.f().CmdListen->click();
        QVERIFY(fx.s().server().isListening());
        QVERIFY(fx.s().server().serverPort() != 0);
    }

    void sendAndReceiveInBinaryMode()
    {
        Fixture fx;
        auto m = dial(fx.listen());
        QTRY_COMPARE(fx.f().List1->count(), 1);
        const QByteArray frame = QByteArray::fromHex("010300000001840A");
        const int slot = fx.s().FindSelectedClient();
        QCOMPARE(slot, 0);
        fx.s().senddata(slot, QString(), frame);
        QCOMPARE(fx.f().txtCommand->text(), QStringLiteral("01 03 00 00 00 01 84 0A "));
        QCOMPARE(fx.s().sentFrameText, fx.f().txtCommand->text());
        QTRY_COMPARE(m->bytesAvailable(), qint64(8));
        QCOMPARE(m->readAll(), frame);

        // A reply when no handler waits is shown and only brings imgConnected to the front.
        fx.s().bringToFront(Indicator::Image::Yellow);
        m->write(withCrc("02 03 02 01 02"));
        QTRY_COMPARE(fx.f().txtState->toPlainText(), ReplyText(withCrc("02 03 02 01 02")));
        QCOMPARE(fx.f().txtRecIP->text(), endpointOf(*m) + QStringLiteral("->\r\n"));
        QCOMPARE(fx.f().Picture2->front(), Indicator::Image::Connected);
    }

    // Only whole replies with a good CRC from the module the command went to run a handler, each
    // once; the rest is shown with its verdict.
    void wholeCheckedReplies()
    {
        Fixture fx;
        auto m = dial(fx.listen());
        QTRY_COMPARE(fx.f().List1->count(), 1);
        QList<QByteArray> got41, got42;
        fx.s().registerHandler(41, [&](const QByteArray &r) {
            got41 << r;
            return true;
        });
        fx.s().registerHandler(42, [&](const QByteArray &r) {
            got42 << r;
            return false;
        });
        const QByteArray read2 = readFrame(1, 3, 1, 1, 2);
        const QByteArray r1 = withCrc("01 03 04 09 D0 00 05");
        const QByteArray r2 = withCrc("01 03 04 00 01 00 02");

        // A reply before any command was sent runs no handler.
        fx.s().pendingCommand = 41;
        m->write(r1);
        QTRY_COMPARE(fx.f().txtState->toPlainText(), ReplyText(r1));
        QVERIFY(got41.isEmpty());

        QVERIFY(fx.s().senddata(0, QString(), read2));
        // Two replies in one arrival, then one in two halves.
        m->write(r1 + r2);
        QTRY_COMPARE(got41.size(), 2);
        QCOMPARE(got41, (QList<QByteArray>{r1, r2}));
        m->write(r1.left(4));
        QTest::qWait(30);
        m->write(r1.mid(4));
        QTRY_COMPARE(got41.size(), 3);
        QCOMPARE(got41[2], r1);

        // A bad CRC runs nothing and says so.
        QByteArray bad = r2;
        bad[bad.size() - 1] = char(bad.back() ^ 0x5A);
        m->write(bad);
        QTRY_COMPARE(fx.f().txtState->toPlainText(), ReplyText(bad) + QStringLiteral(" [校验错误]"));
        QCOMPARE(got41.size(), 3);

        // A handler that ends early skips the closing step.
        fx.s().pendingCommand = 42;
        QVERIFY(fx.s().senddata(0, QString(), read2));
        fx.s().bringToFront(Indicator::Image::Yellow);
        m->write(r2);
        QTRY_COMPARE(got42.size(), 1);
        QCOMPARE(fx.f().Picture2->front(), Indicator::Image::Yellow);

        // A command that sends nothing expects nothing.
        fx.s().pendingCommand = 42;
        m->write(r1);
        QTRY_COMPARE(fx.f().txtState->toPlainText(), ReplyText(r1));
        QCOMPARE(got42.size(), 1);
        QCOMPARE(got41.size(), 3);
    }

    // What is not whole when the command's wait ends is shown as incomplete and dropped; the next
    // reply starts afresh.
    void incompleteAtTheEndOfTheWait()
    {
        Fixture fx;
        auto m = dial(fx.listen());
        QTRY_COMPARE(fx.f().List1->count(), 1);
        QList<QByteArray> got;
        fx.s().registerHandler(41, [&](const QByteArray &r) {
            got << r;
            return true;
        });
        QSignalSpy timeouts(&fx.s(), &Session::commandTimedOut);
        QList<ReplyEvent> events;
        connect(&fx.s(), &Session::received, this, [&](const ReplyEvent &e) {
            events << e;
            QCOMPARE(timeouts.count(), 0);
        });
        fx.s().pendingCommand = 41;
        const QByteArray r1 = withCrc("01 03 04 09 D0 00 05");
        QVERIFY(fx.s().senddata(0, QString(), readFrame(1, 3, 1, 1, 2), 150));
        m->write(r1.left(5));
        QTRY_COMPARE(fx.f().txtState->toPlainText(), ReplyText(r1.left(5)) + QStringLiteral(" [不完整]"));
        QCOMPARE(timeouts.count(), 1);
        // Given up as the command's reply, before its wait is over: the bytes came in that wait.
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].kind, ReplyEvent::Kind::Incomplete);
        QCOMPARE(events[0].verdict, ReplyEvent::Verdict::Answer);
        QCOMPARE(events[0].command->id, timeouts[0][0].value<CommandRecord>().id);
        disconnect(&fx.s(), &Session::received, this, nullptr);
        QVERIFY(got.isEmpty());
        m->write(r1);
        QTRY_COMPARE(got.size(), 1);
        QCOMPARE(got[0], r1);
    }

    // Every frame and reply is reported with what it answers.
    void exchangeEvents()
    {
        Fixture fx;
        const quint16 port = fx.listen();
        auto polled = dial(port);
        auto other = dial(port);
        QTRY_COMPARE(fx.f().List1->count(), 2);
        fx.s().registerHandler(41, [](const QByteArray &) { return true; });
        QList<CommandRecord> sent;
        QList<ReplyEvent> events;
        connect(&fx.s(), &Session::frameSent, this, [&](const CommandRecord &c) { sent << c; });
        connect(&fx.s(), &Session::received, this, [&](const ReplyEvent &e) { events << e; });
        fx.s().pendingCommand = 41;
        QVERIFY(fx.s().senddata(fx.s().FindSelectedClient(), QString(), readFrame(1, 3, 3, 1, 2), 100));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].name, QStringLiteral("读温度 通道3"));
        QCOMPARE(sent[0].endpoint, endpointOf(*polled));
        const QByteArray r = withCrc("01 03 04 09 D0 00 05");
        other->write(r);
        QTRY_COMPARE(events.size(), 1);
        polled->write(r);
        QTRY_COMPARE(events.size(), 2);
        QTest::qWait(150); // the wait is over; this reply is late
        polled->write(r);
        QTRY_COMPARE(events.size(), 3);
        polled->write(r); // and this one answers nothing
        QTRY_COMPARE(events.size(), 4);
        using V = ReplyEvent::Verdict;
        QCOMPARE(events[0].verdict, V::OtherModule);
        QVERIFY(!events[0].dispatched);
        QCOMPARE(events[1].verdict, V::Answer);
        QVERIFY(events[1].dispatched);
        QCOMPARE(events[1].command->id, sent[0].id);
        QVERIFY(events[1].latencyMs >= 0 && events[1].latencyMs < 100);
        // The command was answered in its wait, so nothing is late: the others answer nothing, but
        // come from the module the last command went to and are still handled, as ever.
        QCOMPARE(events[2].verdict, V::Unrequested);
        QVERIFY(events[2].dispatched);
        QCOMPARE(events[3].verdict, V::Unrequested);
    }

    void lateReplyAnswersTheLastCommand()
    {
        Fixture fx;
        auto m = dial(fx.listen());
        QTRY_COMPARE(fx.f().List1->count(), 1);
        QList<ReplyEvent> events;
        connect(&fx.s(), &Session::received, this, [&](const ReplyEvent &e) { events << e; });
        fx.s().pendingCommand = 41;
        QVERIFY(fx.s().senddata(0, QString(), readFrame(1, 3, 1, 1, 2), 50));
        QTest::qWait(120);
        m->write(withCrc("01 03 04 09 D0 00 05"));
        QTRY_COMPARE(events.size(), 1);
        QCOMPARE(events[0].verdict, ReplyEvent::Verdict::Late);
        QVERIFY(events[0].latencyMs >= 100);
    }

    // A module that floods the tool unasked is shown bounded and mostly only counted.
    void unrequestedFloodIsBounded()
    {
        Fixture fx;
        auto m = dial(fx.listen());
        QTRY_COMPARE(fx.f().List1->count(), 1);
        qint64 overCap = 0;
        connect(&fx.s(), &Session::received, this, [&](const ReplyEvent &e) {
            if (e.kind == ReplyEvent::Kind::OverCap)
                overCap += e.byteCount;
        });
        const QByteArray chunk(64 * 1024, char(0x5A));
        for (int i = 0; i < 8; ++i)
            m->write(chunk);
        QTRY_VERIFY_WITH_TIMEOUT(overCap >= 6 * 64 * 1024, 5000);
        QTest::qWait(150);
        const QString shown = fx.f().txtState->toPlainText();
        QVERIFY2(shown.size() < 3 * 4096 + 100, qPrintable(QString::number(shown.size())));
        QVERIFY(shown.contains(QStringLiteral("字节")));
    }

    // A stop closes every module at once; nothing of them stays behind in the session.
    void stopLeavesNothingBehind()
    {
        Fixture fx;
        fx.f().Text2->setText(QStringLiteral("0"));
        fx.f().Combo1->clear();
        fx.f().Combo1->addItem(QStringLiteral("127.0.0.1"));
        for (int round = 0; round < 3; ++round) {
            fx.f().CmdListen->click();
            const quint16 port = fx.s().server().serverPort();
            std::vector<std::unique_ptr<QTcpSocket>> modules;
            for (int i = 0; i < 3; ++i)
                modules.push_back(dial(port));
            QTRY_COMPARE(fx.f().List1->count(), 3);
            for (int slot = 0; slot < 3; ++slot)
                QVERIFY(fx.s().senddata(slot, QString(), readFrame(1, 3, 1, 1, 2)));
            QCOMPARE(fx.s().connectionsKept(), qsizetype(3));
            fx.f().cmdStopSock->click();
            QTRY_COMPARE(fx.s().connectionsKept(), qsizetype(0));
        }
    }

    // txtState keeps its last 1,000 lines.
    void stateKeepsItsLastLines()
    {
        Fixture fx;
        for (int i = 0; i < 1500; ++i)
            fx.s().appendState(QStringLiteral("line %1\r\n").arg(i));
        QCOMPARE(fx.f().txtState->document()->blockCount(), 1000);
        QVERIFY(fx.f().txtState->toPlainText().endsWith(QStringLiteral("line 1499\n")));
    }

    void textMode()
    {
        Fixture fx;
        auto m = dial(fx.listen());
        QTRY_COMPARE(fx.f().List1->count(), 1);
        int handled = 0;
        fx.s().registerHandler(41, [&](const QByteArray &) {
            ++handled;
            return true;
        });
        fx.s().pendingCommand = 41;
        fx.f().Check1->setChecked(false);
        fx.f().txtCommand->setText(QStringLiteral("kept"));
        fx.s().senddata(0, QString(), QByteArray::fromHex("010300000001840A"));
        QCOMPARE(fx.f().txtCommand->text(), QStringLiteral("kept"));
        QTest::qWait(50);
        QCOMPARE(m->bytesAvailable(), qint64(0));
        m->write("hello");
        QTRY_COMPARE(fx.f().txtRecIP->text(), endpointOf(*m) + QStringLiteral("->hello\r\n"));
        QCOMPARE(handled, 0);
        QVERIFY(fx.dialogs.messages.isEmpty());
    }

    void sendToAClosedConnection()
    {
        Fixture fx;
        auto m = dial(fx.listen());
        QTRY_COMPARE(fx.f().List1->count(), 1);
        m->close();
        QTRY_VERIFY(fx.f().txtRecIP->text().endsWith(QStringLiteral("->Close\r\n")));
        fx.f().Timer2->start(100000);
        fx.f().Timer7->start(100000);
        for (int attempt = 0; attempt < 2; ++attempt)
            fx.s().senddata(fx.s().FindSelectedClient(), QString(), QByteArray::fromHex("010300000001840A"));
        QCOMPARE(fx.dialogs.texts(), QStringList(2, QStringLiteral("设备已断开，请检查!")));
        QCOMPARE(fx.dialogs.messages[0].title, QStringLiteral("软件提示"));
        QVERIFY(!fx.f().Timer2->isActive());
        QVERIFY(!fx.f().Timer7->isActive());
    }

    void nothingIsSentOrReportedOnceTheWindowGoesAway()
    {
        Fixture fx;
        auto m = dial(fx.listen());
        QTRY_COMPARE(fx.f().List1->count(), 1);
        const int slot = fx.s().FindSelectedClient();
        fx.window->close(); // a command still in its steps finds its sockets closed on purpose
        fx.s().senddata(slot, QString(), QByteArray::fromHex("010300000001840A"));
        QVERIFY(fx.dialogs.messages.isEmpty());
    }

    void selectionChecks()
    {
        Fixture fx;
        QVERIFY(!fx.s().RequireSelectedClient());
        QCOMPARE(fx.dialogs.texts(),
                 QStringList{QStringLiteral("无客户端接入，请检查服务器端是否启动及客户端是否上电！")});
        QCOMPARE(fx.dialogs.messages[0].title, QStringLiteral("软件提示"));
        // An entry that belongs to no socket any more.
        fx.f().List1->addItem(QStringLiteral("127.0.0.1:1"));
        fx.f().List1->setCurrentRow(0);
        QVERIFY(fx.s().RequireSelectedClient());
        QCOMPARE(fx.s().FindSelectedClient(), -1);
        QCOMPARE(fx.f().txtState->toPlainText(), QStringLiteral("no select client\n"));
    }

    void appendStatusLineColoursItsLine()
    {
        Fixture fx;
        StatusWindow &sn = fx.s().sn();
        sn.replaceText(QStringLiteral("0123456789"));
        sn.setAllBold(true);
        fx.s().AppendStatusLine(QStringLiteral("ab"), kRed);
        QCOMPARE(sn.text(), QStringLiteral("0123456789ab\r\n"));
        QCOMPARE(sn.length(), 14);
        for (int p = 0; p < 10; ++p) {
            QCOMPARE(sn.colorAt(p), kBlack);
            QVERIFY(sn.boldAt(p));
        }
        for (int p = 10; p < 12; ++p) {
            QCOMPARE(sn.colorAt(p), kRed);
            QVERIFY(!sn.boldAt(p));
        }
        fx.s().AppendStatusLine(QStringLiteral("cd"), kBlue);
        QCOMPARE(sn.colorAt(14), kBlue);
        QCOMPARE(sn.colorAt(15), kBlue);
        QCOMPARE(sn.colorAt(11), kRed);
    }

    // A command sent with sendAndWait is waited for until its own reply has been handled, its wait
    // ends, its module goes away or the window closes. The long waits would hang the test if
    // anything but the event named ended them.
    void sendAndWait_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<QStringList>("messages");
        using E = Session::Exchange;
        const QStringList none;
        QTest::newRow("answers") << "answers" << 600000 << int(E::Answered) << true << none;
        QTest::newRow("answers in two pieces")
            << "answers in two pieces" << 600000 << int(E::Answered) << true << none;
        QTest::newRow("silent") << "silent" << 100 << int(E::NoAnswer) << false << none;
        QTest::newRow("another module answers")
            << "another module answers" << 150 << int(E::NoAnswer) << false << none;
        QTest::newRow("closes") << "closes" << 600000 << int(E::NoAnswer) << false << none;
        QTest::newRow("window closes") << "window closes" << 600000 << int(E::NoAnswer) << false << none;
        QTest::newRow("closed before") << "closed before" << 100 << int(E::SendFailed) << false
                                       << QStringList{QStringLiteral("设备已断开，请检查!")};
        QTest::newRow("text mode") << "text mode" << 100 << int(E::TextMode) << false << none;
    }
    void sendAndWait()
    {
        QFETCH(QString, module);
        QFETCH(int, waitMs);
        Fixture fx;
        const quint16 port = fx.listen();
        auto m = dial(port);
        auto other = dial(port);
        QTRY_COMPARE(fx.f().List1->count(), 2);
        fx.f().List1->setCurrentRow(0);
        const QByteArray reply = withCrc("01 03 04 09 D0 00 05");
        QByteArray got;
        int handled = 0;
        bool waitingInHandler = false;
        fx.s().registerHandler(41, [&](const QByteArray &) {
            ++handled;
            waitingInHandler = fx.s().isWaiting();
            return true;
        });
        connect(m.get(), &QTcpSocket::readyRead, this, [&] {
            got += m->readAll();
            if (module == "answers") {
                m->write(reply);
            } else if (module == "answers in two pieces") {
                m->write(reply.left(3));
                m->flush();
                QTimer::singleShot(20, m.get(), [&] { m->write(reply.mid(3)); });
            } else if (module == "another module answers") {
                other->write(reply);
            } else if (module == "closes") {
                m->disconnectFromHost();
            } else if (module == "window closes") {
                fx.window->close();
            }
        });
        if (module == "closed before") {
            m->close();
            QTRY_VERIFY(fx.f().txtRecIP->text().endsWith(QStringLiteral("->Close\r\n")));
        }
        if (module == "text mode")
            fx.f().Check1->setChecked(false);
        QSignalSpy timeouts(&fx.s(), &Session::commandTimedOut);
        fx.s().pendingCommand = 41;
        const Session::Exchange outcome = fx.s().sendAndWait(0, readFrame(1, 3, 1, 1, 2), waitMs);
        QTEST(int(outcome), "outcome");
        QTEST(handled > 0, "handled");
        QVERIFY(handled <= 1);
        QVERIFY(!fx.s().isWaiting());
        QTEST(fx.dialogs.texts(), "messages");
        if (outcome == Session::Exchange::Answered) {
            QVERIFY(waitingInHandler);
            QCOMPARE(timeouts.count(), 0); // it ended on the reply, not on the wait
            QCOMPARE(got, readFrame(1, 3, 1, 1, 2));
        }
        if (module == "text mode") {
            QTest::qWait(30);
            QVERIFY(got.isEmpty());
        }
    }

    void burstOfModulesIsAllAccepted()
    {
        Fixture fx;
        const quint16 port = fx.listen();
        std::vector<std::unique_ptr<QTcpSocket>> modules;
        for (int i = 0; i < 300; ++i) {
            modules.push_back(std::make_unique<QTcpSocket>());
            modules.back()->connectToHost(QHostAddress::LocalHost, port);
        }
        QTRY_COMPARE_WITH_TIMEOUT(fx.f().List1->count(), 300, 10000);
        QCOMPARE(fx.s().server().clientSlotCount(), 300);
    }

    // Connections that close leave no socket behind them in the slots, and the next ones take
    // the same slots: a churn of connections does not grow the server.
    void closedConnectionsLeaveNothing()
    {
        Fixture fx;
        const quint16 port = fx.listen();
        constexpr int kModules = 100;
        for (int round = 0; round < 3; ++round) {
            std::vector<std::unique_ptr<QTcpSocket>> modules;
            for (int i = 0; i < kModules; ++i) {
                modules.push_back(std::make_unique<QTcpSocket>());
                modules.back()->connectToHost(QHostAddress::LocalHost, port);
            }
            QTRY_COMPARE_WITH_TIMEOUT(fx.f().List1->count(), kModules, 10000);
            QCOMPARE(fx.s().server().openCount(), kModules);
            for (auto &m : modules)
                m->disconnectFromHost();
            QTRY_COMPARE_WITH_TIMEOUT(fx.f().List1->count(), 0, 10000);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(fx.s().server().openCount(), 0);
            QCOMPARE(notifiers(fx), qsizetype(1)); // the listening socket's
            QCOMPARE(fx.s().server().clientSlotCount(), kModules);
            for (int slot = 0; slot < kModules; ++slot)
                QVERIFY(!fx.s().server().isOpen(slot));
        }
        // A stop leaves none either.
        auto module = dial(port);
        QTRY_COMPARE(fx.f().List1->count(), 1);
        fx.s().server().closeAllClients();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(fx.s().server().openCount(), 0);
        QCOMPARE(notifiers(fx), qsizetype(1));
    }

    // A quiet command's wait ends on time however many are in flight and whatever a handler does:
    // while the end of one wait runs events for long, another one's end still comes when due.
    void quietWaitsEndOnTime()
    {
        Fixture fx;
        const quint16 port = fx.listen();
        auto a = dial(port), b = dial(port);
        QTRY_COMPARE(fx.f().List1->count(), 2);
        const QByteArray frame = QByteArray::fromHex("0025020000010F30"); // the modules stay silent
        QElapsedTimer clock;
        qint64 aEnded = -1, bEnded = -1;
        bool bDuringA = false;
        clock.start();
        QVERIFY(fx.s().sendQuiet(0, frame, 100, [&](const ReplyEvent *r) {
            QVERIFY(!r);
            aEnded = clock.elapsed();
            QEventLoop held; // a handler that runs events for long
            QTimer::singleShot(1000, &held, &QEventLoop::quit);
            held.exec();
        }));
        QVERIFY(fx.s().sendQuiet(1, frame, 300, [&](const ReplyEvent *r) {
            QVERIFY(!r);
            bEnded = clock.elapsed();
            bDuringA = aEnded >= 0 && bEnded < aEnded + 1000;
        }));
        QTRY_VERIFY_WITH_TIMEOUT(bEnded >= 0 && clock.elapsed() > 1200, 5000);
        QVERIFY2(aEnded >= 100 && aEnded < 400, qPrintable(QString::number(aEnded)));
        QVERIFY2(bEnded >= 300 && bEnded < 800, qPrintable(QString::number(bEnded)));
        QVERIFY(bDuringA);
    }

    // What the line does not take at once waits and goes out in order once the module reads;
    // a module that goes away with bytes still waiting is closed once, without an error.
    void bytesTheLineCannotTakeWaitInOrder()
    {
        ModuleServer server;
        QVERIFY(server.listen(QStringLiteral("127.0.0.1"), 0));
        QSignalSpy closed(&server, &ModuleServer::closed);
        QSignalSpy errors(&server, &ModuleServer::errorOccurred);
        auto module = dial(server.serverPort());
        QTRY_VERIFY(server.isOpen(0));
        module->setReadBufferSize(4096); // the module reads only when asked
        QByteArray sent;
        for (int i = 0; i < 64; ++i) {
            QByteArray piece(64 * 1024, char('A' + i % 26));
            QCOMPARE(server.send(0, piece), piece.size());
            sent += piece;
        }
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (got.size() < sent.size() && t.elapsed() < 10000) {
            QTest::qWait(1);
            got += module->readAll();
        }
        QCOMPARE(got.size(), sent.size());
        QVERIFY(got == sent);
        QCOMPARE(closed.size(), 0);

        for (int i = 0; i < 64; ++i)
            server.send(0, QByteArray(64 * 1024, 'z'));
        module->abort();
        QTRY_COMPARE(closed.size(), 1);
        QVERIFY(!server.isOpen(0));
        QCOMPARE(server.openCount(), 0);
        QCOMPARE(server.send(0, "x"), qint64(-1));
        QTest::qWait(50);
        QCOMPARE(closed.size(), 1);
        QCOMPARE(errors.size(), 0);
    }

    void acceptsAgainOnceDescriptorsAreFree()
    {
        Fixture fx;
        const quint16 port = fx.listen();
        fx.s().server().setAcceptRetryInterval(50);
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &old), 0);
        rlimit low = old;
        low.rlim_cur = std::min<rlim_t>(old.rlim_cur, 4096);
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &low), 0);
        const auto restore = qScopeGuard([&] { setrlimit(RLIMIT_NOFILE, &old); });
        // Use up every descriptor but one, which the module's own socket takes.
        std::vector<int> hogs;
        for (;;) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                break;
            hogs.push_back(fd);
            if (hogs.size() > 200000)
                QFAIL("descriptor limit too high to exhaust");
        }
        ::close(hogs.back());
        hogs.pop_back();
        QTcpSocket module;
        module.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(module.waitForConnected(2000)); // the kernel completes it; the server cannot accept
        QTest::qWait(300);
        QCOMPARE(fx.f().List1->count(), 0);
        QVERIFY(fx.s().server().isListening());
        // Said once, though the server tried again every 50 ms.
        QCOMPARE(fx.f().txtState->toPlainText(), QStringLiteral("连接数已达上限，暂停接受新连接\n"));
        for (int i = 0; i < 16 && !hogs.empty(); ++i) {
            ::close(hogs.back());
            hogs.pop_back();
        }
        QTRY_COMPARE_WITH_TIMEOUT(fx.f().List1->count(), 1, 1000);
        for (int fd : hogs)
            ::close(fd);
        QCOMPARE(fx.f().txtState->toPlainText(),
                 QStringLiteral("连接数已达上限，暂停接受新连接\n已恢复接受新连接\n%1->Connected\n")
                     .arg(endpointOf(module)));
        QVERIFY(module.state() == QAbstractSocket::ConnectedState);
    }
};

QTEST_MAIN(tst_Connections)
#include "tst_connections.moc"
