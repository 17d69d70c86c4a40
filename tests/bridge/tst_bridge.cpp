// The bridge in-process against a real broker: a fleet of simulated modules, their statuses, the
// allow-list, a broker that goes away and comes back, and the queue limit.

#include "bridge/bridge.h"
#include "bridge/mqttpublisher.h"
#include "mqttfixture.h"
#include "sim/modulesimulator.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <memory>
#include <vector>

using namespace kx;
using kx::test::Broker;
using kx::test::Subscriber;

namespace {

constexpr int kSensors = 8;

BridgeConfig baseConfig(const Broker &broker)
{
    BridgeConfig c;
    c.listenAddress = QStringLiteral("127.0.0.1");
    c.listenPort = 0;
    c.brokerHost = QStringLiteral("127.0.0.1");
    c.brokerPort = broker.port();
    c.clientId = QStringLiteral("kx90n-bridge-test");
    c.prefix = QStringLiteral("site/kx");
    c.pollIntervalMs = 500;
    c.statsIntervalMs = 1000;
    c.plan = {2, kSensors};
    return c;
}

QJsonObject json(const QByteArray &payload)
{
    return QJsonDocument::fromJson(payload).object();
}

// The module of fleet member i: its settings, and what the bridge should make of them.
struct Member {
    sim::SimConfig sim;
    QString topic; // the module's topic level
};

Member member(int i)
{
    Member m;
    m.sim.address = uint8_t(1 + i);
    m.sim.channels = 1 + i % 4;
    m.sim.sensorsPerChannel = i % 5 == 0 ? 6 : kSensors; // positions 7 and 8 then report "未接"
    m.sim.retryIntervalMs = 50;
    if (i % 3 == 0)
        m.sim.notConnected.insert({1, 3});
    if (i % 4 == 1)
        m.sim.notRecognised.insert({1, 4});
    if (i % 2 == 1)
        m.sim.driftPerSecond = 0.05;
    if (i == 2)
        m.sim.baseTemperature = 82.99; // channel 1 position 1 reads 85.00
    m.topic = i == 4 ? QStringLiteral("boiler-room") : QStringLiteral("127.0.0.1-%1").arg(1 + i);
    return m;
}

// Waits for the bridge's orderly stop.
bool stopped(Bridge &bridge)
{
    QSignalSpy finished(&bridge, &Bridge::finished);
    bridge.stop(5000);
    return finished.wait(10000) || !finished.isEmpty();
}

} // namespace

class tst_Bridge : public QObject {
    Q_OBJECT
private slots:
    void fleet()
    {
        Broker broker;
        QVERIFY(broker.start());
        Subscriber sub(broker.port(), "site/kx/#");
        QTRY_VERIFY(sub.subscribed());

        constexpr int kModules = 20;
        BridgeConfig config = baseConfig(broker);
        config.allow = *AllowList::parse(QStringLiteral("127.0.0.1/32"));
        std::vector<Member> members;
        for (int i = 0; i < kModules; ++i) {
            members.push_back(member(i));
            const QString key = QStringLiteral("127.0.0.1-%1").arg(1 + i);
            config.channels.insert(key, members.back().sim.channels);
        }
        config.names.insert(QStringLiteral("127.0.0.1-5"), QStringLiteral("boiler-room"));
        BridgeLog log([](BridgeLog::Level, const QString &) {});
        Bridge bridge(config, log);
        QString error;
        QVERIFY2(bridge.start(&error), qPrintable(error));

        QElapsedTimer clock;
        clock.start();
        std::vector<std::unique_ptr<sim::ModuleSimulator>> sims;
        for (const Member &m : members) {
            sims.push_back(std::make_unique<sim::ModuleSimulator>(m.sim));
            sims.back()->connectTo(QStringLiteral("127.0.0.1"), bridge.listenPort());
        }

        // Every channel of every module, and no channel beyond the module's own.
        auto topicOf = [&](int i, int channel) {
            return QStringLiteral("site/kx/%1/%2").arg(members[size_t(i)].topic).arg(channel).toUtf8();
        };
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (int i = 0; i < kModules; ++i) {
                    for (int c = 1; c <= members[size_t(i)].sim.channels; ++c) {
                        if (!sub.last(topicOf(i, c)))
                            return false;
                    }
                }
                return true;
            }(),
            15000);
        const double elapsedSeconds = clock.elapsed() / 1000.0 + 0.5;
        for (int i = 0; i < kModules; ++i) {
            const Member &m = members[size_t(i)];
            QVERIFY(sub.on(topicOf(i, m.sim.channels + 1)).isEmpty());
            QCOMPARE(sub.last(QStringLiteral("site/kx/%1/status").arg(m.topic).toUtf8()),
                     QByteArray("online"));
            for (int c = 1; c <= m.sim.channels; ++c) {
                const QByteArray payload = sub.on(topicOf(i, c)).constFirst().payload;
                const QJsonObject o = json(payload);
                QCOMPARE(o.value("address").toInt(), 1 + i);
                QCOMPARE(o.value("channel").toInt(), c);
                QVERIFY2(QDateTime::fromString(o.value("time").toString(), Qt::ISODateWithMs).isValid(),
                         payload);
                const QJsonArray readings = o.value("readings").toArray();
                const QJsonObject states = o.value("states").toObject();
                QCOMPARE(readings.size(), kSensors);
                QStringList expectedStates;
                for (int p = 1; p <= kSensors; ++p) {
                    const QJsonValue v = readings[p - 1];
                    const QString state = states.value(QString::number(p)).toString();
                    const bool absent = p > m.sim.sensorsPerChannel || m.sim.notConnected.contains({c, p});
                    if (absent || m.sim.notRecognised.contains({c, p})) {
                        QVERIFY2(v.isNull(), payload);
                        QCOMPARE(state, absent ? QStringLiteral("未接") : QStringLiteral("未识"));
                        expectedStates << QString::number(p);
                        continue;
                    }
                    QVERIFY2(state.isEmpty(), payload);
                    const double fixed = m.sim.baseTemperature + 2.0 * c + p / 100.0;
                    const double drift = m.sim.driftPerSecond * elapsedSeconds;
                    QVERIFY2(v.isDouble() && v.toDouble() >= fixed - 0.005 &&
                                 v.toDouble() <= fixed + drift + 0.005,
                             qPrintable(QStringLiteral("module %1 channel %2 position %3: %4, not %5")
                                            .arg(1 + i)
                                            .arg(c)
                                            .arg(p)
                                            .arg(v.toDouble())
                                            .arg(fixed)));
                }
                QCOMPARE(QStringList(states.keys()), expectedStates);
                const QJsonArray suspect = o.value("suspect").toArray();
                if (i == 2 && c == 1)
                    QCOMPARE(suspect, QJsonArray{1});
                else
                    QVERIFY2(suspect.isEmpty(), payload);
            }
        }
        // Readings that drift move from message to message.
        QTRY_VERIFY(sub.on(topicOf(1, 1)).size() >= 3);
        QVERIFY(json(sub.on(topicOf(1, 1)).constLast().payload).value("readings").toArray()[0].toDouble() >
                json(sub.on(topicOf(1, 1)).constFirst().payload).value("readings").toArray()[0].toDouble());

        // Statuses are retained: a subscriber that comes later sees every one.
        {
            Subscriber later(broker.port(), "site/kx/+/status");
            QTRY_COMPARE(later.messages().size(), kModules + 1);
            for (const kx::test::Received &r : later.messages()) {
                QVERIFY(r.retained);
                QCOMPARE(r.payload, QByteArray("online"));
            }
            QVERIFY(!later.on("site/kx/bridge/status").isEmpty());
        }
        QTRY_VERIFY(sub.last("site/kx/bridge/stats") &&
                    json(*sub.last("site/kx/bridge/stats")).value("modules").toInt() == kModules);

        // A module that stops answering goes offline, and online again when it answers.
        const QByteArray silentStatus = "site/kx/127.0.0.1-8/status";
        sims[7]->config().dropEvery = 1;
        QTRY_COMPARE_WITH_TIMEOUT(sub.last(silentStatus), QByteArray("offline"), 10000);
        sims[7]->config().dropEvery = 0;
        QTRY_COMPARE_WITH_TIMEOUT(sub.last(silentStatus), QByteArray("online"), 10000);
        // One that closes its connection goes offline at once.
        sims[9]->stop();
        QTRY_COMPARE(sub.last("site/kx/127.0.0.1-10/status"), QByteArray("offline"));

        // A module from outside allow is closed at once and counted, and publishes nothing.
        sim::SimConfig outsider;
        outsider.address = 77;
        outsider.localAddress = QStringLiteral("127.0.0.2");
        outsider.retryIntervalMs = 50;
        sim::ModuleSimulator stranger(outsider);
        QSignalSpy strangerUp(&stranger, &sim::ModuleSimulator::connected);
        stranger.connectTo(QStringLiteral("127.0.0.1"), bridge.listenPort());
        QTRY_VERIFY(bridge.stats().refused >= 2); // it dials again and is refused again
        QVERIFY(strangerUp.size() >= 1);
        QTRY_VERIFY(json(*sub.last("site/kx/bridge/stats")).value("refused").toInt() >= 1);
        for (const kx::test::Received &r : sub.messages())
            QVERIFY2(!r.topic.contains("127.0.0.2"), r.topic);
        stranger.stop();

        // An orderly stop leaves every module and the bridge offline.
        // (The broker has taken them when the bridge stops; the subscriber gets them a moment later.)
        QVERIFY(stopped(bridge));
        for (int i = 0; i < kModules; ++i)
            QTRY_COMPARE(sub.last(QStringLiteral("site/kx/%1/status").arg(members[size_t(i)].topic).toUtf8()),
                         QByteArray("offline"));
        QTRY_COMPARE(sub.last("site/kx/bridge/status"), QByteArray("offline"));
        QCOMPARE(bridge.stats().dropped, quint64(0));
    }

    // The broker stopped for 5 s and started again: what was queued meanwhile all arrives, in
    // order, with no round missing. A broker that hangs first takes messages and acknowledges
    // none; those in flight go out again after the reconnect.
    // Two modules the names file names alike (a section for their IP) must not share a topic:
    // the first heard keeps the name, the other publishes under its key.
    void oneNameTwoModules()
    {
        Broker broker;
        QVERIFY(broker.start());
        Subscriber sub(broker.port(), "site/kx/#");
        QTRY_VERIFY(sub.subscribed());
        BridgeConfig config = baseConfig(broker);
        config.siteNames = SiteNames::parse(QStringLiteral("[module 127.0.0.1]\nname=仓\n"));
        BridgeLog log([](BridgeLog::Level, const QString &) {});
        Bridge bridge(config, log);
        QString error;
        QVERIFY2(bridge.start(&error), qPrintable(error));
        std::vector<std::unique_ptr<sim::ModuleSimulator>> sims;
        for (int address : {1, 2}) {
            sim::SimConfig cfg;
            cfg.address = uint8_t(address);
            cfg.channels = 2;
            cfg.sensorsPerChannel = kSensors;
            sims.push_back(std::make_unique<sim::ModuleSimulator>(cfg));
            sims.back()->connectTo(QStringLiteral("127.0.0.1"), bridge.listenPort());
        }
        const QByteArray named = QStringLiteral("site/kx/仓/1").toUtf8();
        QTRY_VERIFY_WITH_TIMEOUT(sub.last(named) && (sub.last("site/kx/127.0.0.1-1/1") || sub.last("site/kx/127.0.0.1-2/1")),
                                 15000);
        const int first = json(*sub.last(named))["address"].toInt();
        const int other = 3 - first;
        QVERIFY(first == 1 || first == 2);
        QTRY_VERIFY(sub.on(named).size() >= 3);
        for (const test::Received &r : sub.on(named))
            QCOMPARE(json(r.payload)["address"].toInt(), first);
        QVERIFY(sub.on(QStringLiteral("site/kx/127.0.0.1-%1/1").arg(first).toUtf8()).isEmpty());
        const auto keyed = sub.last(QStringLiteral("site/kx/127.0.0.1-%1/1").arg(other).toUtf8());
        QVERIFY(keyed);
        QCOMPARE(json(*keyed)["address"].toInt(), other);
        QCOMPARE(json(*keyed)["name"].toString(), QStringLiteral("仓")); // the file's name still says which
        QVERIFY(stopped(bridge));
    }

    void brokerAwayLosesNothing_data()
    {
        QTest::addColumn<bool>("hangs");
        QTest::newRow("stopped") << false;
        QTest::newRow("hangs, then killed") << true;
    }
    void brokerAwayLosesNothing()
    {
        QFETCH(bool, hangs);
        Broker broker;
        QVERIFY(broker.start());
        Subscriber sub(broker.port(), "site/kx/#", "outage-test", true);
        QTRY_VERIFY(sub.subscribed());
        const QDateTime subscribed = QDateTime::currentDateTimeUtc();
        BridgeLog log([](BridgeLog::Level, const QString &) {});
        Bridge bridge(baseConfig(broker), log);
        QString error;
        QVERIFY2(bridge.start(&error), qPrintable(error));
        std::vector<std::unique_ptr<sim::ModuleSimulator>> sims;
        for (int i = 0; i < 3; ++i) {
            sim::SimConfig cfg;
            cfg.address = uint8_t(10 + i);
            cfg.retryIntervalMs = 50;
            sims.push_back(std::make_unique<sim::ModuleSimulator>(cfg));
            sims.back()->connectTo(QStringLiteral("127.0.0.1"), bridge.listenPort());
        }
        QList<QByteArray> topics;
        for (int i = 0; i < 3; ++i) {
            for (int c = 1; c <= 2; ++c)
                topics << QStringLiteral("site/kx/127.0.0.1-%1/%2").arg(10 + i).arg(c).toUtf8();
        }
        QTRY_VERIFY_WITH_TIMEOUT(sub.on(topics.constLast()).size() >= 2, 10000);

        const qint64 away = QDateTime::currentMSecsSinceEpoch();
        if (hangs) {
            // The broker saves its sessions only every other second or so; killed before it has
            // saved the subscriber's, it would forget it.
            QTRY_VERIFY_WITH_TIMEOUT(
                QFileInfo(broker.path(QStringLiteral("mosquitto.db"))).lastModified() > subscribed, 10000);
            broker.hang();
            QTest::qWait(5000);
            QVERIFY(bridge.publisher().isConnected()); // nothing tells it yet
            broker.killHung();
        } else {
            broker.stop();
            QTest::qWait(5000);
        }
        QVERIFY(bridge.publisher().queued() >= 6 * 8); // ten rounds of six channels, less the first
        QVERIFY(broker.start());
        QTRY_VERIFY_WITH_TIMEOUT(bridge.publisher().isConnected() && bridge.publisher().queued() == 0, 30000);
        QTest::qWait(1200);
        for (auto &s : sims)
            s->stop();

        QCOMPARE(bridge.stats().dropped, quint64(0));
        for (const QByteArray &topic : topics) {
            QList<qint64> times;
            for (const kx::test::Received &r : sub.on(topic))
                times << QDateTime::fromString(json(r.payload).value("time").toString(), Qt::ISODateWithMs)
                             .toMSecsSinceEpoch();
            std::sort(times.begin(), times.end());
            times.erase(std::unique(times.begin(), times.end()), times.end()); // QoS 1 may deliver twice
            QVERIFY2(times.constFirst() < away && times.constLast() > away + 6000, topic);
            for (qsizetype k = 1; k < times.size(); ++k)
                QVERIFY2(times[k] - times[k - 1] < 800,
                         qPrintable(QStringLiteral("%1: %2 ms between two rounds")
                                        .arg(QString::fromUtf8(topic))
                                        .arg(times[k] - times[k - 1])));
        }
    }

    // A publish that meets a connection the broker has just dropped (its process gone, the write
    // refused with "Broken pipe" or "The connection was lost") is not sent now, but not lost:
    // it stays queued and reaches a persistent subscriber once the broker is back.
    void writeRefusedKeepsTheMessage()
    {
        Broker broker;
        QVERIFY(broker.start());
        Subscriber sub(broker.port(), "t/#", "write-refused-test", true);
        QTRY_VERIFY(sub.subscribed());
        QStringList lines;
        BridgeLog log([&](BridgeLog::Level, const QString &line) { lines << line; });
        MqttSettings settings;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = broker.port();
        settings.clientId = QStringLiteral("kx90n-write-refused");
        settings.statusTopic = "t/bridge/status";
        settings.reconnectMinMs = 100;
        settings.reconnectMaxMs = 200;
        MqttPublisher publisher(settings, log);
        QString error;
        QVERIFY2(publisher.start(&error), qPrintable(error));
        QTRY_VERIFY(publisher.isConnected());
        publisher.publish("t/0", "0", false);
        QTRY_COMPARE(publisher.delivered(), quint64(1));

        broker.stop();
        // No event is handled from here on, so the publisher has not heard of the close: each
        // publish writes into the dead connection. The first write draws the peer's reset; the
        // ones after it fail.
        constexpr int kMessages = 20;
        for (int i = 1; i <= kMessages; ++i) {
            QThread::msleep(20);
            publisher.publish("t/" + QByteArray::number(i), QByteArray::number(i), false);
        }
        QCOMPARE(publisher.dropped(), quint64(0));
        QCOMPARE(publisher.queued(), qsizetype(kMessages));

        QVERIFY(broker.start());
        QTRY_VERIFY_WITH_TIMEOUT(publisher.isConnected() && publisher.queued() == 0, 20000);
        for (int i = 0; i <= kMessages; ++i)
            QTRY_VERIFY2(sub.last("t/" + QByteArray::number(i)) == QByteArray::number(i),
                         qPrintable(QStringLiteral("t/%1 missing; log: %2").arg(i).arg(lines.join(u'\n'))));
        QCOMPARE(publisher.dropped(), quint64(0));
        QCOMPARE(publisher.delivered(), quint64(kMessages + 1));
    }

    // Beyond queueLimit the oldest messages go and are counted; the newest are kept.
    void queueLimitDropsTheOldest()
    {
        Broker broker;
        QVERIFY(broker.start());
        {
            // A session of its own for the subscriber, kept by the broker while nobody is there.
            Subscriber first(broker.port(), "site/kx/#", "queue-test", true);
            QTRY_VERIFY(first.subscribed());
        }
        broker.stop();

        BridgeConfig config = baseConfig(broker);
        config.queueLimit = 5;
        config.pollIntervalMs = 200;
        config.statsIntervalMs = 600000;
        BridgeLog log([](BridgeLog::Level, const QString &) {});
        Bridge bridge(config, log);
        QString error;
        QVERIFY2(bridge.start(&error), qPrintable(error));
        sim::SimConfig cfg;
        cfg.address = 4;
        cfg.retryIntervalMs = 50;
        sim::ModuleSimulator module(cfg);
        module.connectTo(QStringLiteral("127.0.0.1"), bridge.listenPort());
        QTRY_VERIFY_WITH_TIMEOUT(bridge.publisher().accepted() >= 12, 10000);
        module.stop(); // the module's offline status is the newest message
        QTRY_COMPARE(bridge.publisher().accepted(), bridge.publisher().dropped() + 5);
        const quint64 accepted = bridge.publisher().accepted();
        QCOMPARE(bridge.publisher().queued(), qsizetype(5));
        QCOMPARE(bridge.stats().dropped, accepted - 5);

        QVERIFY(broker.start());
        Subscriber sub(broker.port(), "site/kx/#", "queue-test", true);
        QTRY_VERIFY_WITH_TIMEOUT(bridge.publisher().isConnected() && bridge.publisher().queued() == 0, 10000);
        QTRY_COMPARE(sub.messages().size(), 5 + 1); // and the bridge's own online status
        const QList<kx::test::Received> got = sub.messages();
        QList<qint64> times;
        for (const kx::test::Received &r : got) {
            if (r.topic.endsWith("/1") || r.topic.endsWith("/2"))
                times << QDateTime::fromString(json(r.payload).value("time").toString(), Qt::ISODateWithMs)
                             .toMSecsSinceEpoch();
        }
        QCOMPARE(sub.last("site/kx/127.0.0.1-4/status"), QByteArray("offline"));
        QCOMPARE(sub.on("site/kx/127.0.0.1-4/status").size(), 1); // its online status was among the oldest
        QCOMPARE(times.size(), 4);
        // The last two rounds, in order: nothing newer was dropped in their place.
        QVERIFY(std::is_sorted(times.begin(), times.end()));
        QVERIFY2(times.constLast() - times.constFirst() < 2 * config.pollIntervalMs + 100,
                 qPrintable(QString::number(times.constLast() - times.constFirst())));
    }
};

QTEST_GUILESS_MAIN(tst_Bridge)
#include "tst_bridge.moc"
