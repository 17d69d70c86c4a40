// The JSON text of one channel read, and of the bridge's stats.

#include "bridge/readingmessage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <tuple>

#include "schemacheck.h"

// Compares message texts byte for byte with hand-written JSON, then puts the same messages through
// a schema check. readings() runs once per table row and leaves its message in m_made; schema()
// takes them from there, so it depends on readings() having run first, which Qt Test gives by
// running slots in the order they are declared. names() reads its fields back through a JSON
// parser instead, and stats() compares one fixed text.
Q_DECLARE_METATYPE(kx::ReadError)

using namespace kx;

namespace {

// 2024-05-01T12:00:00.123Z
constexpr qint64 kTime = 1714564800123;

// Temperatures are whole hundredths of a degree, so the expected text is exact: 2512 must come out
// as 25.12 and 5 as 0.05.
Reading temperature(int position, int hundredths)
{
    return {position, Reading::State::Temperature, hundredths};
}

// The 0 is only a filler: a reading in one of these states must appear as null, not as 0.00.
Reading state(int position, Reading::State s)
{
    return {position, s, 0};
}

} // namespace

using Places = QList<QPair<int, QString>>;

class tst_ReadingMessage : public QObject {
    Q_OBJECT
    QList<QByteArray> m_made; // by readings(), for schema()
private slots:
    void readings_data()
    {
        // This sets the length of the "readings" array. The list of readings in the next column
        // may be shorter or longer than that.
        QTest::addColumn<int>("sensors");
        QTest::addColumn<QList<Reading>>("readings");
        QTest::addColumn<QList<int>>("suspect");
        QTest::addColumn<ReadError>("error");
        QTest::addColumn<QByteArray>("tail"); // what follows "channel": 2,
        using S = Reading::State;
        QTest::newRow("temperatures")
            << 3 << QList<Reading>{temperature(1, 2512), temperature(2, 5), temperature(3, 0)} << QList<int>{}
            << ReadError::None
            << QByteArray(
                   R"("ok": true, "readings": [25.12, 0.05, 0.00], "states": {}, "stateCodes": {}, "suspect": []})");
        // -10 and -2 hundredths have no whole degrees, so a sign taken from the whole part alone
        // would be lost: -10 must give -0.10, not 0.10.
        QTest::newRow("negative")
            << 3 << QList<Reading>{temperature(1, -10), temperature(2, -25535), temperature(3, -2)}
            << QList<int>{} << ReadError::None
            << QByteArray(
                   R"("ok": true, "readings": [-0.10, -255.35, -0.02], "states": {}, "stateCodes": {}, "suspect": []})");
        // Positions 2 and 3 are null in the array and explained under their position, counted from
        // 1: a label in "states", a code in "stateCodes". The 40000 shows that a high temperature
        // is written as it is, 400.00.
        QTest::newRow("states")
            << 4
            << QList<Reading>{temperature(1, 2512), state(2, S::NotConnected), state(3, S::NotRecognised),
                              temperature(4, 40000)}
            << QList<int>{} << ReadError::None
            << QByteArray(
                   R"("ok": true, "readings": [25.12, null, null, 400.00], "states": {"2": "未接", )"
                   R"("3": "未识"}, "stateCodes": {"2": "notConnected", "3": "notRecognised"}, "suspect": []})");
        QTest::newRow("short reply: nulls behind")
            << 4 << QList<Reading>{temperature(1, 100), temperature(2, 200)} << QList<int>{}
            << ReadError::None
            << QByteArray(R"("ok": true, "readings": [1.00, 2.00, null, null], )"
                          R"("states": {}, "stateCodes": {}, "suspect": []})");
        // An empty list with ReadError::None still counts as a good read: "ok" stays true and both
        // places are null.
        QTest::newRow("no reply")
            << 2 << QList<Reading>{} << QList<int>{} << ReadError::None
            << QByteArray(
                   R"("ok": true, "readings": [null, null], "states": {}, "stateCodes": {}, "suspect": []})");
        // Readings beyond the configured count are dropped: with one sensor, the 2.00 of position
        // 2 must not appear.
        QTest::newRow("more readings than sensors")
            << 1 << QList<Reading>{temperature(1, 100), temperature(2, 200)} << QList<int>{}
            << ReadError::None
            << QByteArray(
                   R"("ok": true, "readings": [1.00], "states": {}, "stateCodes": {}, "suspect": []})");
        // A failed read says why, and carries nothing of what may have come with it.
        for (const auto &[tag, error, name] :
             {std::tuple{"time-out", ReadError::Timeout, "timeout"}, std::tuple{"crc", ReadError::Crc, "crc"},
              std::tuple{"incomplete", ReadError::Incomplete, "incomplete"},
              std::tuple{"exception", ReadError::Exception, "exception"}})
            QTest::newRow(tag)
                << 3 << QList<Reading>{temperature(1, 100), state(2, S::NotConnected)} << QList<int>{1}
                << error
                << "\"ok\": false, \"error\": \"" + QByteArray(name) +
                       "\", \"readings\": [null, null, null], \"states\": {}, \"stateCodes\": {}, "
                       "\"suspect\": []}";
        // Suspect positions are only listed. Their values, 85.00 and 90.00, stay in the array.
        QTest::newRow("suspect")
            << 3 << QList<Reading>{temperature(1, 8500), temperature(2, 2000), temperature(3, 9000)}
            << QList<int>{1, 3} << ReadError::None
            << QByteArray(
                   R"("ok": true, "readings": [85.00, 20.00, 90.00], "states": {}, "stateCodes": {}, "suspect": [1, 3]})");
    }
    void readings()
    {
        QFETCH(int, sensors);
        QFETCH(QList<Reading>, readings);
        QFETCH(QList<int>, suspect);
        QFETCH(ReadError, error);
        QFETCH(QByteArray, tail);
        const QByteArray message = readingMessage(kTime, 3, 2, sensors, readings, suspect, error);
        // Kept before the first comparison, because a failing QCOMPARE leaves the function and
        // schema() would then miss this row's message.
        m_made << message;
        // Comparing text rather than parsed objects also fixes the order of the keys, the spacing
        // and the two decimals; a parser would take 0.00 and 0 for the same.
        QCOMPARE(message, R"({"time": "2024-05-01T12:00:00.123Z", "address": 3, "channel": 2, )" + tail);
        QJsonParseError parsed{};
        // The comparison above would pass if the table's text and the message were malformed in
        // the same way; parsing rules that out.
        QJsonDocument::fromJson(message, &parsed);
        QCOMPARE(parsed.error, QJsonParseError::NoError);
    }

    // Every message of the table above, and the stats, meet the published schema; messages that
    // break it are refused, so the check checks.
    void schema()
    {
        QList<QByteArray> messages = m_made;
        // The table has eleven rows. Running schema() alone leaves m_made empty and fails here
        // instead of quietly checking less.
        QVERIFY(messages.size() >= 10);
        using S = Reading::State;
        const QList<Reading> mixed{temperature(1, 2512), state(2, S::NotConnected),
                                   state(3, S::NotRecognised), temperature(4, -5535)};
        // These add what the table does not have: 160 sensors with only four readings, failed
        // reads that were handed readings, the stats, and messages with names. The first call
        // leaves the error out and so relies on its default.
        messages << readingMessage(kTime, 249, 10, 160, mixed, {1, 4})
                 << readingMessage(kTime, 1, 1, 4, {}, {}, ReadError::Timeout)
                 << readingMessage(kTime, 1, 1, 4, mixed, {1}, ReadError::Incomplete)
                 << statsMessage(kTime, BridgeStats{})
                 << readingMessage(kTime, 3, 2, 8, mixed, {1}, ReadError::None,
                                   readingNames("3号仓", "东1缆", {{1, "顶层"}, {8, "2.5m"}}))
                 << readingMessage(kTime, 3, 2, 8, {}, {}, ReadError::Crc, readingNames({}, {}, {{5, "第5层"}}));
        // Each text breaks one rule: a place numbered 0, an empty name, a failure without an
        // error, a success with one, a failure carrying a reading, a state at position 0, a label
        // where a code belongs, and a time without T, milliseconds and Z.
        const QList<QByteArray> wrong{
            R"({"time": "2024-05-01T12:00:00.123Z", "address": 3, "channel": 2, "places": {"0": "顶层"}, "ok": true, "readings": [1.0], "states": {}, "stateCodes": {}, "suspect": []})",
            R"({"time": "2024-05-01T12:00:00.123Z", "address": 3, "channel": 2, "name": "", "ok": true, "readings": [1.0], "states": {}, "stateCodes": {}, "suspect": []})",
            R"({"time": "2024-05-01T12:00:00.123Z", "address": 3, "channel": 2, "ok": false, "readings": [null], "states": {}, "stateCodes": {}, "suspect": []})",
            R"({"time": "2024-05-01T12:00:00.123Z", "address": 3, "channel": 2, "ok": true, "error": "crc", "readings": [1.0], "states": {}, "stateCodes": {}, "suspect": []})",
            R"({"time": "2024-05-01T12:00:00.123Z", "address": 3, "channel": 2, "ok": false, "error": "crc", "readings": [1.0], "states": {}, "stateCodes": {}, "suspect": []})",
            R"({"time": "2024-05-01T12:00:00.123Z", "address": 3, "channel": 2, "ok": true, "readings": [1.0], "states": {"0": "未接"}, "stateCodes": {}, "suspect": []})",
            R"({"time": "2024-05-01T12:00:00.123Z", "address": 3, "channel": 2, "ok": true, "readings": [1.0], "states": {}, "stateCodes": {"1": "未接"}, "suspect": []})",
            R"({"time": "2024-05-01 12:00:00", "address": 3, "channel": 2, "ok": true, "readings": [1.0], "states": {}, "stateCodes": {}, "suspect": []})",
        };
        // Good and bad texts go through in one call and the verdicts are matched by index, so
        // their number is checked before any is looked up.
        const QStringList verdicts = test::schemaVerdicts(messages + wrong);
        QCOMPARE(verdicts.size(), messages.size() + wrong.size());
        for (qsizetype i = 0; i < messages.size(); ++i)
            QVERIFY2(verdicts[i] == QLatin1String("ok"),
                     qPrintable(verdicts[i] + u' ' + QString::fromUtf8(messages[i])));
        // The bad texts come behind the good ones: with eleven rows and six added messages,
        // wrong[0] is judged by verdicts[17]. Asking for "bad:" keeps any other verdict from
        // passing as a refusal.
        for (qsizetype i = 0; i < wrong.size(); ++i)
            QVERIFY2(verdicts[messages.size() + i].startsWith(QLatin1String("bad:")), wrong[i].constData());
    }

    // The names file's fields: each only where it is given, text with quotes, backslashes and
    // Chinese carried over whole, places by position from 1.
    void names_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<Places>("places");
        QTest::newRow("nothing") << QString() << QString() << Places{};
        QTest::newRow("module only") << QStringLiteral("3号仓") << QString() << Places{};
        // Positions 1 and 160 are the first and the last of the 160 sensors that names() asks for.
        QTest::newRow("channel and places")
            << QString() << QStringLiteral("东1缆") << Places{{1, "顶层"}, {160, "底层"}};
        QTest::newRow("quotes and backslashes")
            << QStringLiteral("\"北\"\\仓") << QStringLiteral("a\\b") << Places{{2, "\"2.5m\""}};
    }
    void names()
    {
        QFETCH(QString, module);
        QFETCH(QString, channel);
        QFETCH(Places, places);
        const QByteArray names = readingNames(module, channel, places);
        // With nothing named the result is empty, not a set of empty fields.
        QCOMPARE(names.isEmpty(), module.isEmpty() && channel.isEmpty() && places.isEmpty());
        QJsonParseError error{};
        // The names are read out of a finished message, so the parser undoes the escaping and a
        // stray quote or backslash would show as a parse error.
        const QJsonObject o =
            QJsonDocument::fromJson(readingMessage(kTime, 3, 2, 160, {}, {}, ReadError::None, names), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        // toString() of a missing key is empty too, so only contains() tells a field left out from
        // one written empty.
        QCOMPARE(o.contains("name"), !module.isEmpty());
        QCOMPARE(o["name"].toString(), module);
        QCOMPARE(o.contains("channelName"), !channel.isEmpty());
        QCOMPARE(o["channelName"].toString(), channel);
        QCOMPARE(o.contains("places"), !places.isEmpty());
        // JSON keys are text, so position 160 is expected under "160". With no places this stays
        // empty and equals what toObject() gives for the missing key.
        QJsonObject expected;
        for (const auto &[position, label] : places)
            expected.insert(QString::number(position), label);
        QCOMPARE(o["places"].toObject(), expected);
        // A channel's name stands beside its number and does not replace it.
        QCOMPARE(o["channel"].toInt(), 2);
        QVERIFY(o["ok"].toBool());
    }

    // All eight counters have different values, so two that changed places in the text would be
    // noticed.
    void stats()
    {
        BridgeStats s;
        s.modules = 20;
        s.polls = 1000;
        s.timeouts = 3;
        s.crcFailures = 2;
        s.queued = 17;
        s.dropped = 1;
        s.published = 990;
        s.refused = 4;
        QCOMPARE(
            statsMessage(kTime, s),
            QByteArray(R"({"time": "2024-05-01T12:00:00.123Z", "modules": 20, "polls": 1000, "timeouts": 3, )"
                       R"("crcFailures": 2, "queued": 17, "dropped": 1, "published": 990, "refused": 4})"));
    }
};

// No application object is made, so nothing reached from these tests can count on a running event
// loop.
QTEST_APPLESS_MAIN(tst_ReadingMessage)
#include "tst_readingmessage.moc"
