// The two tiers of the history and the conversion of the old layout, on real SQLite files: a
// file the previous program wrote (fixtures/history-v1.sqlite) is converted with nothing lost,
// also when the conversion is interrupted; raw replies older than the raw cutoff become
// per-minute counts, means and extremes, which the chart and the export read with their
// resolution; a file of a newer program is only read.

#include "app/mainwindow.h"
#include "history/csvexport.h"
#include "history/historycontroller.h"
#include "history/historywriter.h"
#include "session/dialogs.h"
#include "session/session.h"
#include "v1fixture.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <map>

using namespace kx;
using namespace kx::test;

namespace {

constexpr qint64 kHour = 3600000;

struct Row {
    qint64 timeMs;
    int channel, position;
    Reading::State state;
    int hundredths;
    Suspicion suspect;
    bool operator==(const Row &) const = default;
    bool operator<(const Row &o) const
    {
        return std::tie(timeMs, channel, position) < std::tie(o.timeMs, o.channel, o.position);
    }
};

Row rowOf(const StoredReading &r)
{
    return {
        r.timeMs, r.channel, r.position, r.state, r.state == Reading::State::Temperature ? r.hundredths : 0,
        r.suspect};
}

// What the replies give back for one module, in the store's order.
std::vector<Row> expectedRows(const std::vector<ReplyRecord> &replies, quint32 ipv4, quint8 address)
{
    std::vector<Row> out;
    for (const ReplyRecord &r : replies)
        if (r.ipv4 == ipv4 && r.address == address)
            for (const RecordedReading &x : r.readings)
                out.push_back({r.timeMs, r.channel, x.position, x.state,
                               x.state == Reading::State::Temperature ? x.hundredths : 0, x.suspect});
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<Row> storedRows(HistoryStore &s, qint64 module)
{
    std::vector<Row> out;
    for (const StoredReading &r : everything(s, module))
        out.push_back(rowOf(r));
    return out;
}

QStringList tables(const QString &path)
{
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name"));
            while (q.next())
                out << q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
    return out;
}

QString copyFixture(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(kHistoryFile);
    QFile::copy(QStringLiteral(KX_FIXTURE_DIR "/history-v1.sqlite"), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// Three hours of channel 1, positions 1 to 3, one reply every 3 s from kT0 (an hour's start);
// the first of position 2 is a power-on value, one in the third hour a jump.
std::vector<ReplyRecord> threeHours()
{
    std::vector<ReplyRecord> out;
    for (int k = 0; k < 3600; ++k) {
        ReplyRecord r = reply(kT0 + 3000LL * k, 1, {});
        r.readings.push_back(temp(1, 2000 + k % 50));
        r.readings.push_back(k == 0 ? temp(2, 8500, Suspicion::PowerOnValue) : temp(2, 1000 - k % 7));
        r.readings.push_back(k == 3000 ? temp(3, 6000, Suspicion::Jump)
                                       : state(3, Reading::State::NotConnected));
        out.push_back(r);
    }
    return out;
}

// What a minute of position p of threeHours() keeps: count, mean, lowest, highest.
struct Minute {
    int count = 0;
    qint64 sum = 0;
    int lo = 0, hi = 0;
};
std::map<std::pair<qint64, int>, Minute> minutesOf(const std::vector<ReplyRecord> &replies, qint64 before)
{
    std::map<std::pair<qint64, int>, Minute> out;
    for (const ReplyRecord &r : replies) {
        if (r.timeMs >= before)
            continue;
        for (const RecordedReading &x : r.readings) {
            if (x.state != Reading::State::Temperature)
                continue;
            Minute &m = out[{r.timeMs / 60000 * 60000, x.position}];
            m.lo = m.count ? std::min(m.lo, x.hundredths) : x.hundredths;
            m.hi = m.count ? std::max(m.hi, x.hundredths) : x.hundredths;
            ++m.count;
            m.sum += x.hundredths;
        }
    }
    return out;
}

void pruneAll(HistoryStore &s, qint64 raw, qint64 keep)
{
    int steps = 0;
    for (int n = s.pruneStep(raw, keep, 2000); n != 0; n = s.pruneStep(raw, keep, 2000)) {
        QVERIFY2(n > 0, qPrintable(s.error()));
        QVERIFY(++steps < 1000);
    }
}

} // namespace

class tst_HistoryTiers : public QObject {
    Q_OBJECT
private slots:
    void oldLayoutIsConverted_data()
    {
        QTest::addColumn<bool>("interrupted");
        QTest::newRow("by the writer, a reply arriving meanwhile") << false;
        QTest::newRow("closed and opened again after every step") << true;
    }
    void oldLayoutIsConverted()
    {
        QFETCH(bool, interrupted);
        QTemporaryDir dir;
        const QString path = copyFixture(dir);
        int layout = -1;
        QCOMPARE(HistoryStore::inspect(path, &layout), QString());
        QCOMPARE(layout, 1);
        std::vector<ReplyRecord> replies = v1FixtureReplies();
        QList<ModuleEntry> modulesBefore;
        {
            // What the old program showed: modules and their newest readings.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM reading")) && q.next());
            QCOMPARE(q.value(0).toInt(), 2949);
            q = QSqlQuery();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("old"));

        if (interrupted) {
            int steps = 0;
            for (;;) {
                HistoryStore s;
                QVERIFY2(s.open(path), qPrintable(s.error()));
                QVERIFY(s.needsConversion() || steps > 0);
                const int n = s.convertStep(500);
                QVERIFY2(n >= 0, qPrintable(s.error()));
                if (!s.needsConversion())
                    break;
                QVERIFY(++steps < 100);
            }
            QVERIFY(steps >= 4); // 2,949 readings, about 500 a step
        } else {
            HistoryWriter w(path);
            QSignalSpy ready(&w, &HistoryWriter::ready);
            QSignalSpy converting(&w, &HistoryWriter::converting);
            w.start();
            const ReplyRecord late = reply(kT0 + 4 * kHour, 1, {temp(1, 1234)});
            QVERIFY(w.enqueue(late));
            replies.push_back(late);
            QVERIFY(ready.wait(20000));
            QVERIFY(!converting.isEmpty());
            QCOMPARE(converting.last()[0].toInt(), 100);
            QTRY_COMPARE(w.written(), quint64(1));
        }
        int after = 0;
        QCOMPARE(HistoryStore::inspect(path, &after), QString());
        QCOMPARE(after, kHistoryLayout);
        const QStringList t = tables(path);
        QVERIFY2(!t.contains(QStringLiteral("reading")) && !t.contains(QStringLiteral("minute")),
                 qPrintable(t.join(' ')));

        HistoryStore s;
        QVERIFY(s.open(path));
        QVERIFY(!s.needsConversion());
        const QList<ModuleEntry> modules = s.modules();
        QCOMPARE(modules.size(), 2);
        QCOMPARE(modules[0].name(), QStringLiteral("地址1 192.168.1.20"));
        QCOMPARE(modules[1].name(), QStringLiteral("地址7 127.0.0.1"));
        for (const ModuleEntry &m : modules) {
            const std::vector<Row> want = expectedRows(replies, m.ipv4, m.address);
            const std::vector<Row> got = storedRows(s, m.id);
            QCOMPARE(got.size(), want.size());
            for (size_t k = 0; k < got.size(); ++k)
                QVERIFY2(got[k] == want[k], qPrintable(QStringLiteral("%1 row %2").arg(m.name()).arg(k)));
        }
        // The newest reading of each sensor, the suspect marks and the chart come along too.
        const qint64 one = modules[0].id;
        const QList<StoredReading> latest = s.latest(one);
        QCOMPARE(latest.size(), 8 + 5);
        QCOMPARE(latest[0].hundredths, interrupted ? 2000 + 10 + (359 * 7 + 13) % 150 - 40 : 1234);
        QCOMPARE(latest.last().position, 160);
        QCOMPARE(s.suspects(one, 2, 7, 0, kT0 + 10 * kHour).value(0).suspect, Suspicion::PowerOnValue);
        QCOMPARE(s.suspects(one, 2, 160, 0, kT0 + 10 * kHour).value(0).suspect, Suspicion::Jump);
        const QList<TrendPoint> day = s.trend(one, 1, 3, kT0, kT0 + 3 * kHour + 1, 100);
        QVERIFY(day.size() > 50);
        int lo = 1 << 30;
        for (const ReplyRecord &r : v1FixtureReplies())
            if (r.channel == 1 && r.address == 1)
                lo = std::min(lo, r.readings[2].hundredths);
        QCOMPARE(std::min_element(day.cbegin(), day.cend(),
                                  [](auto &a, auto &b) { return a.hundredths < b.hundredths; })
                     ->hundredths,
                 lo);
    }

    // Raw replies older than the raw cutoff keep their minutes; older than the keep cutoff
    // nothing; the export and the chart say which is which.
    void tiers()
    {
        QTemporaryDir dir;
        HistoryStore s;
        QVERIFY(s.open(dir.filePath(kHistoryFile)));
        const std::vector<ReplyRecord> replies = threeHours();
        QVERIFY(s.record(replies));
        const qint64 module = s.modules()[0].id;
        const qint64 size3h = QFileInfo(dir.filePath(kHistoryFile)).size();

        // Raw cutoff half-way through the third hour: the first two hours become minutes.
        pruneAll(s, kT0 + 2 * kHour + 30 * 60000, std::numeric_limits<qint64>::min());
        const auto minutes = minutesOf(replies, kT0 + 2 * kHour);
        const QList<StoredReading> all = everything(s, module);
        qsizetype perMinute = 0;
        for (const StoredReading &r : all) {
            if (r.timeMs < kT0 + 2 * kHour) {
                QVERIFY(r.perMinute());
                const auto it = minutes.find({r.timeMs, r.position});
                QVERIFY(it != minutes.end());
                const Minute &m = it->second;
                QCOMPARE(r.minuteCount, m.count);
                QCOMPARE(r.minuteLow, m.lo);
                QCOMPARE(r.minuteHigh, m.hi);
                QVERIFY(std::abs(r.hundredths * m.count - m.sum) * 2 <= m.count);
                ++perMinute;
            } else {
                QVERIFY(!r.perMinute());
            }
        }
        QCOMPARE(perMinute, qsizetype(minutes.size()));
        QCOMPARE(perMinute, 120 * 2); // position 3 had no temperature then
        std::vector<Row> raw;
        for (const StoredReading &r : all)
            if (!r.perMinute())
                raw.push_back(rowOf(r));
        std::vector<ReplyRecord> lastHour(replies.begin() + 2400, replies.end());
        QCOMPARE(raw, expectedRows(lastHour, kModuleIp, 1));
        QVERIFY(s.suspects(module, 1, 2, 0, kT0 + 3 * kHour).isEmpty());
        QCOMPARE(s.suspects(module, 1, 3, 0, kT0 + 3 * kHour).size(), 1);
        QCOMPARE(s.latest(module).size(), 3);

        // The chart over all three hours: the minutes' extremes, then every reading.
        TrendInfo info;
        const QList<TrendPoint> line = s.trend(module, 1, 2, kT0, kT0 + 3 * kHour, 400, &info);
        QCOMPARE(info.minuteUntilMs, kT0 + 2 * kHour);
        // A minute's lowest a third into it, its highest two thirds.
        QVERIFY(line.contains(TrendPoint{kT0 + 20000, 994}));
        QVERIFY(line.contains(TrendPoint{kT0 + 40000, 8500}));
        for (qsizetype k = 1; k < line.size(); ++k)
            QVERIFY(line[k - 1].timeMs < line[k].timeMs);
        QVERIFY(std::any_of(line.cbegin(), line.cend(),
                            [](const TrendPoint &p) { return p.timeMs >= kT0 + 2 * kHour; }));
        TrendInfo none;
        s.trend(module, 1, 2, kT0 + 2 * kHour, kT0 + 3 * kHour, 400, &none);
        QCOMPARE(none.minuteUntilMs, 0);

        // The export: a minute's row, then a raw one, each saying so.
        const QString csv = dir.filePath(QStringLiteral("t.csv"));
        ModuleEntry m = s.modules()[0];
        const CsvExportResult r = exportCsv(s, {module, {1}, {2}, kT0, kT0 + 2 * kHour + 3001}, m, csv);
        QCOMPARE(r.status, CsvExportResult::Status::Written);
        QCOMPARE(r.rows, 120 + 2);
        const QList<QByteArray> lines = fileBytes(csv).split('\n');
        QVERIFY(lines[0].trimmed().endsWith(QStringLiteral(",可疑,分辨率,模块名称,通道名称,位置名称").toUtf8()));
        const Minute first = minutes.at({kT0, 2});
        QVERIFY2(lines[1].trimmed().endsWith(
                     QStringLiteral(",1,2,%1,,,每分钟平均（20次，最低%2，最高%3）,,,")
                         .arg(hundredthsText(int((first.sum * 2 + first.count) / (2 * first.count))),
                              hundredthsText(first.lo), hundredthsText(first.hi))
                         .toUtf8()),
                 lines[1].constData());
        QVERIFY2(lines[121].trimmed().endsWith(QStringLiteral(",1,2,9.94,,,原始读数,,,").toUtf8()),
                 lines[121].constData());
        QCOMPARE(s.count({module, {1}, {2}, kT0, kT0 + 2 * kHour + 3001}), 122);

        // Keep cutoff in the second hour: the first hour goes, the second stays whole.
        pruneAll(s, kT0 + 2 * kHour + 30 * 60000, kT0 + kHour + 30 * 60000);
        const QList<StoredReading> left = everything(s, module);
        QVERIFY(!left.isEmpty());
        QCOMPARE(left.first().timeMs, kT0 + kHour);
        QCOMPARE(left.last().timeMs, replies.back().timeMs);
        // Past everything: the channel and the module go.
        pruneAll(s, kT0 + 4 * kHour, kT0 + 4 * kHour);
        QVERIFY(s.modules().isEmpty());
        QVERIFY(everything(s, module).isEmpty());
        QVERIFY(size3h > 0);
    }

    // A file a newer program wrote is shown, never written, and said so once at start.
    void newerLayoutIsOnlyRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(kHistoryFile);
        {
            HistoryStore s;
            QVERIFY(s.open(path));
            const ReplyRecord r = fullReply(QDateTime::currentMSecsSinceEpoch() - 60000, 1, 8);
            QVERIFY(s.record({&r, 1}));
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version=%1").arg(kHistoryLayout + 1)));
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=DELETE")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        const QByteArray before = fileBytes(path);
        QFile(dir.filePath(QStringLiteral("ModSet.set"))).open(QIODevice::WriteOnly);
        {
            QFile f(dir.filePath(QStringLiteral("ModSet.set")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("1,2,8,1\r\n");
        }
        ScriptedDialogs dialogs;
        {
            MainWindow w({dir.path(), QStringList{QStringLiteral("127.0.0.2;255.255.255.255")}, &dialogs});
            QCOMPARE(dialogs.messages.size(), 1);
            QVERIFY2(dialogs.messages[0].text.contains(
                         QStringLiteral("由更新版本的程序写入（版本%1），只读打开，本次运行不记录历史数据")
                             .arg(kHistoryLayout + 1)),
                     qPrintable(dialogs.messages[0].text));
            QVERIFY(!w.history().isRecording());
            QCOMPARE(w.historyForm().cboHisModule->count(), 1);
            QVERIFY(w.historyForm().cmdHisQuery->isEnabled());
            ReadingsEvent e;
            e.timeMs = QDateTime::currentMSecsSinceEpoch();
            e.ipv4 = kModuleIp;
            e.address = 1;
            e.group = 1;
            e.readings.append({1, Reading::State::Temperature, 2500});
            w.session().publishReadings(e);
            QTest::qWait(50);
        }
        QCOMPARE(fileBytes(path), before);
    }
};

QTEST_MAIN(tst_HistoryTiers)
#include "tst_historytiers.moc"
