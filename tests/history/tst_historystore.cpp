// The history store on real SQLite files: what goes in comes out, retention, the reduction of a
// chart line, damaged and unwritable files, a disk that fills up while recording.

#include "history/historywriter.h"
#include "historyfixture.h"

#include <QDir>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <map>
#include <sys/resource.h>
#include <unistd.h>

using namespace kx;
using namespace kx::test;

namespace {

struct Expected {
    qint64 timeMs;
    int channel, position;
    Reading::State state;
    int hundredths;
    Suspicion suspect;
};

bool same(const StoredReading &r, const Expected &e)
{
    return r.timeMs == e.timeMs && r.channel == e.channel && r.position == e.position && r.state == e.state &&
           (r.state != Reading::State::Temperature || r.hundredths == e.hundredths) && r.suspect == e.suspect;
}

// A sawtooth with spikes of unique height, one reading every 3 s.
int wave(qint64 k)
{
    if (k % 997 == 500)
        return 9000 + int(k % 7919); // spikes up
    if (k % 1009 == 300)
        return -3000 - int(k % 7907); // and down
    return 2000 + int(k % 200);
}

} // namespace

class tst_HistoryStore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { std::signal(SIGXFSZ, SIG_IGN); }

    void replyRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(kHistoryFile);
        {
            HistoryStore s;
            QVERIFY2(s.open(path), qPrintable(s.error()));
            const ReplyRecord a =
                reply(kT0, 2,
                      {temp(1, 2512), state(2, Reading::State::NotConnected),
                       state(3, Reading::State::NotRecognised), temp(4, 8500, Suspicion::PowerOnValue),
                       temp(5, -505, Suspicion::Jump)});
            const ReplyRecord other = reply(kT0 + 1000, 1, {temp(1, 100)}, 7, 0x7F000001);
            const ReplyRecord b = reply(kT0 + 3000, 2, {temp(1, 2520)});
            for (const ReplyRecord &r : {a, other, b})
                QVERIFY2(s.record({&r, 1}), qPrintable(s.error()));
        }
        QVERIFY(HistoryStore::inspect(path).isEmpty());
        HistoryStore s;
        QVERIFY(s.open(path));
        const QList<ModuleEntry> modules = s.modules();
        QCOMPARE(modules.size(), 2);
        QCOMPARE(modules[0].name(), QStringLiteral("地址1 192.168.1.20"));
        QCOMPARE(modules[0].lastMs, kT0 + 3000);
        QCOMPARE(modules[1].name(), QStringLiteral("地址7 127.0.0.1"));

        using S = Reading::State;
        const Expected rows[] = {
            {kT0, 2, 1, S::Temperature, 2512, Suspicion::None},
            {kT0, 2, 2, S::NotConnected, 0, Suspicion::None},
            {kT0, 2, 3, S::NotRecognised, 0, Suspicion::None},
            {kT0, 2, 4, S::Temperature, 8500, Suspicion::PowerOnValue},
            {kT0, 2, 5, S::Temperature, -505, Suspicion::Jump},
            {kT0 + 3000, 2, 1, S::Temperature, 2520, Suspicion::None},
        };
        const QList<StoredReading> all = everything(s, modules[0].id);
        QCOMPARE(all.size(), qsizetype(std::size(rows)));
        for (qsizetype k = 0; k < all.size(); ++k)
            QVERIFY2(same(all[k], rows[k]), qPrintable(QString::number(k)));

        const QList<StoredReading> latest = s.latest(modules[0].id);
        QCOMPARE(latest.size(), 5);
        QVERIFY(same(latest[0], rows[5]));
        QVERIFY(same(latest[3], rows[3]));

        const QList<StoredReading> jump = s.suspects(modules[0].id, 2, 5, kT0, kT0 + 1);
        QCOMPARE(jump.size(), 1);
        QVERIFY(same(jump[0], rows[4]));
        QVERIFY(s.suspects(modules[0].id, 2, 1, 0, kT0 + 10000).isEmpty());
        QCOMPARE(s.count({modules[0].id, {2}, {1, 4}, kT0, kT0 + 3001}), 3);
        QCOMPARE(s.count({modules[0].id, {2}, {1}, kT0 + 1, kT0 + 3000}), 0);
        // A chart line has the temperatures only.
        QCOMPARE(s.trend(modules[0].id, 2, 2, kT0, kT0 + 1, 100), QList<TrendPoint>{});
        QCOMPARE(s.trend(modules[0].id, 2, 1, kT0, kT0 + 3001, 100),
                 (QList<TrendPoint>{{kT0, 2512}, {kT0 + 3000, 2520}}));
    }

    // Queries one after another on one connection, stopped early or run out, give each its own
    // rows, and none leaves a read open on the file: the log of writes can still be emptied.
    void queriesLeaveNoReadOpen()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(kHistoryFile);
        HistoryStore w;
        QVERIFY2(w.open(path), qPrintable(w.error()));
        for (int k = 0; k < 20; ++k) {
            for (int ch = 1; ch <= 3; ++ch) {
                const ReplyRecord r = reply(kT0 + k * 3000, ch, {temp(1, 2000 + k), temp(2, 2100 + ch)});
                QVERIFY2(w.record({&r, 1}), qPrintable(w.error()));
            }
        }
        HistoryStore r;
        QVERIFY2(r.open(path), qPrintable(r.error()));
        const qint64 id = r.modules().value(0).id;
        for (int round = 0; round < 3; ++round) {
            int seen = 0;
            QVERIFY(r.forEach({id, {}, {}, 0, std::numeric_limits<qint64>::max()},
                              [&](const StoredReading &) { return ++seen < 5; }));
            QCOMPARE(seen, 5);
            QCOMPARE(r.count({id, {2}, {1}, kT0 + 3000 * 5, kT0 + 3000 * 15}), 10);
            QCOMPARE(r.count({id, {1, 3}, {}, kT0, kT0 + 3000 * (round + 1)}), 2 * 2 * (round + 1));
            int first = -1;
            QVERIFY(r.forEach({id, {3}, {1}, kT0 + 3000 * 7, kT0 + 3000 * 8}, [&](const StoredReading &x) {
                first = x.hundredths;
                return true;
            }));
            QCOMPARE(first, 2007);
        }
        QSqlDatabase other =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("checkpoint"));
        other.setDatabaseName(path);
        QVERIFY(other.open());
        {
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) && q.next());
            QCOMPARE(q.value(0).toInt(), 0); // not kept from it by a reader
        }
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("checkpoint"));
    }

    // A reply waits in the writer's queue packed: what packs comes back as it went, what would
    // lose something does not pack and goes through as it came. Positions out of order and a
    // position past 16 bits reach the latest readings each in its place.
    void queuedRepliesKeepEveryReading()
    {
        using S = Reading::State;
        const struct {
            const char *name;
            ReplyRecord reply;
            bool packs;
        } cases[] = {
            {"positions 1 to n", reply(kT0, 1, {temp(1, 2512), temp(2, -505), state(3, S::NotConnected)}), true},
            {"listed out of order", reply(kT0, 1, {temp(9, 100), temp(3, 300), temp(5, 500)}), true},
            {"states and suspects", reply(kT0, 1, {state(1, S::NotRecognised), temp(2, 8500, Suspicion::PowerOnValue),
                                                   temp(3, 4000, Suspicion::Jump)}),
             true},
            {"beyond a word", reply(kT0, 1, {temp(1, 40001), temp(2, -25536), temp(3, 1 << 20)}), true},
            {"none", reply(kT0, 1, {}), true},
            {"position past 16 bits", reply(kT0, 1, {temp(1, 100), temp(70000, 200)}), false},
            {"negative position", reply(kT0, 1, {temp(-1, 100), temp(2, 200)}), false},
        };
        for (const auto &c : cases) {
            const QByteArray packed = packReplyExactly(c.reply.readings);
            QVERIFY2(packed.isEmpty() == !c.packs, c.name);
            if (c.packs)
                QVERIFY2(unpackReplyReadings(packed) == c.reply.readings, c.name);
        }

        QTemporaryDir dir;
        const QString path = dir.filePath(kHistoryFile);
        {
            HistoryWriter w(path);
            w.start();
            for (const ReplyRecord &r :
                 {reply(kT0, 2, {temp(9, 900), temp(3, 300)}), reply(kT0 + 1000, 2, {temp(5, 500), temp(3, 310)}),
                  reply(kT0 + 2000, 2, {temp(70000, 7000), temp(1, 100)})})
                QVERIFY(w.enqueue(r));
            w.stop();
            QCOMPARE(w.written(), quint64(3));
            QVERIFY(w.peakQueued() >= 1);
            QVERIFY(w.peakQueuedBytes() > 0);
        }
        HistoryStore s;
        QVERIFY(s.open(path));
        const QList<StoredReading> latest = s.latest(s.modules()[0].id);
        QList<std::pair<int, int>> got;
        for (const StoredReading &r : latest)
            got.append({r.position, r.hundredths});
        // The file keeps positions in 16 bits: the one past them is there, where it lands is the file's.
        QCOMPARE(got.size(), 5);
        QCOMPARE(got.first(4), (QList<std::pair<int, int>>{{1, 100}, {3, 310}, {5, 500}, {9, 900}}));
        QCOMPARE(got[4].second, 7000);
    }

    // Readings older than the cutoff go in batches; sensors and modules left with nothing go too.
    void retention()
    {
        QTemporaryDir dir;
        HistoryStore s;
        QVERIFY(s.open(dir.filePath(kHistoryFile)));
        const qint64 cutoff = kT0 + 10 * 60000;
        std::vector<ReplyRecord> replies;
        for (int k = 0; k < 20; ++k) {
            const qint64 t = kT0 + k * 60000; // one a minute: ten before the cutoff, ten after
            replies.push_back(reply(t, 1, {temp(1, 2000 + k), temp(2, 2100 + k)}));
            if (k < 10) // channel 2 stops before the cutoff, and so does the second module
                replies.push_back(reply(t, 2, {temp(1, 3000 + k)}));
            if (k < 5)
                replies.push_back(reply(t, 1, {temp(1, 100)}, 9));
        }
        QVERIFY(s.record(replies));
        const qint64 module = s.modules()[0].id;
        int steps = 0;
        for (int n = s.pruneStep(cutoff, 3); n != 0; n = s.pruneStep(cutoff, 3)) {
            QVERIFY2(n > 0 && n <= 3, qPrintable(s.error()));
            QVERIFY(++steps < 100);
        }
        QVERIFY(steps >= 25 / 3); // 25 old readings, at most 3 at a time
        const QList<StoredReading> left = everything(s, module);
        QCOMPARE(left.size(), 20);
        for (const StoredReading &r : left)
            QVERIFY(r.timeMs >= cutoff && r.channel == 1);
        QCOMPARE(s.latest(module).size(), 2);
        QCOMPARE(s.modules().size(), 1);
        // The per-minute extremes of a week's chart go with the readings.
        QVERIFY(s.trend(module, 2, 1, kT0 - 3 * 86400000LL, kT0 + 4 * 86400000LL, 100).isEmpty());
        const QList<TrendPoint> week = s.trend(module, 1, 1, kT0 - 3 * 86400000LL, kT0 + 4 * 86400000LL, 100);
        QVERIFY(!week.isEmpty());
        for (const TrendPoint &p : week)
            QVERIFY(p.timeMs >= cutoff);
        QCOMPARE(s.pruneStep(cutoff, 3), 0);
    }

    void trendKeepsTheExtremes_data()
    {
        QTest::addColumn<qint64>("spanMs");
        QTest::addColumn<int>("columns");
        QTest::newRow("every reading, 36 s a column") << qint64(3600000) << 100;
        QTest::newRow("per-minute extremes, 29 min a column") << qint64(2 * 86400000LL) << 100;
        QTest::newRow("more columns than readings") << qint64(30000) << 100;
    }
    void trendKeepsTheExtremes()
    {
        QFETCH(qint64, spanMs);
        QFETCH(int, columns);
        QTemporaryDir dir;
        HistoryStore s;
        QVERIFY(s.open(dir.filePath(kHistoryFile)));
        std::vector<ReplyRecord> replies;
        const qint64 n = spanMs / 3000;
        for (qint64 k = 0; k < n; ++k)
            replies.push_back(reply(kT0 + 3000 * k, 1, {temp(1, wave(k))}));
        QVERIFY(s.record(replies));
        const qint64 module = s.modules()[0].id;

        // Every slice's lowest and highest reading, found the slow way.
        std::map<qint64, std::pair<TrendPoint, TrendPoint>> slices;
        for (qint64 k = 0; k < n; ++k) {
            const TrendPoint p{kT0 + 3000 * k, wave(k)};
            const qint64 slice = (p.timeMs - kT0) * columns / spanMs;
            auto [it, added] = slices.try_emplace(slice, p, p);
            if (p.hundredths < it->second.first.hundredths)
                it->second.first = p;
            if (p.hundredths > it->second.second.hundredths)
                it->second.second = p;
        }
        const QList<TrendPoint> line = s.trend(module, 1, 1, kT0, kT0 + spanMs, columns);
        QVERIFY(line.size() <= 2 * columns);
        for (qsizetype k = 1; k < line.size(); ++k)
            QVERIFY(line[k - 1].timeMs < line[k].timeMs);
        qsizetype expected = 0;
        for (const auto &[slice, lohi] : slices) {
            QVERIFY2(line.contains(lohi.first), qPrintable(QString::number(slice)));
            QVERIFY2(line.contains(lohi.second), qPrintable(QString::number(slice)));
            expected += lohi.first == lohi.second ? 1 : 2;
        }
        QCOMPARE(line.size(), expected);
    }

    void damagedFileIsLeftAlone_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a database") << "text"
                                        << "文件不是数据库或已损坏";
        QTest::newRow("first page overwritten") << "page"
                                                << "数据库文件已损坏";
        QTest::newRow("written by a newer program") << "version"
                                                    << "由更新版本的程序写入";
        QTest::newRow("a directory") << "directory"
                                     << "不是普通文件";
    }
    void damagedFileIsLeftAlone()
    {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(kHistoryFile);
        if (damage == QLatin1String("directory")) {
            QVERIFY(QDir(dir.path()).mkdir(kHistoryFile));
        } else if (damage == QLatin1String("text")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("time,temperature\r\n").repeated(300));
        } else {
            {
                HistoryStore s;
                QVERIFY(s.open(path));
                const ReplyRecord r = fullReply(kT0, 1, 40);
                QVERIFY(s.record({&r, 1}));
            }
            if (damage == QLatin1String("version")) {
                {
                    QSqlDatabase db =
                        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
                    db.setDatabaseName(path);
                    QVERIFY(db.open());
                    QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version=99")));
                    QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=DELETE")));
                    db.close();
                }
                QSqlDatabase::removeDatabase(QStringLiteral("raw"));
            } else {
                // Past the 100-byte file header: the page that holds the list of tables.
                QFile f(path);
                QVERIFY(f.open(QIODevice::ReadWrite));
                QVERIFY(f.seek(100));
                f.write(QByteArray(200, '\xA5'));
            }
        }
        const QByteArray before = fileBytes(path);
        const QStringList siblings = QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
        const QString why = HistoryStore::inspect(path);
        QVERIFY2(why.startsWith(reason), qPrintable(why));
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), siblings);
    }

    void unwritableFileFailsToOpen_data()
    {
        QTest::addColumn<bool>("sizeLimit");
        QTest::newRow("no room for a single page") << true;
        QTest::newRow("read-only file") << false;
    }
    void unwritableFileFailsToOpen()
    {
        QFETCH(bool, sizeLimit);
        QTemporaryDir dir;
        const QString path = dir.filePath(kHistoryFile);
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        if (sizeLimit) {
            // Writing past RLIMIT_FSIZE fails with EFBIG, for root too, once SIGXFSZ is ignored.
            rlimit none = saved;
            none.rlim_cur = 0;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &none), 0);
        } else {
            {
                HistoryStore s;
                QVERIFY(s.open(path));
            }
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
            if (::access(qPrintable(path), W_OK) == 0)
                QSKIP("write permission is not enforced for this user (root)");
        }
        HistoryStore s;
        const bool opened = s.open(path);
        setrlimit(RLIMIT_FSIZE, &saved);
        QVERIFY(!opened);
        QVERIFY(!s.isOpen());
        QVERIFY(!s.error().isEmpty());
        const ReplyRecord r = fullReply(kT0, 1, 4);
        QVERIFY(!s.record({&r, 1}));
    }

    // A disk that fills up stops the recording with one report; what was written stays whole.
    void fullDiskStopsRecording()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(kHistoryFile);
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        quint64 written = 0;
        {
            HistoryWriter w(path, 4096);
            QSignalSpy opened(&w, &HistoryWriter::opened);
            QSignalSpy failed(&w, &HistoryWriter::failed);
            w.start();
            QVERIFY(opened.wait());
            rlimit small = saved;
            small.rlim_cur = 256 * 1024;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
            for (int k = 0; k < 400; ++k)
                w.enqueue(fullReply(kT0 + 3000 * k, 1, 160));
            // The writer may fail before the last reply is queued: the spy has it already then.
            const bool stopped = !failed.isEmpty() || failed.wait(20000);
            setrlimit(RLIMIT_FSIZE, &saved);
            QVERIFY(stopped);
            QTest::qWait(50);
            QCOMPARE(failed.size(), 1);
            QVERIFY2(failed[0][0].toString().startsWith(QStringLiteral("磁盘空间不足")) ||
                         failed[0][0].toString().startsWith(QStringLiteral("读写文件出错")),
                     qPrintable(failed[0][0].toString()));
            QVERIFY(w.hasFailed());
            QVERIFY(!w.enqueue(fullReply(kT0 - 1, 1, 1)));
            written = w.written();
            QVERIFY(written > 0 && written < 400);
        }
        HistoryStore s;
        QVERIFY2(s.open(path), qPrintable(s.error()));
        std::map<qint64, int> perReply;
        for (const StoredReading &r : everything(s, s.modules()[0].id))
            ++perReply[r.timeMs];
        QCOMPARE(perReply.size(), size_t(written));
        for (const auto &[t, n] : perReply)
            QCOMPARE(n, 160);
    }
};

QTEST_GUILESS_MAIN(tst_HistoryStore)
#include "tst_historystore.moc"
