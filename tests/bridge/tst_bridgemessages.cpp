// The bridge's messages as a dashboard takes them, against a real broker: every message meets the
// published schema, a failed read says why, the latest read of each channel is retained, and
// Home Assistant discovery (when on) describes every module and channel.

#include "bridge/bridge.h"
#include "bridge/hadiscovery.h"
#include "bridge/mqttpublisher.h"
#include "mqttfixture.h"
#include "schemacheck.h"
#include "sim/modulesimulator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

using namespace kx;
using kx::test::Broker;
using kx::test::Subscriber;

namespace {

// The simulator and the bridge's plan both take these sizes, so a whole reply has the length the
// bridge expects. Channel kChannels is also the one that answers whole: another value needs the
// spoiling switch, the table of expected errors and the literal channel 4s changed with it.
constexpr int kChannels = 4;
constexpr int kSensors = 8;
// Built from the prefix in configFor, the peer's address and the module address 3 set in
// SpoilingModule. Change one of them and this must follow. It holds only while no names file gives
// the module a name.
const QByteArray kModuleTopic = "site/kx/127.0.0.1-3";

// Bytes that are not a JSON object give an empty object, so a malformed payload shows up as a
// failed comparison on its fields.
QJsonObject json(const QByteArray &payload)
{
    return QJsonDocument::fromJson(payload).object();
}

// A module on a socket of the test's own: the simulator makes its replies, and the test spoils
// them by channel: channel 1's CRC is wrong, channel 2 sends half its reply, channel 3 none,
// channel 4 answers whole (a sensor missing at 3, one not recognised at 5).
class SpoilingModule : public QObject {
public:
    // The lambda is called on the spot, because the simulator needs its finished configuration in
    // the initialiser list. Only its respond() is used: the simulator never opens a connection
    // here, which leaves every byte sent in the test's hands.
    SpoilingModule()
        : m_brain([] {
            sim::SimConfig c;
            c.address = 3;
            c.channels = kChannels;
            c.sensorsPerChannel = kSensors;
            // Pairs of channel and position, both counted from 1: {4, 3} comes out as a null at
            // index 2 of channel 4's readings.
            c.notConnected = {{4, 3}};
            c.notRecognised = {{4, 5}};
            return c;
        }())
    {
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] {
            // TCP keeps no message borders, so a request may arrive in pieces or several at once.
            // Bytes collect in m_in and are cut into frames of 8: after 11 bytes one frame is
            // answered and 3 wait for the next readyRead.
            m_in += m_socket.readAll();
            while (m_in.size() >= 8) {
                const QByteArray frame = m_in.left(8);
                m_in.remove(0, 8);
                QByteArray reply = m_brain.respond(frame);
                // Only requests with 0x03 in the second byte are spoiled, with the third byte
                // taken as the channel. Any other request gets the simulator's reply unchanged.
                if (uint8_t(frame[1]) == 0x03) {
                    switch (frame[2]) {
                    case 1:
                        // XOR with a value other than zero changes the byte whatever it was, so
                        // the CRC can't come out right by chance.
                        reply[reply.size() - 1] = char(reply.back() ^ 0x5A);
                        break;
                    case 2:
                        // The bytes that do go out are unaltered, so the bridge has to tell a
                        // short reply from a corrupt one: "incomplete" here, "crc" for channel 1.
                        reply.truncate(reply.size() / 2);
                        break;
                    case 3:
                        reply.clear();
                        break;
                    default:
                        break;
                    }
                }
                // Empty for channel 3, whose silence the bridge must report as a timeout, and also
                // when the simulator itself has no answer to a frame.
                if (!reply.isEmpty())
                    m_socket.write(reply);
            }
        });
    }
    // The module is the TCP client and the bridge listens. The call returns before the connection
    // stands; the event loop run by the QTRY macros completes it.
    void dial(quint16 port) { m_socket.connectToHost(QStringLiteral("127.0.0.1"), port); }

private:
    sim::ModuleSimulator m_brain;
    QTcpSocket m_socket;
    QByteArray m_in;
};

// Settings shared by the tests, which then change only what they are about. Discovery is left at
// its default here, and discoveryOffByDefault depends on that.
BridgeConfig configFor(const Broker &broker)
{
    BridgeConfig c;
    c.listenAddress = QStringLiteral("127.0.0.1");
    // Port 0 lets the system pick a free one, so the tests must ask bridge.listenPort() after
    // start() to know where to dial.
    c.listenPort = 0;
    c.brokerHost = QStringLiteral("127.0.0.1");
    c.brokerPort = broker.port();
    c.clientId = QStringLiteral("kx90n-bridge-messages");
    c.prefix = QStringLiteral("site/kx");
    // Channel 3 can fail only by running out the reply timeout, so 200 ms keeps that wait short
    // beside the 1500 ms between rounds.
    c.pollIntervalMs = 1500;
    c.replyTimeoutMs = 200;
    // 100 rounds of 1.5 s are 150 s, far beyond the 15 s the tests wait for messages, so the
    // spoiled reads don't get the module dropped halfway.
    c.offlineAfter = 100;
    c.statsIntervalMs = 500;
    c.plan = {kChannels, kSensors};
    return c;
}

QByteArray channelTopic(int c)
{
    return kModuleTopic + '/' + QByteArray::number(c);
}

// The spy has to exist before stop(), or a finished() emitted inside that call would go unseen.
// wait() reports only a signal that arrives while it waits, so the spy's list is checked as well.
bool stopped(Bridge &bridge)
{
    QSignalSpy finished(&bridge, &Bridge::finished);
    bridge.stop(5000);
    return finished.wait(10000) || !finished.isEmpty();
}

} // namespace

class tst_BridgeMessages : public QObject {
    Q_OBJECT
private slots:
    void failedReadsRetainedAndDiscovered()
    {
        Broker broker;
        QVERIFY(broker.start());
        // Subscribed before the bridge starts, so it sees each message live and in full number.
        // The retained flag is therefore tested with a second subscriber further down.
        Subscriber sub(broker.port(), "#");
        QTRY_VERIFY(sub.subscribed());
        BridgeConfig config = configFor(broker);
        config.discovery = true;
        config.discoveryPrefix = QStringLiteral("ha");
        BridgeLog log([](BridgeLog::Level, const QString &) {});
        Bridge bridge(config, log);
        QString error;
        QVERIFY2(bridge.start(&error), qPrintable(error));
        SpoilingModule module;
        module.dial(bridge.listenPort());

        // Two rounds of every channel, and the stats.
        QTRY_VERIFY_WITH_TIMEOUT(
            sub.on(channelTopic(kChannels)).size() >= 2 && sub.last("site/kx/bridge/stats"), 15000);

        // Channel 4 is left out on purpose. errors.value(4) is then an empty string, which equals
        // the text of an absent "error" field, so one loop serves good and failed reads alike.
        const QHash<int, QByteArray> errors{{1, "crc"}, {2, "incomplete"}, {3, "timeout"}};
        for (int c = 1; c <= kChannels; ++c) {
            const QList<test::Received> got = sub.on(channelTopic(c));
            QVERIFY(!got.isEmpty());
            for (const test::Received &r : got) {
                const QJsonObject o = json(r.payload);
                QCOMPARE(o["channel"].toInt(), c);
                QCOMPARE(o["ok"].toBool(), !errors.contains(c));
                QCOMPARE(o["error"].toString().toUtf8(), errors.value(c));
                // A failed read still carries one entry for each position, so a dashboard can
                // index the array without looking at "ok" first.
                QCOMPARE(o["readings"].toArray().size(), kSensors);
            }
        }
        // Dereferenced without a check because the wait above has already seen two messages on
        // this topic.
        const QJsonObject whole = json(*sub.last(channelTopic(4)));
        // The keys are positions from 1, written as strings. The same two positions appear in
        // "stateCodes" with fixed English words, so a consumer need not compare the display text.
        QCOMPARE(whole["states"].toObject(), (QJsonObject{{"3", "未接"}, {"5", "未识"}}));
        QCOMPARE(whole["stateCodes"].toObject(),
                 (QJsonObject{{"3", "notConnected"}, {"5", "notRecognised"}}));
        QVERIFY(whole["readings"].toArray()[2].isNull()); // position 3, 0-based
        QVERIFY(whole["readings"].toArray()[0].isDouble());

        // Every JSON message the bridge published meets the schema.
        QList<QByteArray> messages;
        // Status topics carry the bare words online and offline, not JSON, and the discovery
        // topics under "ha/" have another format. What remains is the channel reads and the
        // statistics.
        for (const test::Received &r : sub.messages()) {
            if (r.topic.startsWith("site/kx/") && !r.topic.endsWith("/status"))
                messages << r.payload;
        }
        // One call judges the whole list. The loop below pairs verdict i with message i, so the
        // sizes are compared first.
        const QStringList verdicts = test::schemaVerdicts(messages);
        QCOMPARE(verdicts.size(), messages.size());
        for (qsizetype i = 0; i < messages.size(); ++i)
            QVERIFY2(verdicts[i] == QLatin1String("ok"),
                     qPrintable(verdicts[i] + u' ' + QString::fromUtf8(messages[i])));

        // Discovery: the module's connectivity and one temperature sensor per configured channel,
        // retained, on topics whose messages exist.
        const QString node = QStringLiteral("kx90n_127_0_0_1-3");
        QCOMPARE(discoveryNodeId(QStringLiteral("127.0.0.1-3")), node);
        // A set drops repeats, so its final size of 5, one status and four channels, shows that no
        // two entities share an id.
        QSet<QString> uniqueIds;
        const QList<test::Received> status =
            sub.on(QStringLiteral("ha/binary_sensor/%1/status/config").arg(node).toUtf8());
        // Exactly one, although at least two rounds of channel 4 have gone by: the discovery is
        // not sent again with each round.
        QCOMPARE(status.size(), 1);
        QVERIFY(!status[0].retained); // retained messages arrive as such only to a later subscriber
        const QJsonObject s = json(status[0].payload);
        QCOMPARE(s["state_topic"].toString().toUtf8(), kModuleTopic + "/status");
        QCOMPARE(s["device_class"].toString(), QStringLiteral("connectivity"));
        QCOMPARE(s["payload_on"].toString(), QStringLiteral("online"));
        uniqueIds << s["unique_id"].toString();
        for (int c = 1; c <= kChannels; ++c) {
            const auto got = sub.last(QStringLiteral("ha/sensor/%1/ch%2/config").arg(node).arg(c).toUtf8());
            QVERIFY2(got, qPrintable(QString::number(c)));
            const QJsonObject o = json(*got);
            QCOMPARE(o["state_topic"].toString().toUtf8(), channelTopic(c));
            QCOMPARE(o["json_attributes_topic"].toString().toUtf8(), channelTopic(c));
            QCOMPARE(o["device_class"].toString(), QStringLiteral("temperature"));
            QCOMPARE(o["unit_of_measurement"].toString(), QStringLiteral("°C"));
            QVERIFY(o["value_template"].toString().contains(QLatin1String("value_json.readings")));
            QCOMPARE(o["device"]["identifiers"].toArray(), QJsonArray{node});
            QCOMPARE(o["device"]["name"].toString(), QStringLiteral("127.0.0.1-3"));
            // With "all", Home Assistant shows the sensor as available only while both topics
            // listed below report online: the bridge's own and the module's.
            QCOMPARE(o["availability_mode"].toString(), QStringLiteral("all"));
            QStringList available;
            for (const QJsonValue &a : o["availability"].toArray())
                available << a["topic"].toString();
            QCOMPARE(available,
                     (QStringList{"site/kx/bridge/status", QString::fromUtf8(kModuleTopic + "/status")}));
            uniqueIds << o["unique_id"].toString();
        }
        QCOMPARE(uniqueIds.size(), 1 + kChannels);
        // Nothing may be announced beyond the configured channels, so ch5 must have no entry.
        QVERIFY(!sub.last(QStringLiteral("ha/sensor/%1/ch%2/config").arg(node).arg(kChannels + 1).toUtf8()));

        // A dashboard that connects now gets each channel's latest read and the discovery at once.
        Subscriber late(broker.port(), "#");
        QTRY_VERIFY(late.subscribed());
        QTRY_VERIFY(late.on(channelTopic(kChannels)).size() >= 1);
        for (int c = 1; c <= kChannels; ++c) {
            // The first message on each topic must be the broker's stored copy. A live read
            // arriving first would have the retained flag unset and fail here.
            const QList<test::Received> first = late.on(channelTopic(c));
            QVERIFY2(!first.isEmpty() && first[0].retained, qPrintable(QString::number(c)));
            QCOMPARE(json(first[0].payload)["channel"].toInt(), c);
        }
        // Waited for separately, because the channel messages arriving says nothing about whether
        // the discovery topics have come yet.
        QTRY_VERIFY(late.last(QStringLiteral("ha/sensor/%1/ch1/config").arg(node).toUtf8()));
        QVERIFY(late.on(QStringLiteral("ha/sensor/%1/ch1/config").arg(node).toUtf8())[0].retained);
        QVERIFY(stopped(bridge));
    }

    // Discovery is off unless asked for: a bridge with the defaults publishes nothing under the
    // discovery prefix.
    void discoveryOffByDefault()
    {
        QVERIFY(!BridgeConfig{}.discovery);
        // The prefix has a default even while discovery is off. namesFromTheNamesFile turns
        // discovery on without setting one and looks under this name.
        QCOMPARE(BridgeConfig{}.discoveryPrefix, QStringLiteral("homeassistant"));
        Broker broker;
        QVERIFY(broker.start());
        Subscriber sub(broker.port(), "#");
        QTRY_VERIFY(sub.subscribed());
        BridgeLog log([](BridgeLog::Level, const QString &) {});
        Bridge bridge(configFor(broker), log);
        QString error;
        QVERIFY2(bridge.start(&error), qPrintable(error));
        SpoilingModule module;
        module.dial(bridge.listenPort());
        // Proof that the module is known and being published. Without it the loop below could pass
        // on an empty list of messages.
        QTRY_VERIFY_WITH_TIMEOUT(sub.last(channelTopic(kChannels)), 15000);
        for (const test::Received &r : sub.messages())
            QVERIFY2(r.topic.startsWith("site/kx/"), r.topic.constData());
        QVERIFY(stopped(bridge));
    }

    // With the tool's names file the module publishes under its name, and each channel message
    // carries the names the file gives: the module's, the channel's, and the positions' labels
    // (a channel's own before the shared ones), failed reads too. Discovery shows the name.
    void namesFromTheNamesFile()
    {
        Broker broker;
        QVERIFY(broker.start());
        Subscriber sub(broker.port(), "#");
        QTRY_VERIFY(sub.subscribed());
        BridgeConfig config = configFor(broker);
        config.discovery = true;
        QList<FileProblem> problems;
        // Position 1 is named twice: "顶层" for every module and "0.5m" for channel 4 alone.
        // Position 8 is named for this module only. The quotes in channel 4's name check that the
        // JSON is escaped properly.
        config.siteNames = SiteNames::parse(QStringLiteral("[default]\nposition 1=顶层\n"
                                                           "[module 127.0.0.1-3]\nname=3号仓\n"
                                                           "channel 4=东\"4\"缆\nposition 8=底层\n"
                                                           "channel 4 position 1=0.5m\n"),
                                            &problems);
        QVERIFY(problems.isEmpty());
        BridgeLog log([](BridgeLog::Level, const QString &) {});
        Bridge bridge(config, log);
        QString error;
        QVERIFY2(bridge.start(&error), qPrintable(error));
        SpoilingModule module;
        module.dial(bridge.listenPort());

        const QByteArray topic = QStringLiteral("site/kx/3号仓").toUtf8();
        QTRY_VERIFY_WITH_TIMEOUT(sub.last(topic + "/4"), 15000);
        // value_or turns a status that has not arrived into a failed comparison instead of reading
        // an empty optional.
        QCOMPARE(sub.last(topic + "/status").value_or(QByteArray()), QByteArray("online"));
        QVERIFY(sub.on(channelTopic(4)).isEmpty());
        const QJsonObject whole = json(*sub.last(topic + "/4"));
        QCOMPARE(whole["name"].toString(), QStringLiteral("3号仓"));
        QCOMPARE(whole["channelName"].toString(), QStringLiteral("东\"4\"缆"));
        // Channel 4's own label wins at position 1, and the module's label fills position 8.
        // Channel 1 below has no label of its own, so it shows "顶层" at position 1.
        QCOMPARE(whole["places"].toObject(), (QJsonObject{{"1", "0.5m"}, {"8", "底层"}}));
        QVERIFY(whole["ok"].toBool());
        QTRY_VERIFY_WITH_TIMEOUT(sub.last(topic + "/1"), 15000);
        const QJsonObject failed = json(*sub.last(topic + "/1"));
        QCOMPARE(failed["error"].toString(), QStringLiteral("crc"));
        QCOMPARE(failed["name"].toString(), QStringLiteral("3号仓"));
        // A channel without a name has no such key at all, not an empty string.
        QVERIFY(!failed.contains("channelName"));
        QCOMPARE(failed["places"].toObject(), (QJsonObject{{"1", "顶层"}, {"8", "底层"}}));

        QList<QByteArray> messages;
        for (const test::Received &r : sub.messages()) {
            if (r.topic.startsWith(topic + '/') && !r.topic.endsWith("/status"))
                messages << r.payload;
        }
        const QStringList verdicts = test::schemaVerdicts(messages);
        QCOMPARE(verdicts.size(), messages.size());
        for (qsizetype i = 0; i < messages.size(); ++i)
            QVERIFY2(verdicts[i] == QLatin1String("ok"),
                     qPrintable(verdicts[i] + u' ' + QString::fromUtf8(messages[i])));
        // The node id still comes from the address, not from the name. Only the name shown and the
        // state topic follow the names file.
        const auto discovered =
            sub.last(QStringLiteral("homeassistant/sensor/kx90n_127_0_0_1-3/ch4/config").toUtf8());
        QVERIFY(discovered);
        QCOMPARE(json(*discovered)["device"].toObject()["name"].toString(), QStringLiteral("3号仓"));
        QCOMPARE(json(*discovered)["state_topic"].toString().toUtf8(), topic + "/4");
        QVERIFY(stopped(bridge));
    }
};

// A QCoreApplication gives the sockets and the QTRY waits their event loop without needing a
// display. The .moc include after it is needed because a Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(tst_BridgeMessages)
#include "tst_bridgemessages.moc"
