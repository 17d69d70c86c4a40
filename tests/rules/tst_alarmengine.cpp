// The alarm engine as a state machine: one sensor's readings in, the transitions that come out.

#include "rules/alarmengine.h"

#include <QMap>
#include <QTest>

using namespace kx;

namespace {

constexpr qint64 kBase = 1767225600000; // 2026-01-01T00:00:00Z
const ModuleId kModule{0xC0A80114, 1};  // 192.168.1.20-1

qint64 at(double seconds)
{
    return kBase + qint64(seconds * 1000);
}

QString kindKey(AlarmKind k)
{
    return QString(alarmKindKey(k));
}

QString typeName(AlarmEvent::Type t)
{
    switch (t) {
    case AlarmEvent::Type::Raised:
        return QStringLiteral("raised");
    case AlarmEvent::Type::Cleared:
        return QStringLiteral("cleared");
    case AlarmEvent::Type::Acknowledged:
        return QStringLiteral("acked");
    case AlarmEvent::Type::Shelved:
        return QStringLiteral("shelved");
    case AlarmEvent::Type::Unshelved:
        return QStringLiteral("unshelved");
    }
    return {};
}

// "12 high raised": the engine's time in seconds from kBase, the kind, the transition.
QString describe(const AlarmEvent &e)
{
    return QStringLiteral("%1 %2 %3")
        .arg((e.timeMs - kBase) / 1000)
        .arg(kindKey(e.alarm.key.kind), typeName(e.type));
}

Reading temperature(int position, double celsius)
{
    Reading r;
    r.position = position;
    r.hundredths = int(std::lround(celsius * 100));
    return r;
}

Reading state(int position, Reading::State s)
{
    Reading r;
    r.position = position;
    r.state = s;
    return r;
}

// A day of the readings of position 1, as the history keeps them: the nearest to the target
// within the tolerance, none across a gap.
struct DayBefore {
    QMap<qint64, double> readings; // ms -> °C
    int lookups = 0;
    std::vector<double> channel(qint64 target, qint64 tolerance)
    {
        const auto n = nearest(target, tolerance);
        return {NAN, n ? *n : NAN};
    }
    std::optional<double> nearest(qint64 target, qint64 tolerance)
    {
        ++lookups;
        std::optional<double> best;
        qint64 bestDistance = tolerance + 1;
        for (auto it = readings.cbegin(); it != readings.cend(); ++it) {
            const qint64 d = std::abs(it.key() - target);
            if (d < bestDistance) {
                bestDistance = d;
                best = it.value();
            }
        }
        return best;
    }
};

AlarmRules rules(const QString &text)
{
    QList<FileProblem> problems;
    AlarmRules r = AlarmRules::parse(text, &problems);
    if (!problems.isEmpty())
        qWarning() << fileProblemsText(QStringLiteral("alarms.ini"), problems);
    return r;
}

} // namespace

class tst_AlarmEngine : public QObject {
    Q_OBJECT
private slots:
    // One sensor, position 1 of channel 1: each step "SECONDS READING", where READING is a
    // temperature, a temperature with "*" (judged suspect), "未接", "未识", or "-" (no reply,
    // only the clock). The engine ticks after every step.
    void oneSensor_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");

        const QString d2 = QStringLiteral("[default]\nhigh=35\nhighHigh=45\ndeadband=0.5\ndelayReadings=2\n");
        const QString d1 = QStringLiteral("[default]\nhigh=35\nhighHigh=45\ndeadband=0.5\ndelayReadings=1\n");

        QTest::newRow("high after two readings past it")
            << d2 << QStringList{"0 34", "10 35.5", "20 36", "30 36"} << QStringList{"20 high raised"};
        QTest::newRow("spikes that do not last raise nothing")
            << d2 << QStringList{"0 36", "10 34", "20 36", "30 34", "40 36"} << QStringList{};
        QTest::newRow("at the limit is not above it") << d1 << QStringList{"0 35", "10 35"} << QStringList{};
        QTest::newRow("delay 1 raises at once")
            << d1 << QStringList{"0 35.01"} << QStringList{"0 high raised"};
        QTest::newRow("deadband: clears only below limit minus deadband")
            << d1 << QStringList{"0 36", "10 34.9", "20 34.5", "30 35.5", "40 34.49", "50 34"}
            << QStringList{"0 high raised", "40 high cleared"};
        QTest::newRow("raised again after clearing")
            << d1 << QStringList{"0 36", "10 30", "20 36"}
            << QStringList{"0 high raised", "10 high cleared", "20 high raised"};
        QTest::newRow("highHigh raises beside high and clears on its own")
            << d1 << QStringList{"0 46", "10 44", "20 30"}
            << QStringList{"0 high raised", "0 highHigh raised", "10 highHigh cleared", "20 high cleared"};
        QTest::newRow("negative temperatures compare as numbers")
            << QStringLiteral("[default]\nhigh=-10\ndelayReadings=1\n") << QStringList{"0 -20", "10 -9.5"}
            << QStringList{"10 high raised"};
        QTest::newRow("high off") << QStringLiteral("[default]\nhigh=off\nhighHigh=off\ndelayReadings=1\n")
                                  << QStringList{"0 90"} << QStringList{};

        QTest::newRow("suspect 85.00 raises nothing")
            << d1 << QStringList{"0 25", "10 85*", "20 85*", "30 25"} << QStringList{};
        QTest::newRow("suspect readings do not count toward the delay")
            << d2 << QStringList{"0 36", "10 50*", "20 25", "30 36"} << QStringList{};
        QTest::newRow("a suspect reading between two past the limit is skipped")
            << d2 << QStringList{"0 36", "10 20*", "20 36"} << QStringList{"20 high raised"};
        QTest::newRow("a suspect low reading does not clear")
            << d1 << QStringList{"0 36", "10 20*", "20 36", "30 20"}
            << QStringList{"0 high raised", "30 high cleared"};

        QTest::newRow("sensor lost after it read")
            << d2 << QStringList{"0 25", "10 未接", "20 未接", "30 25"}
            << QStringList{"20 sensorLost raised", "30 sensorLost cleared"};
        QTest::newRow("a position that never read is not a lost sensor")
            << d1 << QStringList{"0 未接", "10 未接", "20 未接"} << QStringList{};
        QTest::newRow("one 未接 among readings is no loss with delay 2")
            << d2 << QStringList{"0 25", "10 未接", "20 25", "30 未接", "40 25"} << QStringList{};
        QTest::newRow("sensorLost off") << QStringLiteral("[default]\nsensorLost=off\ndelayReadings=1\n")
                                        << QStringList{"0 25", "10 未接"} << QStringList{};
        QTest::newRow("unrecognised, also where it never read")
            << d1 << QStringList{"0 未识", "10 25"}
            << QStringList{"0 unrecognised raised", "10 unrecognised cleared"};
        QTest::newRow("lost, then unrecognised: one clears, the other raises")
            << d1 << QStringList{"0 25", "10 未接", "20 未识"}
            << QStringList{"10 sensorLost raised", "20 sensorLost cleared", "20 unrecognised raised"};
        QTest::newRow("unrecognised off") << QStringLiteral("[default]\nunrecognised=off\ndelayReadings=1\n")
                                          << QStringList{"0 未识"} << QStringList{};
        QTest::newRow("a lost sensor holds its temperature alarm")
            << d1 << QStringList{"0 36", "10 未接", "20 36"}
            << QStringList{"0 high raised", "10 sensorLost raised", "20 sensorLost cleared"};

        QTest::newRow("comm loss after the minutes without a reply, cleared by the next")
            << QStringLiteral("[default]\ncommLossMinutes=10\n")
            << QStringList{"0 25", "599 -", "600 -", "900 -", "960 25"}
            << QStringList{"600 commLoss raised", "960 commLoss cleared"};
        QTest::newRow("comm loss off") << QStringLiteral("[default]\ncommLossMinutes=off\n")
                                       << QStringList{"0 25", "6000 -"} << QStringList{};

        // The clock steps back 50 s at the third step: the events keep the time already reached.
        QTest::newRow("clock set back: times stand still, order stays")
            << d1 << QStringList{"100 36", "110 30", "60 36", "70 30", "120 36"}
            << QStringList{"100 high raised", "110 high cleared", "110 high raised", "110 high cleared",
                           "120 high raised"};
        // A reply stamped by a clock set back still counts from the time already reached: the
        // module is not taken for silent since 400 when the clock comes back to 1000.
        QTest::newRow("a reply stamped before the last keeps the wait")
            << QStringLiteral("[default]\ncommLossMinutes=10\n")
            << QStringList{"1000 25", "400 25", "1000 -", "1599 -", "1600 -"}
            << QStringList{"1600 commLoss raised"};
    }
    void oneSensor()
    {
        QFETCH(QString, ini);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        AlarmEngine engine(rules(ini));
        QStringList got;
        qint64 last = 0;
        for (const QString &step : steps) {
            const qsizetype blank = step.indexOf(u' ');
            const qint64 t = at(step.left(blank).toDouble());
            QString reading = step.mid(blank + 1);
            QList<AlarmEvent> events;
            if (reading != QLatin1String("-")) {
                QList<int> suspect;
                if (reading.endsWith(u'*')) {
                    reading.chop(1);
                    suspect << 1;
                }
                Reading r = reading == QStringLiteral("未接")   ? state(1, Reading::State::NotConnected)
                            : reading == QStringLiteral("未识") ? state(1, Reading::State::NotRecognised)
                                                                : temperature(1, reading.toDouble());
                events = engine.evaluateReply(kModule, 1, t, {r}, suspect);
            }
            events += engine.tick(t);
            for (const AlarmEvent &e : events) {
                QVERIFY2(e.timeMs >= last, qPrintable(describe(e)));
                last = e.timeMs;
                got << describe(e);
            }
        }
        QCOMPARE(got, expected);
    }

    // rise24h against the same sensor's reading of about a day before, from the history: the
    // nearest within an hour either side, none across a gap.
    void riseOverADay_data()
    {
        QTest::addColumn<QList<double>>("historyHours"); // hours before the first reading
        QTest::addColumn<QList<double>>("historyValues");
        QTest::addColumn<QList<double>>("readings"); // one a minute from t = 0
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("a rise of more than rise24h")
            << QList<double>{24} << QList<double>{20} << QList<double>{22, 23.5, 23.5}
            << QStringList{"120 rise24h raised"};
        QTest::newRow("a rise of exactly rise24h is none")
            << QList<double>{24} << QList<double>{20} << QList<double>{23, 23, 23} << QStringList{};
        QTest::newRow("the day before taken from 50 minutes off")
            << QList<double>{23.2} << QList<double>{20} << QList<double>{23.5, 23.5}
            << QStringList{"60 rise24h raised"};
        QTest::newRow("the nearest of several")
            << QList<double>{25.5, 24.1, 22.6} << QList<double>{10, 22, 10} << QList<double>{24.5, 25.5, 25.5}
            << QStringList{"120 rise24h raised"};
        QTest::newRow("a gap around a day before: no rise is judged")
            << QList<double>{26, 22} << QList<double>{10, 10} << QList<double>{30, 30, 30} << QStringList{};
        QTest::newRow("no history at all")
            << QList<double>{} << QList<double>{} << QList<double>{30, 30} << QStringList{};
        QTest::newRow("clears below the limit minus the deadband")
            << QList<double>{24} << QList<double>{20} << QList<double>{24, 24, 22.6, 22.4}
            << QStringList{"60 rise24h raised", "180 rise24h cleared"};
    }
    void riseOverADay()
    {
        QFETCH(QList<double>, historyHours);
        QFETCH(QList<double>, historyValues);
        QFETCH(QList<double>, readings);
        QFETCH(QStringList, expected);
        DayBefore history;
        for (qsizetype i = 0; i < historyHours.size(); ++i)
            history.readings.insert(at(-historyHours[i] * 3600), historyValues[i]);
        AlarmEngine engine(rules(QStringLiteral("[default]\nhigh=off\nhighHigh=off\nrise24h=3\ndeadband=0.5\n"
                                                "delayReadings=2\n")),
                           SiteNames{}, [&](const ModuleId &, int, qint64 target, qint64 tolerance) {
                               return history.channel(target, tolerance);
                           });
        QStringList got;
        for (qsizetype i = 0; i < readings.size(); ++i) {
            for (const AlarmEvent &e :
                 engine.evaluateReply(kModule, 1, at(60.0 * double(i)), {temperature(1, readings[i])}))
                got << describe(e);
        }
        QCOMPARE(got, expected);
    }

    // The readings of a day before are looked up once per channel and again only after ten
    // minutes: a reply of 160 readings must not cost 160 queries of the store every time.
    // Across a gap the standing alarm is kept, not cleared for want of a yardstick.
    void riseLookupsAndGaps()
    {
        DayBefore history;
        history.readings.insert(at(-24 * 3600), 20);
        AlarmEngine engine(
            rules(QStringLiteral("[default]\nhigh=off\nhighHigh=off\nrise24h=3\ndelayReadings=1\n")),
            SiteNames{}, [&](const ModuleId &, int, qint64 target, qint64 tolerance) {
                return history.channel(target, tolerance);
            });
        QCOMPARE(engine.evaluateReply(kModule, 1, at(0), {temperature(1, 24)}).size(), 1);
        for (int s = 10; s < 600; s += 10)
            QVERIFY(engine.evaluateReply(kModule, 1, at(s), {temperature(1, 24)}).isEmpty());
        QCOMPARE(history.lookups, 1);
        // Ten minutes on, the day before falls into a gap: asked again, nothing found, the alarm stays.
        history.readings.clear();
        QVERIFY(engine.evaluateReply(kModule, 1, at(600), {temperature(1, 10)}).isEmpty());
        QCOMPARE(history.lookups, 2);
        QVERIFY(engine.alarm({kModule, 1, 1, AlarmKind::Rise24h})->conditionActive);
        // Back: measured against it, the low reading clears.
        history.readings.insert(at(1200 - 24 * 3600), 20);
        const QList<AlarmEvent> e = engine.evaluateReply(kModule, 1, at(1200), {temperature(1, 10)});
        QCOMPARE(e.size(), 1);
        QCOMPARE(e[0].type, AlarmEvent::Type::Cleared);
    }

    // Acknowledging and shelving, with who and when.
    void acknowledgeAndShelve()
    {
        AlarmEngine engine(rules(QStringLiteral("[default]\ndelayReadings=1\n")));
        const AlarmKey high{kModule, 1, 1, AlarmKind::High};
        engine.evaluateReply(kModule, 1, at(0), {temperature(1, 36)});
        QCOMPARE(engine.alarm(high)->state, AlarmState::ActiveUnacknowledged);
        QCOMPARE(engine.unacknowledgedCount(), 1);

        auto ack = engine.acknowledge(high, QStringLiteral("张工"), at(5));
        QVERIFY(ack);
        QCOMPARE(ack->alarm.state, AlarmState::ActiveAcknowledged);
        QCOMPARE(ack->operatorName, QStringLiteral("张工"));
        QCOMPARE(ack->alarm.acknowledgedMs, at(5));
        QCOMPARE(engine.unacknowledgedCount(), 0);
        QVERIFY(!engine.acknowledge(high, QStringLiteral("张工"), at(6))); // once is enough

        // Acknowledged, then cleared: gone.
        QList<AlarmEvent> e = engine.evaluateReply(kModule, 1, at(10), {temperature(1, 30)});
        QCOMPARE(e.size(), 1);
        QCOMPARE(e[0].alarm.state, AlarmState::Normal);
        QVERIFY(!engine.alarm(high));

        // Cleared before anyone looked: it waits for acknowledgement, then goes.
        engine.evaluateReply(kModule, 1, at(20), {temperature(1, 36)});
        engine.evaluateReply(kModule, 1, at(30), {temperature(1, 30)});
        QCOMPARE(engine.alarm(high)->state, AlarmState::ClearedUnacknowledged);
        QCOMPARE(engine.unacknowledgedCount(), 1);
        ack = engine.acknowledge(high, QStringLiteral("李工"), at(35));
        QCOMPARE(ack->alarm.state, AlarmState::Normal);
        QCOMPARE(engine.count(), 0);

        // Shelved for a minute: what happens meanwhile makes no event; when the minute is over the
        // alarm is what its condition calls for.
        engine.evaluateReply(kModule, 1, at(40), {temperature(1, 36)});
        QVERIFY(!engine.shelve(high, at(30), QStringLiteral("李工"), at(41))); // until a time already past
        const auto shelved = engine.shelve(high, at(101), QStringLiteral("李工"), at(41));
        QVERIFY(shelved);
        QCOMPARE(shelved->alarm.state, AlarmState::Shelved);
        QCOMPARE(shelved->alarm.shelvedUntilMs, at(101));
        QCOMPARE(engine.unacknowledgedCount(), 0);
        QVERIFY(engine.evaluateReply(kModule, 1, at(50), {temperature(1, 30)}).isEmpty());
        QVERIFY(engine.evaluateReply(kModule, 1, at(60), {temperature(1, 37)}).isEmpty());
        QVERIFY(engine.tick(at(100)).isEmpty());
        e = engine.tick(at(101));
        QCOMPARE(e.size(), 1);
        QCOMPARE(e[0].type, AlarmEvent::Type::Unshelved);
        QCOMPARE(e[0].alarm.state, AlarmState::ActiveUnacknowledged);

        // Shelved and cleared meanwhile: unshelving ends it.
        engine.shelve(high, at(500), QStringLiteral("李工"), at(110));
        engine.evaluateReply(kModule, 1, at(120), {temperature(1, 30)});
        const auto un = engine.unshelve(high, QStringLiteral("李工"), at(130));
        QCOMPARE(un->alarm.state, AlarmState::Normal);
        QCOMPARE(un->operatorName, QStringLiteral("李工"));
        QCOMPARE(engine.count(), 0);
    }

    // A module that falls silent: one CommLoss, its sensor alarms suppressed while it lasts, and
    // counted again when it answers.
    void lostModuleSuppressesItsSensors()
    {
        AlarmEngine engine(rules(QStringLiteral("[default]\ndelayReadings=1\ncommLossMinutes=10\n")));
        const ModuleId other{0xC0A80115, 1};
        QList<Reading> hot;
        for (int p = 1; p <= 160; ++p)
            hot << temperature(p, 40);
        QCOMPARE(engine.evaluateReply(kModule, 1, at(0), hot).size(), 160);
        engine.evaluateReply(other, 1, at(0), {temperature(1, 36)});
        QCOMPARE(engine.unacknowledgedCount(), 161);
        engine.evaluateReply(other, 1, at(590), {temperature(1, 36)});

        const QList<AlarmEvent> lost = engine.tick(at(600));
        QCOMPARE(lost.size(), 1);
        QCOMPARE(lost[0].alarm.key, (AlarmKey{kModule, 0, 0, AlarmKind::CommLoss}));
        QCOMPARE(lost[0].alarm.value, 10.0);
        QCOMPARE(lost[0].alarm.limit, 10.0);
        QVERIFY(engine.tick(at(700)).isEmpty()); // still lost: no second one
        // The lost module's 160 are suppressed; the other module's alarm still counts.
        QCOMPARE(engine.unacknowledgedCount(), 2);
        QVERIFY(engine.alarm({kModule, 1, 77, AlarmKind::High})->suppressed);
        QVERIFY(!engine.alarm({other, 1, 1, AlarmKind::High})->suppressed);

        const QList<AlarmEvent> back = engine.evaluateReply(kModule, 1, at(800), hot);
        QCOMPARE(back.size(), 1);
        QCOMPARE(back[0].type, AlarmEvent::Type::Cleared);
        QCOMPARE(back[0].alarm.key.kind, AlarmKind::CommLoss);
        QCOMPARE(engine.unacknowledgedCount(), 162); // 160 + the other + the CommLoss cleared unacknowledged
        QVERIFY(!engine.alarm({kModule, 1, 77, AlarmKind::High})->suppressed);
    }

    // A module that dialled in and never sent a whole reply is lost as well; one never heard of is not.
    void commLossCountsFromConnect()
    {
        AlarmEngine engine(rules(QStringLiteral("[default]\ncommLossMinutes=1\n")));
        engine.moduleConnected(kModule, at(0));
        QVERIFY(engine.tick(at(59)).isEmpty());
        QCOMPARE(engine.tick(at(60)).size(), 1);
    }

    // 1,600 sensors crossing at once over ten channel replies: one notification group.
    void floodIsOneGroup()
    {
        AlarmEngine engine(rules(QStringLiteral("[default]\nhigh=35\nhighHigh=off\ndelayReadings=1\n")));
        QList<Reading> hot;
        for (int p = 1; p <= 160; ++p)
            hot << temperature(p, 40);
        int opened = 0;
        int raised = 0;
        int lastSize = 0;
        for (int c = 1; c <= 10; ++c) {
            for (const AlarmEvent &e : engine.evaluateReply(kModule, c, at(0.3 * c), hot)) {
                opened += e.opensGroup;
                raised += e.type == AlarmEvent::Type::Raised;
                lastSize = e.groupSize;
            }
        }
        QCOMPARE(raised, 1600);
        QCOMPARE(opened, 1);
        QCOMPARE(lastSize, 1600);
        QCOMPARE(engine.alarms().size(), 1600);
        // A crossing well after is news of its own.
        const QList<AlarmEvent> later =
            engine.evaluateReply(ModuleId{0xC0A80115, 1}, 1, at(60), {temperature(1, 40)});
        QCOMPARE(later.size(), 1);
        QVERIFY(later[0].opensGroup);
        QCOMPARE(later[0].groupSize, 1);
    }

    // Limits per module (by its name in the names file or by IP-ADDRESS) and per channel.
    void overridesByNameAndChannel_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<double>("celsius");
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("raised");
        QTest::newRow("named module's own channel 2: 28") << 2 << 28.5 << true << true;
        QTest::newRow("named module's channel 1: 30, not 28") << 1 << 28.5 << true << false;
        QTest::newRow("named module's channel 1 past 30") << 1 << 30.5 << true << true;
        QTest::newRow("unnamed: by IP-ADDRESS, 33") << 1 << 33.5 << false << true;
        QTest::newRow("unnamed: not the name's 30") << 1 << 30.5 << false << false;
    }
    void overridesByNameAndChannel()
    {
        QFETCH(int, channel);
        QFETCH(double, celsius);
        QFETCH(bool, named);
        QFETCH(bool, raised);
        SiteNames names;
        if (named)
            names = SiteNames::parse(QStringLiteral("[module 192.168.1.20-1]\nname=3号仓\n"));
        AlarmEngine engine(rules(QStringLiteral("[default]\nhigh=35\ndelayReadings=1\n"
                                                "[module 3号仓]\nhigh=30\n"
                                                "[module 3号仓 channel 2]\nhigh=28\n"
                                                "[module 192.168.1.20-1]\nhigh=33\n")),
                           names);
        const QList<AlarmEvent> e = engine.evaluateReply(kModule, channel, at(0), {temperature(1, celsius)});
        QCOMPARE(e.size(), raised ? 1 : 0);
        if (raised && named)
            QCOMPARE(e[0].alarm.moduleName, QStringLiteral("3号仓"));
    }

    // New rules apply to the next reading; a raised alarm clears by the new limit.
    void newRulesApplyNext()
    {
        AlarmEngine engine(rules(QStringLiteral("[default]\nhigh=35\ndelayReadings=1\n")));
        QCOMPARE(engine.evaluateReply(kModule, 1, at(0), {temperature(1, 36)}).size(), 1);
        engine.setRules(rules(QStringLiteral("[default]\nhigh=40\ndeadband=0.5\ndelayReadings=1\n")));
        const QList<AlarmEvent> e = engine.evaluateReply(kModule, 1, at(10), {temperature(1, 36)});
        QCOMPARE(e.size(), 1);
        QCOMPARE(e[0].type, AlarmEvent::Type::Cleared);
        QVERIFY(engine.evaluateReply(kModule, 1, at(20), {temperature(1, 39)}).isEmpty());
    }

    // A noted position (from the history, after a restart) that reads 未接 is a lost sensor.
    void sensorReadBeforeRestart()
    {
        AlarmEngine engine(rules(QStringLiteral("[default]\ndelayReadings=1\n")));
        engine.noteSensorRead(kModule, 3, 12);
        const QList<AlarmEvent> e = engine.evaluateReply(
            kModule, 3, at(0),
            {state(11, Reading::State::NotConnected), state(12, Reading::State::NotConnected)});
        QCOMPARE(e.size(), 1);
        QCOMPARE(e[0].alarm.key, (AlarmKey{kModule, 3, 12, AlarmKind::SensorLost}));
        QVERIFY(std::isnan(e[0].alarm.value));
    }

    // What a value box's tooltip and the overview's count read.
    void perSensorAndModule()
    {
        AlarmEngine engine(rules(QStringLiteral("[default]\ndelayReadings=1\n")));
        const ModuleId other{0xC0A80115, 1};
        engine.evaluateReply(kModule, 2, at(0), {temperature(1, 46), temperature(2, 36), temperature(3, 20)});
        engine.evaluateReply(other, 2, at(0), {temperature(3, 36)});
        QCOMPARE(engine.conditionsAt(kModule, 2, 1),
                 (QList<AlarmKind>{AlarmKind::High, AlarmKind::HighHigh}));
        QCOMPARE(alarmTooltipText(engine.conditionsAt(kModule, 2, 1)), QStringLiteral("报警：高温、超高温"));
        QCOMPARE(engine.conditionsAt(kModule, 2, 3), QList<AlarmKind>{});
        QCOMPARE(alarmTooltipText({}), QString());
        QCOMPARE(engine.conditionsAt(kModule, 7, 1), QList<AlarmKind>{});
        QCOMPARE(engine.countOf(kModule), 3);
        QCOMPARE(engine.countOf(other), 1);
        // Cleared but not acknowledged: still listed, no longer in the tooltip.
        engine.evaluateReply(kModule, 2, at(10), {temperature(1, 20)});
        QCOMPARE(engine.conditionsAt(kModule, 2, 1), QList<AlarmKind>{});
        QCOMPARE(engine.countOf(kModule), 3);
    }

    // Places at the edges of what a module can name keep apart and come back whole: the highest
    // IP, address, channel and position; a channel beyond what a reply names is not checked, and
    // a key no alarm can have finds nothing.
    void placesAtTheEdges()
    {
        AlarmEngine engine(rules(QStringLiteral("[default]\ndelayReadings=1\n")));
        const ModuleId top{0xFFFFFFFF, 255}, low{0, 0};
        engine.evaluateReply(top, AlarmEngine::kMaxChannel, at(0),
                             {temperature(1, 40), temperature(AlarmEngine::kMaxPosition, 36)});
        engine.evaluateReply(low, 1, at(0), {temperature(AlarmEngine::kMaxPosition, 40)});
        engine.evaluateReply(top, AlarmEngine::kMaxChannel + 1, at(0), {temperature(1, 40)});
        QCOMPARE(engine.count(), 3);
        QCOMPARE(engine.countOf(top), 2);
        QCOMPARE(engine.countOf(low), 1);
        const AlarmKey edge{top, AlarmEngine::kMaxChannel, AlarmEngine::kMaxPosition, AlarmKind::High};
        const Alarm *a = engine.alarm(edge);
        QVERIFY(a);
        QVERIFY(a->key == edge);
        QCOMPARE(a->value, 36.0);
        QVERIFY(engine.acknowledge(edge, QStringLiteral("op"), at(1)));
        QCOMPARE(engine.alarm(edge)->state, AlarmState::ActiveAcknowledged);
        QVERIFY(engine.alarm({low, 1, AlarmEngine::kMaxPosition, AlarmKind::High}));
        QVERIFY(!engine.alarm({low, 1, AlarmEngine::kMaxPosition, AlarmKind::HighHigh}));
        for (const AlarmKey &none : {AlarmKey{top, AlarmEngine::kMaxChannel + 1, 1, AlarmKind::High},
                                     AlarmKey{ModuleId{0, 256}, 1, 1, AlarmKind::High},
                                     AlarmKey{low, 1, AlarmEngine::kMaxPosition + 1, AlarmKind::High}})
            QVERIFY(!engine.alarm(none));
        QStringList listed;
        for (const Alarm &x : engine.alarms())
            listed << QStringLiteral("%1-%2 %3 %4 %5")
                          .arg(x.key.module.ipv4)
                          .arg(x.key.module.address)
                          .arg(x.key.channel)
                          .arg(x.key.position)
                          .arg(kindKey(x.key.kind));
        listed.sort();
        QCOMPARE(listed,
                 (QStringList{QStringLiteral("0-0 1 255 high"), QStringLiteral("4294967295-255 8191 1 high"),
                              QStringLiteral("4294967295-255 8191 255 high")}));
    }

    // Many alarms share few texts (module names, operators): each alarm still gives back its own,
    // a null text stays null and an empty one empty, and the names a raise took stay with it
    // after the names change.
    void textsOfEachAlarm()
    {
        const ModuleId named{0xC0A80114, 1}, other{0xC0A80115, 2}, unnamed{0xC0A80116, 3};
        const SiteNames first = SiteNames::parse(QStringLiteral("[module 192.168.1.20-1]\nname=3号仓\n"
                                                                "[module 192.168.1.21-2]\nname=7号仓\n"));
        AlarmEngine engine(rules(QStringLiteral("[default]\ndelayReadings=1\n")), first);
        for (const ModuleId &m : {named, other, unnamed})
            engine.evaluateReply(m, 1, at(0), {temperature(1, 36), temperature(2, 36), temperature(3, 36)});
        QCOMPARE(engine.count(), 9);
        const struct {
            ModuleId module;
            int position;
            QString by; // acknowledged by; null: not acknowledged
        } acks[] = {
            {named, 1, QStringLiteral("张工")}, {named, 2, QStringLiteral("")},   {other, 1, QStringLiteral("李工")},
            {other, 3, QStringLiteral("张工")}, {unnamed, 2, QStringLiteral("李工")},
        };
        for (const auto &a : acks)
            QVERIFY(engine.acknowledge({a.module, 1, a.position, AlarmKind::High}, a.by, at(1)));
        QVERIFY(engine.shelve({unnamed, 1, 3, AlarmKind::High}, at(600), QStringLiteral("王工"), at(2)));
        engine.setNames(SiteNames::parse(QStringLiteral("[module 192.168.1.20-1]\nname=新名\n")));

        int seen = 0;
        for (const Alarm &a : engine.alarms()) {
            const QString key = QStringLiteral("%1 %2").arg(a.key.module.key()).arg(a.key.position);
            const QString name = first.moduleName(a.key.module);
            QVERIFY2(a.moduleName == name && a.moduleName.isNull() == name.isNull(), qPrintable(key));
            QString by;
            for (const auto &x : acks) {
                if (x.module == a.key.module && x.position == a.key.position)
                    by = x.by;
            }
            QVERIFY2(a.acknowledgedBy == by && a.acknowledgedBy.isNull() == by.isNull(), qPrintable(key));
            const bool shelved = a.key.module == unnamed && a.key.position == 3;
            QCOMPARE(a.state, shelved          ? AlarmState::Shelved
                              : by.isNull() ? AlarmState::ActiveUnacknowledged
                                            : AlarmState::ActiveAcknowledged);
            QCOMPARE(a.shelvedBy, shelved ? QStringLiteral("王工") : QString());
            // One alarm looked up on its own reads the same as in the list.
            const Alarm *one = engine.alarm(a.key);
            QVERIFY(one);
            QCOMPARE(one->id, a.id);
            QCOMPARE(one->moduleName, a.moduleName);
            QCOMPARE(one->acknowledgedBy, a.acknowledgedBy);
            QCOMPARE(one->shelvedBy, a.shelvedBy);
            ++seen;
        }
        QCOMPARE(seen, 9);
        // A raise after the names changed takes the new name.
        engine.evaluateReply(named, 2, at(10), {temperature(1, 36)});
        QCOMPARE(engine.alarm({named, 2, 1, AlarmKind::High})->moduleName, QStringLiteral("新名"));
        QCOMPARE(engine.alarm({named, 1, 1, AlarmKind::High})->moduleName, QStringLiteral("3号仓"));
    }

    // An alarm's figures come back exactly as they were, whether they fit the engine's compact
    // form or not: a limit that is no whole number of hundredths, an acknowledgement long after
    // the raise, a flood of many channels with one such alarm among them. Each is counted once
    // and ends when it clears.
    void figuresComeBackExactly()
    {
        const struct {
            const char *name;
            QString rules;
            double dayBefore; // NaN: no history
            double reading;
            qint64 ackAfterMs;
            AlarmKind kind;
            double limit;
            int position = 80; // the history of a day before has position 1 only
        } cases[] = {
            {"whole hundredths", QStringLiteral("[default]\ndelayReadings=1\n"), NAN, 38.01, 1000,
             AlarmKind::High, 35},
            {"a limit between hundredths", QStringLiteral("[default]\nhigh=35.005\ndelayReadings=1\n"), NAN,
             35.01, 1000, AlarmKind::High, 35.005},
            {"a rise off the hundredths",
             QStringLiteral("[default]\nhigh=off\nhighHigh=off\nrise24h=3.333\ndelayReadings=1\n"), 20.01, 25,
             1000, AlarmKind::Rise24h, 20.01 + 3.333, 1},
            {"acknowledged 60 days on", QStringLiteral("[default]\ndelayReadings=1\n"), NAN, 35.99,
             60LL * 24 * 3600 * 1000, AlarmKind::High, 35},
            {"a reading past 327.67", QStringLiteral("[default]\ndelayReadings=1\n"), NAN, 400, 1000,
             AlarmKind::HighHigh, 45},
            {"acknowledged 49.7 days on, to the millisecond", QStringLiteral("[default]\ndelayReadings=1\n"),
             NAN, 36, 0xffffffffLL, AlarmKind::High, 35},
        };
        for (const auto &c : cases) {
            DayBefore history;
            if (!std::isnan(c.dayBefore))
                history.readings.insert(at(-24 * 3600), c.dayBefore);
            AlarmEngine engine(rules(c.rules), SiteNames{},
                               [&](const ModuleId &, int, qint64 target, qint64 tol) {
                                   return history.channel(target, tol);
                               });
            // Other channels full of plain alarms around it.
            for (int ch = 1; ch <= 3; ++ch) {
                QList<Reading> full;
                for (int p = 1; p <= 160; ++p)
                    full << temperature(p, ch == 2 && p == c.position ? c.reading : 40);
                engine.evaluateReply(kModule, ch, at(0), full);
            }
            const AlarmKey key{kModule, 2, c.position, c.kind};
            const int all = engine.count();
            QVERIFY2(all >= 3, c.name);
            const Alarm *a = engine.alarm(key);
            QVERIFY2(a, c.name);
            QVERIFY2(a->value == c.reading, c.name);
            QVERIFY2(a->limit == c.limit,
                     qPrintable(QStringLiteral("%1: %2").arg(c.name).arg(a->limit, 0, 'g', 17)));
            const quint64 id = a->id;
            QVERIFY(engine.acknowledge(key, QStringLiteral("张工"), at(0) + c.ackAfterMs));
            a = engine.alarm(key);
            QVERIFY2(a && a->id == id && a->state == AlarmState::ActiveAcknowledged, c.name);
            QCOMPARE(a->raisedMs, at(0));
            QCOMPARE(a->changedMs, at(0) + c.ackAfterMs);
            QVERIFY2(a->value == c.reading && a->limit == c.limit, c.name);
            QVERIFY2(engine.count() == all, c.name);
            QCOMPARE(engine.countOf(kModule), all);
            QCOMPARE(engine.countsByModule().value(kModule), all);
            QCOMPARE(engine.unacknowledgedCount(), all - 1);
            int listed = 0;
            for (const Alarm &x : engine.alarms())
                listed += x.key == key;
            QCOMPARE(listed, 1);
            // Cleared while acknowledged: gone, and only it.
            const QList<AlarmEvent> e =
                engine.evaluateReply(kModule, 2, at(0) + c.ackAfterMs + 1000, {temperature(c.position, 20)});
            const auto cleared =
                std::find_if(e.cbegin(), e.cend(), [&](const AlarmEvent &x) { return x.alarm.key == key; });
            QVERIFY2(cleared != e.cend() && cleared->type == AlarmEvent::Type::Cleared, c.name);
            QVERIFY2(cleared->alarm.value == 20 && cleared->alarm.limit == c.limit, c.name);
            QVERIFY2(!engine.alarm(key), c.name);
            QCOMPARE(engine.count(), all - 1);
            QCOMPARE(engine.unacknowledgedCount(), all - 1);
        }
        // Raised years after the first alarm the engine kept, and both still whole.
        AlarmEngine engine(rules(QStringLiteral("[default]\ndelayReadings=1\n")));
        engine.evaluateReply(kModule, 1, at(0), {temperature(1, 36)});
        const qint64 later = at(0) + 3LL * 365 * 24 * 3600 * 1000 + 7;
        engine.evaluateReply(kModule, 1, later, {temperature(1, 36), temperature(2, 37)});
        QCOMPARE(engine.alarm({kModule, 1, 1, AlarmKind::High})->raisedMs, at(0));
        QCOMPARE(engine.alarm({kModule, 1, 2, AlarmKind::High})->raisedMs, later);
        QCOMPARE(engine.alarm({kModule, 1, 2, AlarmKind::High})->value, 37.0);
        QCOMPARE(engine.count(), 2);
    }

    // The longest delay counts every kind of a sensor apart: a thousand readings past both limits
    // raise both on the thousandth, and a kind that fell back starts again from nothing.
    void longestDelay()
    {
        AlarmEngine engine(rules(QStringLiteral("[default]\nhigh=35\nhighHigh=45\ndelayReadings=1000\n")));
        for (int k = 1; k < 1000; ++k) {
            QVERIFY(
                engine
                    .evaluateReply(kModule, 1, at(k), {temperature(1, 50), temperature(2, k < 500 ? 40 : 50)})
                    .isEmpty());
        }
        const QList<AlarmEvent> e =
            engine.evaluateReply(kModule, 1, at(1000), {temperature(1, 50), temperature(2, 50)});
        QStringList got;
        for (const AlarmEvent &x : e)
            got << QStringLiteral("%1 %2").arg(x.alarm.key.position).arg(kindKey(x.alarm.key.kind));
        QCOMPARE(got, (QStringList{QStringLiteral("1 high"), QStringLiteral("1 highHigh"),
                                   QStringLiteral("2 high")}));
        QCOMPARE(engine.conditionsAt(kModule, 1, 1),
                 (QList<AlarmKind>{AlarmKind::High, AlarmKind::HighHigh}));
        QCOMPARE(engine.conditionsAt(kModule, 1, 2), QList<AlarmKind>{AlarmKind::High});
    }

    void newestFirst()
    {
        AlarmEngine engine(rules(QStringLiteral("[default]\ndelayReadings=1\n")));
        engine.evaluateReply(kModule, 1, at(0), {temperature(1, 36)});
        engine.evaluateReply(kModule, 2, at(10), {temperature(4, 36)});
        const QList<Alarm> a = engine.alarms();
        QCOMPARE(a.size(), 2);
        QCOMPARE(a[0].key.channel, 2);
        QCOMPARE(a[0].raisedMs, at(10));
    }
};

QTEST_GUILESS_MAIN(tst_AlarmEngine)
#include "tst_alarmengine.moc"
