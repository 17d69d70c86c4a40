// One module connection's poller against the real module server, without a broker.

#include "bridge/modulepoller.h"
#include "net/moduleserver.h"
#include "protocol/addressframes.h"
#include "protocol/codec.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

using namespace kx;

namespace {

class CountingSink : public PollerSink {
public:
    ModulePlan addressKnown(ModulePoller &, int) override { return {}; }
    void channelRead(ModulePoller &, const ChannelRead &) override {}
    void silent(ModulePoller &) override { ++silentCount; }
    void tooQuiet(ModulePoller &, bool everAnswered) override
    {
        quiet.append(everAnswered);
        framesWhenQuiet = frames;
    }
    void frameSent(ModulePoller &, const QByteArray &) override { ++frames; }
    void replyFailed(ModulePoller &, ChannelRead::Outcome, const QByteArray &) override {}
    int frames = 0;
    int silentCount = 0;
    QList<bool> quiet;
    int framesWhenQuiet = -1;
};

} // namespace

class tst_ModulePoller : public QObject {
    Q_OBJECT
private slots:
    // A poller whose connection has closed may still be waiting for its deletion when the next
    // module is accepted into the same slot; whatever it still does, nothing of it reaches that
    // module.
    void writesOnlyToItsOwnConnection()
    {
        ModuleServer server;
        QString error;
        QVERIFY2(server.listen(QStringLiteral("127.0.0.1"), 0, &error), qPrintable(error));
        QSignalSpy connected(&server, &ModuleServer::connected);
        QSignalSpy closed(&server, &ModuleServer::closed);

        QTcpSocket first;
        first.connectToHost(QHostAddress::LocalHost, server.serverPort());
        QTRY_COMPARE(connected.size(), 1);
        const int slot = connected[0][0].toInt();
        CountingSink sink;
        ModulePoller poller(server, slot, server.connectionId(slot), connected[0][1].toString(), 0x7F000001,
                            {600000, 600000, 2}, sink);
        poller.start();
        QTRY_COMPARE(first.bytesAvailable(), qint64(readAddressFrame().size()));
        QCOMPARE(first.readAll(), readAddressFrame());
        QCOMPARE(sink.frames, 1);

        first.disconnectFromHost();
        QTRY_COMPARE(closed.size(), 1);
        QTcpSocket second;
        second.connectToHost(QHostAddress::LocalHost, server.serverPort());
        QTRY_COMPARE(connected.size(), 2);
        QCOMPARE(connected[1][0].toInt(), slot);

        poller.start(); // as its timer would begin the next round
        QCOMPARE(sink.frames, 1);
        QVERIFY(server.send(slot, "mark") == 4);
        QTRY_VERIFY(second.bytesAvailable() >= 4);
        QCOMPARE(second.readAll(), QByteArray("mark"));
    }

    // A peer that never sends a whole reply is given up after offlineAfter rounds; one that
    // answered and then fell silent, after closeSilentAfter. The poller asks nothing more then.
    void givesUpQuietConnections_data()
    {
        QTest::addColumn<bool>("answersOnce");
        QTest::newRow("never answers") << false;
        QTest::newRow("answers once, then nothing") << true;
    }
    void givesUpQuietConnections()
    {
        QFETCH(bool, answersOnce);
        ModuleServer server;
        QString error;
        QVERIFY2(server.listen(QStringLiteral("127.0.0.1"), 0, &error), qPrintable(error));
        QSignalSpy connected(&server, &ModuleServer::connected);
        QTcpSocket peer;
        peer.connectToHost(QHostAddress::LocalHost, server.serverPort());
        QTRY_COMPARE(connected.size(), 1);
        const int slot = connected[0][0].toInt();
        CountingSink sink;
        ModulePoller poller(server, slot, server.connectionId(slot), connected[0][1].toString(), 0x7F000001,
                            {50, 20, 2, 400}, sink);
        connect(&server, &ModuleServer::dataArrived, &poller,
                [&](int, const QByteArray &bytes) { poller.dataArrived(bytes); });
        poller.start();
        if (answersOnce) {
            QTRY_COMPARE(peer.bytesAvailable(), qint64(readAddressFrame().size()));
            QByteArray reply = QByteArray::fromHex("07 25 02 07 00 00 00");
            QVERIFY(AppendCrc(reply, 4));
            peer.write(reply);
        }
        QTRY_COMPARE_WITH_TIMEOUT(sink.quiet.size(), 1, 5000);
        QCOMPARE(sink.quiet.constFirst(), answersOnce);
        QCOMPARE(sink.silentCount, answersOnce ? 1 : 0);
        if (!answersOnce)
            QCOMPARE(sink.frames, 2); // one address frame per round
        QTest::qWait(300);
        QCOMPARE(sink.frames, sink.framesWhenQuiet);
        QCOMPARE(sink.quiet.size(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_ModulePoller)
#include "tst_modulepoller.moc"
