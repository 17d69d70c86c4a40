// The bridge's alarms against a real broker: a simulated module whose readings are moved over
// and under the limit its [module NAME] section gives, each raise and clear on ".../alarm", the
// active ones retained on ".../alarms" for a subscriber that comes late, the deadband, and a
// module that falls silent raising its one "commLoss".

#include "bridge/alarmpublisher.h"
#include "bridge/bridge.h"
#include "bridge/bridgeconfig.h"
#include "mqttfixture.h"
#include "sim/modulesimulator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kx;
using kx::test::Broker;
using kx::test::Subscriber;

namespace {

// Goes into the INI's sensors=, into the simulator and into the expected counts, so 4 raises, then
// 8 messages with the clears. The list of positions 1 to 4 in the first test is written out and
// has to change with it.
constexpr int kSensors = 4;

// A payload that doesn't parse gives an empty object, so the fields read as "" or 0 and the
// comparison that follows fails.
QJsonObject object(const QByteArray &payload)
{
    return QJsonDocument::fromJson(payload).object();
}

// Bad JSON comes back as an array of one string holding the payload. It can't pass for an empty
// list, and its size of 1 doesn't match the 4 or 5 entries the tests wait for.
QJsonArray array(const QByteArray &payload)
{
    QJsonParseError e{};
    const QJsonDocument d = QJsonDocument::fromJson(payload, &e);
    return d.isArray() ? d.array() : QJsonArray{QStringLiteral("not an array: ") + QString::fromUtf8(payload)};
}

// The readings on the module's channel 1, as published: the first position's value of each.
QList<double> firstValues(const Subscriber &sub)
{
    QList<double> out;
    // Oldest first, as received, so constLast() is the newest reading. A value that is no number
    // counts as 0.
    for (const kx::test::Received &r : sub.on("site/kx/boiler-room/1"))
        out.append(object(r.payload).value("readings").toArray().at(0).toDouble());
    return out;
}

} // namespace

// Each test builds its own broker, directory and module, so no state passes from one to the next.
// The first two run the bridge inside the test, where its alarm clock can be moved; the third
// starts the real programs and waits in real time; the last only reads a configuration.
class tst_BridgeAlarms : public QObject {
    Q_OBJECT
private slots:
    void raiseClearRetainAndLoss()
    {
        Broker broker;
        QVERIFY(broker.start());
        Subscriber sub(broker.port(), "site/kx/#");
        // The subscription has to stand before the bridge starts. The counts of alarm messages
        // below are exact, and one published earlier would be missed.
        QTRY_VERIFY(sub.subscribed());

        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("bridge.ini"));
        {
            // The block closes the file at its end, which writes the buffered text out before the
            // bridge reads it.
            QFile f(dir.filePath(QStringLiteral("alarms.ini")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Line 3 is refused and logged; the rest applies.
            f.write("[default]\nhigh=35\ndelayReadings=zwei\nrise24h=off\ndeadband=0.5\ncommLossMinutes=1\n"
                    "[module boiler-room]\nhigh=30\n");
        }
        {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("listenAddress=127.0.0.1\nbrokerHost=127.0.0.1\nbrokerPort=%1\n"
                                   "prefix=site/kx\npollInterval=0.3\nchannels=1\nsensors=%2\n"
                                   "alarmsFile=alarms.ini\n[names]\n127.0.0.1-1=boiler-room\n")
                        .arg(broker.port())
                        .arg(kSensors)
                        .toUtf8());
        }
        QString error;
        auto config = readBridgeConfig(ini, QProcessEnvironment(), &error);
        QVERIFY2(config, qPrintable(error));
        // The INI file refuses port 0, so it is set on the configuration already read. The
        // simulator asks bridge.listenPort() for the real one after the start.
        config->listenPort = 0; // any free one
        // A relative alarmsFile is taken from the INI's own directory, not from the working
        // directory.
        QCOMPARE(config->alarmsFile, dir.filePath(QStringLiteral("alarms.ini")));
        QStringList warnings;
        // Keeps only the warnings, so the refused rule line can be looked for without other log
        // lines in between.
        BridgeLog log([&warnings](BridgeLog::Level level, const QString &line) {
            if (level == BridgeLog::Level::Warning)
                warnings << line;
        });
        Bridge bridge(*config, log);
        qint64 offset = 0;
        // The lambda holds offset by reference: adding to it later moves the alarms' time on
        // without waiting. It is set before start(), so the alarms have one clock from the
        // beginning.
        bridge.alarms().setClock([&offset] { return QDateTime::currentMSecsSinceEpoch() + offset; });
        QVERIFY2(bridge.start(&error), qPrintable(error));
        QVERIFY2(warnings.filter(QStringLiteral("delayReadings")).size() == 1, qPrintable(warnings.join(u'\n')));
        QVERIFY2(warnings.constFirst().contains(QStringLiteral("3")), qPrintable(warnings.constFirst()));

        // Readings 29.01 to 29.04: under the module's limit of 30. Its first time online says so.
        sim::SimConfig sc;
        sc.address = 1;
        sc.channels = 1;
        sc.sensorsPerChannel = kSensors;
        // Channel 1 then reads 2 degrees and a hundredth per position over the base: position 4
        // gives 27 + 2 + 0.04 = 29.04.
        sc.baseTemperature = 27;
        sc.retryIntervalMs = 50;
        sim::ModuleSimulator module(sc);
        module.connectTo(QStringLiteral("127.0.0.1"), bridge.listenPort());
        QTRY_COMPARE(sub.last("site/kx/boiler-room/alarms"), QByteArray("[]"));
        // That no alarm came proves something only once several readings have been through the
        // rules, so three are awaited first.
        QTRY_VERIFY(firstValues(sub).size() >= 3);
        QVERIFY(sub.on("site/kx/boiler-room/alarm").isEmpty());

        // 31.0x: four "high" raises, each with its position and the module's limit.
        module.config().baseTemperature = 29;
        // Each sensor raises on its own, so four over the limit give four messages, not one for
        // the channel.
        QTRY_COMPARE(sub.on("site/kx/boiler-room/alarm").size(), kSensors);
        for (int p = 1; p <= kSensors; ++p) {
            const QByteArray payload = sub.on("site/kx/boiler-room/alarm").at(p - 1).payload;
            const QJsonObject o = object(payload);
            QCOMPARE(o.value("kind").toString(), QStringLiteral("high"));
            QCOMPARE(o.value("state").toString(), QStringLiteral("active"));
            QCOMPARE(o.value("channel").toInt(), 1);
            // 31.0x is under the [default] limit of 35, so these raises and this number can only
            // come from the module's own section.
            QCOMPARE(o.value("limit").toDouble(), 30.0);
            QVERIFY2(QDateTime::fromString(o.value("time").toString(), Qt::ISODateWithMs).isValid(), payload);
            // The trailing Z marks the time as UTC.
            QVERIFY2(o.value("time").toString().endsWith(u'Z'), payload);
        }
        QList<int> positions;
        for (const kx::test::Received &r : sub.on("site/kx/boiler-room/alarm"))
            positions << object(r.payload).value("position").toInt();
        // Sorted, so the test asks that each position came once and not in which order.
        std::sort(positions.begin(), positions.end());
        QCOMPARE(positions, (QList<int>{1, 2, 3, 4}));
        // last() can be dereferenced because the "[]" above has already arrived. The wait is for
        // the list, which is a message apart from the four raises.
        QTRY_COMPARE(array(*sub.last("site/kx/boiler-room/alarms")).size(), kSensors);

        // A dashboard that connects now sees the four at once, retained.
        {
            Subscriber later(broker.port(), "site/kx/+/alarms");
            QTRY_COMPARE(later.messages().size(), 1);
            // A broker sets this flag on a message it had stored and sends because of a new
            // subscription. It shows that the list was kept and not just published again.
            QVERIFY(later.messages().constFirst().retained);
            const QJsonArray active = array(later.messages().constFirst().payload);
            QCOMPARE(active.size(), kSensors);
            QCOMPARE(active.at(0).toObject().value("state").toString(), QStringLiteral("active"));
        }

        // 30.0x: under the limit, not under its deadband: nothing clears.
        module.config().baseTemperature = 28;
        // Waits for the first reading at the new level, since one of 31.01 may still be the last.
        // The size is tested first because constLast() must not be called on an empty list.
        QTRY_VERIFY(firstValues(sub).size() >= 2 && firstValues(sub).constLast() < 30.5);
        const qsizetype before = firstValues(sub).size();
        // Three more readings at 30.01 to 30.04. An alarm clears under 30 - 0.5 = 29.5, so all of
        // them leave the four active.
        QTRY_VERIFY(firstValues(sub).size() >= before + 3);
        QCOMPARE(sub.on("site/kx/boiler-room/alarm").size(), kSensors);

        // 29.0x: under 29.5, every one clears and the retained set is empty again.
        module.config().baseTemperature = 27;
        // Four raises and four clears. The topic carries both, told apart by "state".
        QTRY_COMPARE(sub.on("site/kx/boiler-room/alarm").size(), 2 * kSensors);
        // Skips the four raises, which came first.
        for (const kx::test::Received &r : sub.on("site/kx/boiler-room/alarm").mid(kSensors)) {
            QCOMPARE(object(r.payload).value("state").toString(), QStringLiteral("cleared"));
            QVERIFY(object(r.payload).value("value").toDouble() < 29.5);
        }
        QTRY_COMPARE(sub.last("site/kx/boiler-room/alarms"), QByteArray("[]"));

        // Hot again, then silent for longer than commLossMinutes: one "commLoss" for the module.
        module.config().baseTemperature = 29;
        // A cleared alarm can raise again: four more messages make twelve.
        QTRY_COMPARE(sub.on("site/kx/boiler-room/alarm").size(), 3 * kSensors);
        module.stop();
        // Offline first, so the module's silence has begun before the clock is moved.
        QTRY_COMPARE(sub.last("site/kx/boiler-room/status"), QByteArray("offline"));
        const qsizetype raised = sub.on("site/kx/boiler-room/alarm").size();
        // Two minutes against the one that commLossMinutes allows.
        offset += 2 * 60000;
        // Called by hand so that the check runs at once with the moved clock.
        bridge.alarms().tick();
        QTRY_COMPARE(sub.on("site/kx/boiler-room/alarm").size(), raised + 1);
        const QJsonObject lost = object(sub.on("site/kx/boiler-room/alarm").constLast().payload);
        QCOMPARE(lost.value("kind").toString(), QStringLiteral("commLoss"));
        QCOMPARE(lost.value("state").toString(), QStringLiteral("active"));
        // The loss concerns the whole module, so both keys are there with the value null. A key
        // left out would be undefined, which isNull() does not accept.
        QVERIFY(lost.value("channel").isNull() && lost.value("position").isNull());
        // For this kind the limit is the number of minutes, not a temperature.
        QCOMPARE(lost.value("limit").toDouble(), 1.0);
        // The four "high" alarms stay active while the module is silent: 4 + 1 = 5 entries.
        QTRY_VERIFY(array(*sub.last("site/kx/boiler-room/alarms")).size() == kSensors + 1);
        bridge.alarms().tick();
        // Gives a second "commLoss" time to arrive, as its absence can't be waited for in any
        // other way.
        QTest::qWait(200);
        QCOMPARE(sub.on("site/kx/boiler-room/alarm").size(), raised + 1);

        // Made before stop(), so that a signal sent from within stop() is recorded too. wait()
        // sees only those that come after it, hence the second half of the check.
        QSignalSpy finished(&bridge, &Bridge::finished);
        bridge.stop(5000);
        QVERIFY(finished.wait(10000) || !finished.isEmpty());
    }

    // rise24h from the bridge's own samples: a day later, four degrees warmer than then.
    void riseOverTheDayBefore()
    {
        Broker broker;
        QVERIFY(broker.start());
        Subscriber sub(broker.port(), "r/#");
        QTRY_VERIFY(sub.subscribed());
        QTemporaryDir dir;
        QFile rules(dir.filePath(QStringLiteral("alarms.ini")));
        QVERIFY(rules.open(QIODevice::WriteOnly));
        // Everything but rise24h is off, so no other kind can add to the count. Without
        // commLossMinutes=off the jump of a day could pass for a long silence.
        rules.write("[default]\nhigh=off\nhighHigh=off\nrise24h=3\ncommLossMinutes=off\n");
        rules.close();
        BridgeConfig config;
        config.listenAddress = QStringLiteral("127.0.0.1");
        config.listenPort = 0;
        config.brokerHost = QStringLiteral("127.0.0.1");
        config.brokerPort = broker.port();
        config.clientId = QStringLiteral("kx90n-bridge-rise");
        config.prefix = QStringLiteral("r");
        config.pollIntervalMs = 300;
        config.plan = {1, 2};
        // The full path, since there is no INI file here for a relative one to start from.
        config.alarmsFile = rules.fileName();
        BridgeLog log([](BridgeLog::Level, const QString &) {});
        Bridge bridge(config, log);
        qint64 offset = 0;
        bridge.alarms().setClock([&offset] { return QDateTime::currentMSecsSinceEpoch() + offset; });
        QString error;
        QVERIFY2(bridge.start(&error), qPrintable(error));
        sim::SimConfig sc;
        sc.channels = 1;
        sc.sensorsPerChannel = 2;
        sc.baseTemperature = 20; // 22.01, 22.02
        sc.retryIntervalMs = 50;
        sim::ModuleSimulator module(sc);
        module.connectTo(QStringLiteral("127.0.0.1"), bridge.listenPort());
        QTRY_VERIFY(sub.on("r/127.0.0.1-1/1").size() >= 3);
        // No day before yet: nothing rises, however warm.
        module.config().baseTemperature = 24.5;
        const qsizetype seen = sub.on("r/127.0.0.1-1/1").size();
        // Four more, as the first of them may still have been taken before the change.
        QTRY_VERIFY(sub.on("r/127.0.0.1-1/1").size() >= seen + 4);
        QVERIFY(sub.on("r/127.0.0.1-1/alarm").isEmpty());
        // A day on: 26.5x is more than 3 above 22.0x.
        offset += 24 * 3600 * 1000LL;
        QTRY_COMPARE(sub.on("r/127.0.0.1-1/alarm").size(), 2);
        for (const kx::test::Received &r : sub.on("r/127.0.0.1-1/alarm")) {
            const QJsonObject o = object(r.payload);
            QCOMPARE(o.value("kind").toString(), QStringLiteral("rise24h"));
            QCOMPARE(o.value("state").toString(), QStringLiteral("active"));
            const int p = o.value("position").toInt();
            // The limit is yesterday's value plus the allowed rise: 22.01 + 3 = 25.01 for position
            // 1. At 26.51 that sensor is 4.5 over the old value.
            QCOMPARE(o.value("limit").toDouble(), 22 + p / 100.0 + 3);
        }
        QSignalSpy finished(&bridge, &Bridge::finished);
        bridge.stop(5000);
        QVERIFY(finished.wait(10000) || !finished.isEmpty());
    }

    // The programs: kx90n-sim drifting over "high", kx90n-bridge with alarmsFile=, a subscriber.
    void programsDriftOverTheLimit()
    {
        Broker broker;
        QVERIFY(broker.start());
        Subscriber sub(broker.port(), "t/#");
        QTRY_VERIFY(sub.subscribed());
        QTemporaryDir dir;
        // The bridge is a process of its own and can't be asked which port it got, so a free one
        // is picked beforehand and given to both programs.
        const quint16 port = test::freeLoopbackPort();
        QFile rules(dir.filePath(QStringLiteral("alarms.ini")));
        QVERIFY(rules.open(QIODevice::WriteOnly));
        rules.write("[default]\nhigh=35\nhighHigh=off\nrise24h=off\n");
        rules.close();
        QFile ini(dir.filePath(QStringLiteral("bridge.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("listenAddress = 127.0.0.1\nlistenPort = %1\nbrokerHost = 127.0.0.1\n"
                                 "brokerPort = %2\nprefix = t\npollInterval = 0.3\nchannels = 1\nsensors = 4\n"
                                 "alarmsFile = alarms.ini\n")
                      .arg(port)
                      .arg(broker.port())
                      .toUtf8());
        // Closed here because the other process reads the file, and buffered text would not be in
        // it yet.
        ini.close();
        QProcess bridge;
        // What the programs write to stderr shows up in the test's own output.
        bridge.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        bridge.start(QStringLiteral(KX_BRIDGE_PROGRAM), {QStringLiteral("--config"), ini.fileName()});
        // The simulator starts only once the bridge is online. Starting a program takes longer
        // than an object in the test, hence the longer wait.
        QTRY_COMPARE_WITH_TIMEOUT(sub.last("t/bridge/status"), QByteArray("online"), 10000);
        // 33.01 to 33.04, half a degree more every second.
        QProcess module;
        module.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        module.start(QStringLiteral(KX_SIM_PROGRAM),
                     {QStringLiteral("--port"), QString::number(port), QStringLiteral("--channels"),
                      QStringLiteral("1"), QStringLiteral("--sensors"), QStringLiteral("4"),
                      QStringLiteral("--temperature"), QStringLiteral("31"), QStringLiteral("--drift"),
                      QStringLiteral("0.5"), QStringLiteral("--retry-interval"), QStringLiteral("100")});
        QTRY_COMPARE(sub.last("t/127.0.0.1-1/alarms"), QByteArray("[]"));
        // Position 1 needs (35 - 33.01) / 0.5, about 4 s, to reach the limit, too near the usual 5
        // s of QTRY_COMPARE.
        QTRY_COMPARE_WITH_TIMEOUT(sub.on("t/127.0.0.1-1/alarm").size(), 4, 20000);
        for (const kx::test::Received &r : sub.on("t/127.0.0.1-1/alarm")) {
            const QJsonObject o = object(r.payload);
            QCOMPARE(o.value("kind").toString(), QStringLiteral("high"));
            QCOMPARE(o.value("state").toString(), QStringLiteral("active"));
            QVERIFY2(o.value("value").toDouble() > 35, r.payload);
        }
        QTRY_COMPARE(array(*sub.last("t/127.0.0.1-1/alarms")).size(), 4);
        module.kill();
        module.waitForFinished();
        bridge.terminate();
        QVERIFY(bridge.waitForFinished(10000));
        // The bridge must take the terminate request as an orderly end, within 10 s and with exit
        // code 0.
        QCOMPARE(bridge.exitCode(), 0);
    }

    // A file alarmsFile= names must be there: a missing one would watch with limits nobody chose.
    void missingRulesFileIsRefused()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("bridge.ini"));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The directory is new and holds only bridge.ini, so the name can't be found there.
        f.write("alarmsFile=nowhere.ini\n");
        f.close();
        QString error;
        QVERIFY(!readBridgeConfig(ini, QProcessEnvironment(), &error));
        QVERIFY2(error.contains(QStringLiteral("alarmsFile")) && error.contains(QStringLiteral("no such file")),
                 qPrintable(error));
    }
};

// Creates an application object, which the sockets, timers and processes of these tests need for
// their events.
QTEST_MAIN(tst_BridgeAlarms)
#include "tst_bridgealarms.moc"
