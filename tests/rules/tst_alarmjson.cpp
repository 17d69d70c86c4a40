// The JSON texts kx90n-bridge publishes for alarms, byte for byte.

#include "rules/alarmjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace kx;

namespace {

// Feeds hand-made readings to an AlarmEngine and checks the JSON made from its events and alarms.
// The first two tests compare whole texts, so spacing, key order, two decimals and null all count;
// the last mostly parses the array and looks at its fields. Every test builds its own engine, but
// inside a test the calls must keep their order, as later replies act on the alarms that earlier
// ones left. Times are millisecond offsets from kBase.
constexpr qint64 kBase = 1767225600000; // 2026-01-01T00:00:00Z
const ModuleId kModule{0xC0A80114, 1};

Reading temperature(int position, double celsius)
{
    Reading r;
    r.position = position;
    // Rounds because a product can fall just short in double: 1.15 * 100 gives 114.99999999999999,
    // which a plain int cast would cut to 114.
    r.hundredths = int(std::lround(celsius * 100));
    return r;
}

AlarmRules rules()
{
    // With delayReadings=1 the first reading over 35 raises at once, and with highHigh off a
    // reading of 41 gives no second high alarm. Keys not given, such as sensorLost, keep their
    // built-in values.
    return AlarmRules::parse(
        QStringLiteral("[default]\nhigh=35\nhighHigh=off\ndelayReadings=1\ncommLossMinutes=10\n"));
}

} // namespace

class tst_AlarmJson : public QObject {
    Q_OBJECT
private slots:
    void transitions()
    {
        AlarmEngine engine(rules());
        QList<AlarmEvent> e = engine.evaluateReply(kModule, 2, kBase + 123, {temperature(5, 36.2)});
        QCOMPARE(e.size(), 1);
        QCOMPARE(
            alarmEventJson(e[0]),
            QByteArray(R"({"time": "2026-01-01T00:00:00.123Z", "kind": "high", "channel": 2, "position": 5, )"
                       R"("value": 36.20, "limit": 35.00, "state": "active"})"));
        // A negative value below one degree past zero's next step checks sign and padding: -105
        // hundredths must print as -1.05. The cleared event carries the new reading beside the old
        // limit.
        e = engine.evaluateReply(kModule, 2, kBase + 60000, {temperature(5, -1.05)});
        QCOMPARE(
            alarmEventJson(e[0]),
            QByteArray(R"({"time": "2026-01-01T00:01:00.000Z", "kind": "high", "channel": 2, "position": 5, )"
                       R"("value": -1.05, "limit": 35.00, "state": "cleared"})"));
        QVERIFY(isPublishedTransition(e[0]));
        // The alarm has already cleared here, yet its key still finds it. Acknowledging returns an
        // event, but not one to publish.
        const auto ack = engine.acknowledge(e[0].alarm.key, QStringLiteral("张工"), kBase + 61000);
        QVERIFY(!isPublishedTransition(*ack));

        // A lost module: no channel, no position; value and limit in minutes.
        e = engine.tick(kBase + 60000 + 10 * 60000);
        // The last reply came at kBase + 60000, so this tick is exactly ten minutes later:
        // reaching the limit is enough, and the acknowledgement in between does not count as
        // contact.
        QCOMPARE(alarmEventJson(e[0]),
                 QByteArray(R"({"time": "2026-01-01T00:11:00.000Z", "kind": "commLoss", "channel": null, )"
                            R"("position": null, "value": 10.00, "limit": 10.00, "state": "active"})"));
    }

    void sensorStatesHaveNoValue()
    {
        AlarmEngine engine(rules());
        engine.evaluateReply(kModule, 1, kBase, {temperature(3, 20)});
        Reading lost;
        lost.position = 3;
        lost.state = Reading::State::NotConnected;
        const QList<AlarmEvent> e = engine.evaluateReply(kModule, 1, kBase + 1000, {lost});
        QCOMPARE(alarmEventJson(e[0]),
                 QByteArray(R"({"time": "2026-01-01T00:00:01.000Z", "kind": "sensorLost", "channel": 1, )"
                            R"("position": 3, "value": null, "limit": null, "state": "active"})"));
    }

    // The retained set: only this module's active alarms, oldest first, "[]" when none; valid JSON.
    void activeSet()
    {
        AlarmEngine engine(rules());
        const ModuleId other{0xC0A80115, 1};
        QCOMPARE(activeAlarmsJson(engine.alarms(), kModule), QByteArray("[]"));
        engine.evaluateReply(kModule, 1, kBase, {temperature(1, 40)});
        // Same channel and position as the alarm before, so only the module can keep it out of the
        // set.
        engine.evaluateReply(other, 1, kBase + 500, {temperature(1, 40)});
        engine.evaluateReply(kModule, 3, kBase + 1000, {temperature(7, 41)});
        engine.evaluateReply(kModule, 4, kBase + 1500, {temperature(2, 41)});
        engine.evaluateReply(kModule, 4, kBase + 2000, {temperature(2, 20)}); // cleared: not in the set
        const QByteArray text = activeAlarmsJson(engine.alarms(), kModule);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonArray a = doc.array();
        QCOMPARE(a.size(), 2);
        QCOMPARE(a[0].toObject()[QLatin1String("channel")].toInt(), 1);
        QCOMPARE(a[1].toObject()[QLatin1String("position")].toInt(), 7);
        // The time is that of the reply that raised the alarm, kBase + 1000.
        QCOMPARE(a[1].toObject()[QLatin1String("time")].toString(),
                 QStringLiteral("2026-01-01T00:00:01.000Z"));
        QCOMPARE(a[1].toObject()[QLatin1String("value")].toDouble(), 41.0);
    }
};

QTEST_GUILESS_MAIN(tst_AlarmJson)
#include "tst_alarmjson.moc"
