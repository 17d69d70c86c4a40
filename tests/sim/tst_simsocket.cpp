#include "sim/modulesimulator.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>

using namespace kx::sim;

namespace {

// fromHex() skips characters that are not hex digits. That allows the spaced notation used here,
// but a mistyped digit changes the bytes without any error.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Reads of channel 1, one position each, and their replies (address 1, default readings
// 25 + 2c + p/100).
const char *const readPos1 = "01 03 01 01 00 01 D4 36";
// The value is 0A 8D = 2701 hundredths, or 27.01: 25 + 2 * 1 + 1/100 for channel 1, position 1.
// Each position has a different value, so a reply shows which read it belongs to.
const char *const replyPos1 = "01 03 02 0A 8D 7E 81";
const char *const readPos2 = "01 03 01 02 00 01 24 36";
const char *const replyPos2 = "01 03 02 0A 8E 3E 80";
const char *const readPos4 = "01 03 01 04 00 01 C4 37";
const char *const replyPos4 = "01 03 02 0A 90 BE 88";
const char *const readPos5 = "01 03 01 05 00 01 95 F7";
const char *const replyPos5 = "01 03 02 0A 91 7F 48";

// The 20 ms between dials leaves room for several attempts within the 5 s that waitFor() allows.
SimConfig quickConfig()
{
    SimConfig c;
    c.retryIntervalMs = 20;
    return c;
}

// Runs the event loop (the simulator lives on this thread) until done() holds or 5 s pass.
template <typename Done> bool waitFor(Done done)
{
    QDeadlineTimer deadline(5000);
    // done() is tested before the deadline, so a condition that comes true during the last wait
    // still counts as met.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(2);
    }
    return true;
}

// The tool's side: a server on 127.0.0.1 and the module connection it accepts.
struct Server {
    QTcpServer server;
    // The server owns the sockets it hands out. The QPointer turns null if the socket is deleted,
    // which receive() checks for.
    QPointer<QTcpSocket> module;

    bool listen(quint16 port = 0) { return server.listen(QHostAddress::LocalHost, port); }
    // Each successful call replaces module with the next connection. A test that still needs the
    // earlier socket must keep its own pointer to it.
    bool accept()
    {
        if (!waitFor([this] { return server.hasPendingConnections(); }))
            return false;
        module = server.nextPendingConnection();
        return module != nullptr;
    }
    void send(const QByteArray &bytes)
    {
        module->write(bytes);
        // Pushes the bytes to the socket now instead of at the next turn of the event loop, so
        // successive sends are not simply gathered in Qt's write buffer.
        module->flush();
    }
    // Reads until n bytes have come (or the wait gives up) and returns them.
    QByteArray receive(qsizetype n)
    {
        waitFor([this, n] { return !module || module->bytesAvailable() >= n; });
        // After a timeout this returns fewer than n bytes, and the caller's comparison fails.
        // Bytes beyond n stay buffered for the next call, so a surplus reply shows up there.
        return module ? module->read(n) : QByteArray();
    }
};

} // namespace

// Every test builds its own Server and simulators, so no connection, address or frame count
// carries over from one test to the next.
class tst_SimSocket : public QObject {
    Q_OBJECT
private slots:
    // Each row lists the writes as the tool sends them and all the reply bytes they should cause,
    // joined together.
    void framing_data()
    {
        QTest::addColumn<QList<QByteArray>>("writes");
        QTest::addColumn<QByteArray>("replies");
        const QByteArray read1 = hex(readPos1);
        const QByteArray read2 = hex(readPos2);
        const QByteArray write = hex("01 22 0C 01 03 28 FF 4B 3A 51 00 00 C2 49 15");
        const QByteArray search = hex("01 06 0C 01 01 01 1B 0A 00");
        QTest::newRow("one frame") << QList<QByteArray>{read1} << hex(replyPos1);
        QTest::newRow("split over two writes")
            << QList<QByteArray>{read1.left(3), read1.mid(3)} << hex(replyPos1);
        // The first 8 of the 15 bytes are as long as a whole read frame, so length alone must not
        // make the simulator take them for one.
        QTest::newRow("write frame split after 8 bytes")
            << QList<QByteArray>{write.left(8), write.mid(8)} << hex("01 22 0C 28 03 8D BA");
        QTest::newRow("search split before its 00")
            << QList<QByteArray>{search.left(8), search.mid(8)} << hex("01 06 01 28 E0 57");
        QTest::newRow("two frames in one write")
            << QList<QByteArray>{read1 + read2} << hex(replyPos1) + hex(replyPos2);
        QTest::newRow("one and a half, then the rest")
            << QList<QByteArray>{read1 + read2.left(5), read2.mid(5)} << hex(replyPos1) + hex(replyPos2);
        QTest::newRow("junk in front") << QList<QByteArray>{hex("FF 00 01") + read1} << hex(replyPos1);
        // 22 0C stands where a write frame has it, but junk and read make only 3 + 8 = 11 bytes. A
        // simulator that waited for the 15 of a write frame would never answer the read.
        QTest::newRow("junk that announces a write frame")
            << QList<QByteArray>{hex("00 22 0C") + read1} << hex(replyPos1);
        QTest::newRow("such junk, then a frame in the next write")
            << QList<QByteArray>{hex("00 22 0C"), read1} << hex(replyPos1);
        // Only the last CRC byte is off, 37 for 36. The bad frame gets no reply and must not
        // swallow the good one behind it.
        QTest::newRow("bad crc, then a good frame")
            << QList<QByteArray>{hex("01 03 01 01 00 01 D4 37") + read2} << hex(replyPos2);
        QTest::newRow("other address, then ours")
            << QList<QByteArray>{hex("02 03 01 01 00 01 D4 05") + read1} << hex(replyPos1);
    }
    void framing()
    {
        QFETCH(QList<QByteArray>, writes);
        QFETCH(QByteArray, replies);
        Server tool;
        // Port 0 lets the system choose a free port, which serverPort() then reports to the
        // simulator.
        QVERIFY(tool.listen());
        SimConfig config = quickConfig();
        config.sensorsPerChannel = 40;
        ModuleSimulator sim(config);
        sim.connectTo("127.0.0.1", tool.server.serverPort());
        QVERIFY(tool.accept());
        for (const QByteArray &w : writes) {
            tool.send(w);
            QTest::qWait(10); // lets each write arrive on its own
        }
        QCOMPARE(tool.receive(replies.size()).toHex(' '), replies.toHex(' '));
        // Nothing else came, and nothing is left over in the simulator's buffer.
        tool.send(hex(readPos4));
        QCOMPARE(tool.receive(7).toHex(' '), hex(replyPos4).toHex(' '));
    }

    void endpointAndSignals()
    {
        Server tool;
        QVERIFY(tool.listen());
        ModuleSimulator sim(quickConfig());
        // The spies are attached before connectTo(), so no signal of the first connection is
        // missed.
        QSignalSpy connected(&sim, &ModuleSimulator::connected);
        QSignalSpy frames(&sim, &ModuleSimulator::frameReceived);
        QSignalSpy replies(&sim, &ModuleSimulator::replied);
        sim.connectTo("127.0.0.1", tool.server.serverPort());
        QVERIFY(tool.accept());
        // The server can have accepted the connection before the simulator has handled its own
        // connected event, so this has to wait.
        QTRY_COMPARE(connected.count(), 1);
        QVERIFY(sim.isConnected());
        QCOMPARE(tool.module->peerPort(), sim.localPort());
        // A frame for another address is received but not answered.
        tool.send(hex("02 03 01 01 00 01 D4 05") + hex(readPos1));
        QCOMPARE(tool.receive(7), hex(replyPos1));
        // The reply to the second frame is already here, so both frames have been handled and the
        // counts can be compared without waiting.
        QCOMPARE(frames.count(), 2);
        QCOMPARE(replies.count(), 1);
        QCOMPARE(replies.at(0).at(0).toByteArray(), hex(replyPos1));
    }

    void dialsUntilTheServerListens()
    {
        quint16 port = 0;
        {
            QTcpServer probe; // a free port that nobody listens on yet
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        ModuleSimulator sim(quickConfig());
        QSignalSpy failed(&sim, &ModuleSimulator::dialFailed);
        sim.connectTo("127.0.0.1", port);
        // Two failures show that the simulator goes on dialling by itself. The server then opens
        // on the same port and a later attempt gets through.
        QTRY_VERIFY(failed.count() >= 2);
        Server tool;
        QVERIFY(tool.listen(port));
        QVERIFY(tool.accept());
        tool.send(hex(readPos1));
        QCOMPARE(tool.receive(7), hex(replyPos1));
    }

    void redialsAfterTheServerCloses()
    {
        Server tool;
        QVERIFY(tool.listen());
        ModuleSimulator sim(quickConfig());
        QSignalSpy disconnected(&sim, &ModuleSimulator::disconnected);
        sim.connectTo("127.0.0.1", tool.server.serverPort());
        QVERIFY(tool.accept());
        // The address change sticks across connections.
        tool.send(hex("01 06 0B 00 00 05 4B ED"));
        // The reply still begins with the old address 01 and carries the new one, 05, as its
        // fourth byte.
        QCOMPARE(tool.receive(7), hex("01 06 0B 05 00 6B DA"));
        tool.module->close();
        QTRY_COMPARE(disconnected.count(), 1);
        QVERIFY(tool.accept());
        tool.send(hex("FA 25 02 00 00 01 99 FE"));
        // The question goes to the wildcard FA, and the 05 at the front and in the fourth byte
        // shows that the new address outlived the connection.
        QCOMPARE(tool.receive(7), hex("05 25 02 05 00 41 9C"));
    }

    void stopEndsTheConnection()
    {
        Server tool;
        QVERIFY(tool.listen());
        ModuleSimulator sim(quickConfig());
        sim.connectTo("127.0.0.1", tool.server.serverPort());
        QVERIFY(tool.accept());
        QTRY_VERIFY(sim.isConnected());
        sim.stop();
        // Checked without waiting: stop() has to take effect before it returns. The tool's socket
        // learns of it only through the event loop, hence the QTRY below.
        QVERIFY(!sim.isConnected());
        QTRY_COMPARE(tool.module->state(), QAbstractSocket::UnconnectedState);
        // It can be started again.
        sim.connectTo("127.0.0.1", tool.server.serverPort());
        QVERIFY(tool.accept());
    }

    void splitReplies()
    {
        Server tool;
        QVERIFY(tool.listen());
        SimConfig config = quickConfig();
        config.splitReplies = true;
        // The pause is long beside waitFor()'s 2 ms polling, so the first readAll() finds just the
        // 3 bytes of the first part. The other 4 of the 7 follow.
        config.splitPauseMs = 200;
        ModuleSimulator sim(config);
        sim.connectTo("127.0.0.1", tool.server.serverPort());
        QVERIFY(tool.accept());
        tool.send(hex(readPos1));
        QVERIFY(waitFor([&] { return tool.module->bytesAvailable() > 0; }));
        QCOMPARE(tool.module->readAll(), hex(replyPos1).left(3));
        QCOMPARE(tool.receive(4), hex(replyPos1).mid(3));
    }

    void dropEverySecondReply()
    {
        Server tool;
        QVERIFY(tool.listen());
        SimConfig config = quickConfig();
        config.dropEvery = 2;
        ModuleSimulator sim(config);
        sim.connectTo("127.0.0.1", tool.server.serverPort());
        QVERIFY(tool.accept());
        tool.send(hex(readPos1) + hex(readPos2) + hex(readPos4) + hex(readPos1));
        // Of four replies the second and fourth are dropped, which leaves those for positions 1
        // and 4: 2 * 7 = 14 bytes.
        QCOMPARE(tool.receive(14), hex(replyPos1) + hex(replyPos4));
        // The fourth reply was dropped, not late: the fifth frame's reply comes next.
        tool.send(hex(readPos5));
        QCOMPARE(tool.receive(7), hex(replyPos5));
    }

    void garbageReplies()
    {
        Server tool;
        QVERIFY(tool.listen());
        SimConfig config = quickConfig();
        config.garbage = true;
        ModuleSimulator sim(config);
        sim.connectTo("127.0.0.1", tool.server.serverPort());
        QVERIFY(tool.accept());
        const QByteArray readBack = hex("01 22 02 01 00 14 A9 BA"); // 165-byte reply
        tool.send(readBack);
        const QByteArray got = tool.receive(165);
        // The length is checked first, because a reply cut short by a timeout would also differ
        // from the true one and pass the last check.
        QCOMPARE(got.size(), 165);
        // Works out the undisturbed reply through respond() directly, with no connection.
        ModuleSimulator honest;
        QVERIFY(got != honest.respond(readBack));
    }

    void closeAfterFrames()
    {
        Server tool;
        QVERIFY(tool.listen());
        SimConfig config = quickConfig();
        config.closeAfterFrames = 2;
        ModuleSimulator sim(config);
        QSignalSpy disconnected(&sim, &ModuleSimulator::disconnected);
        sim.connectTo("127.0.0.1", tool.server.serverPort());
        QVERIFY(tool.accept());
        // accept() below points module at the new connection, so the first socket is kept here for
        // the checks on how it ended.
        const QPointer<QTcpSocket> first = tool.module;
        tool.send(hex(readPos1) + hex(readPos2) + hex(readPos4));
        QCOMPARE(tool.receive(14), hex(replyPos1) + hex(replyPos2));
        QTRY_COMPARE(disconnected.count(), 1);
        QTRY_COMPARE(first->state(), QAbstractSocket::UnconnectedState);
        // Received bytes stay readable after a disconnect, so zero here means that the third read
        // got no reply.
        QCOMPARE(first->bytesAvailable(), 0);
        // Dials again, and the count starts afresh.
        QVERIFY(tool.accept());
        tool.send(hex(readPos5));
        QCOMPARE(tool.receive(7), hex(replyPos5));
    }

    void delayedRepliesKeepTheirOrder()
    {
        Server tool;
        QVERIFY(tool.listen());
        SimConfig config = quickConfig();
        config.replyDelayMs = 30;
        ModuleSimulator sim(config);
        sim.connectTo("127.0.0.1", tool.server.serverPort());
        QVERIFY(tool.accept());
        // Both reads arrive together, so the second comes in while the first reply is still held
        // back for its 30 ms.
        tool.send(hex(readPos1) + hex(readPos2));
        QCOMPARE(tool.receive(14), hex(replyPos1) + hex(replyPos2));
    }

    void manyInstances()
    {
        Server tool;
        QVERIFY(tool.listen());
        // Declared after tool, so the simulators are destroyed before the server they are
        // connected to.
        std::vector<std::unique_ptr<ModuleSimulator>> sims;
        for (int i = 0; i < 40; ++i) {
            SimConfig config = quickConfig();
            config.address = uint8_t(i + 1);
            sims.push_back(std::make_unique<ModuleSimulator>(config));
            sims.back()->connectTo("127.0.0.1", tool.server.serverPort());
        }
        std::vector<QTcpSocket *> modules;
        waitFor([&] {
            // Several connections may be pending at one poll. The loop takes them all and ends at
            // the null pointer returned when none is left.
            while (QTcpSocket *s = tool.server.nextPendingConnection())
                modules.push_back(s);
            return modules.size() == sims.size();
        });
        QCOMPARE(modules.size(), sims.size());
        // Each connection answers the wildcard read-address with its own address; every
        // address comes back once.
        for (QTcpSocket *s : modules)
            s->write(hex("FA 25 02 00 00 01 99 FE"));
        QSet<int> addresses;
        for (QTcpSocket *s : modules) {
            // Lends the socket to receive(), which reads from module. Replies on the other sockets
            // wait in their own buffers meanwhile.
            tool.module = s;
            const QByteArray reply = tool.receive(7);
            QCOMPARE(reply.size(), 7);
            QCOMPARE(reply.at(0), reply.at(3));
            addresses.insert(uint8_t(reply.at(3)));
        }
        // The set drops duplicates, so 40 entries mean that 40 different addresses came back.
        QCOMPARE(addresses.size(), 40);
    }
};

// Runs the tests under a QCoreApplication, which gives the sockets their event loop without
// needing a display.
QTEST_GUILESS_MAIN(tst_SimSocket)
#include "tst_simsocket.moc"
