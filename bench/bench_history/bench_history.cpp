// The history's two figures:
//  - the window thread's time per recorded reply of 160 readings (judging every reading, the
//    value boxes' marks, the hand-over to the writer), while the writer thread writes;
//  - a chart line of one sensor over 30 days at one reading every 3 s (864,000 readings), from
//    the click on "查询" until the line is in the chart, and the paint that follows.
//
//  - the disk: ten channels of 160 every 3 s for 72 minutes (2.3 million readings) stored, the
//    file's bytes per reading after a checkpoint, the bytes the process writes per reply through
//    the writer thread (/proc/self/io write_bytes, checkpoints included), the bytes an aged
//    channel-hour takes, and from these a year at the default retention (30 days raw, 365 in
//    all); the map (newest of every sensor) and a CSV export of one channel over that store.
//
//   bench_history [replies]     2000 unless given

#include "app/mainwindow.h"
#include "history/csvexport.h"
#include "history/historycontroller.h"
#include "history/historywriter.h"
#include "session/dialogs.h"
#include "session/session.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

// Waits in an event loop, so the window's pending events are handled between the measured steps
// instead of piling up.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// The file is made of pairs of a name and a number, read until the name matches. The counter
// covers the whole process since its start, so callers subtract two readings of it. It is 0 when
// the file can't be read.
long long writeBytes()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "write_bytes:")
            return value;
    return 0;
}

// One statement on a connection of its own; the first column of the first row.
QVariant scalar(const QString &path, const QString &sql)
{
    QVariant v;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                v = q.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return v;
}

// Builds the k-th reply of a steady fleet, ten channels per round of 3 s and 30 ms between
// channels: k=25 is channel 6 of round 2, at t0 + 6150 ms. The readings follow from k alone, so
// each run stores the same values: a slow wave of 150 around 2000 with 0 to 10 added, which keeps
// neighbouring values close but not equal.
kx::ReplyRecord fleetReply(qint64 t0, qint64 k)
{
    kx::ReplyRecord r;
    r.timeMs = t0 + 3000 * (k / 10) + 30 * (k % 10);
    r.ipv4 = 0x7F000001;
    r.address = 1;
    r.channel = int(k % 10) + 1;
    r.readings.reserve(160);
    for (int p = 1; p <= 160; ++p)
        r.readings.push_back({p, kx::Reading::State::Temperature,
                              int(2000 + 150 * std::sin(double(k / 10) / 500.0 + p) + (k * 7 + p) % 11),
                              kx::Suspicion::None});
    return r;
}

// Takes the vector by value, so sorting leaves the caller's order alone. The index is q times the
// last index, cut to a whole number: of 5 values 0.5 gives the third and 1.0 the largest.
double percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[size_t(q * double(v.size() - 1))];
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // At least 10 replies, so each channel is read once. Text that is no number counts as 0 and so
    // becomes 10 as well.
    const int replies = argc > 1 ? std::max(std::atoi(argv[1]), 10) : 2000;

    // 1. Recording, one reply every 3 ms (a thousand times the design cycle's pace).
    double uiP50 = 0, uiP95 = 0, uiMax = 0;
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("ModSet.set")), "1,10,160,1\r\n");
        kx::ScriptedDialogs dialogs;
        kx::MainWindow window(
            {dir.path(), QStringList{QStringLiteral("127.0.0.2;255.255.255.255")}, &dialogs});
        kx::Session &session = window.session();
        const qint64 t0 = QDateTime::currentMSecsSinceEpoch();
        std::vector<double> ms;
        ms.reserve(size_t(replies));
        for (int k = 0; k < replies; ++k) {
            kx::ReadingsEvent e;
            // The events' own times advance by 300 ms, so each of the ten channels comes round
            // every 3 s in recorded time, however fast the loop really runs.
            e.timeMs = t0 + 300 * k;
            e.endpoint = QStringLiteral("127.0.0.1:40001");
            e.ipv4 = 0x7F000001;
            e.address = 1;
            e.group = k % 10 + 1;
            for (int p = 1; p <= 160; ++p) {
                // Drifting readings, a power-on value and a jump now and then.
                int h = 2000 + 200 * e.group + p + k / 10;
                // The two conditions hit rarely and at fixed places: the first jump comes in reply
                // 192 at position 155 (7 x 192 + 155 = 1499), the first 8500 in reply 837 at
                // position 160. A run with fewer replies than that has none of them.
                if ((k + p) % 997 == 0)
                    h = 8500;
                else if ((k * 7 + p) % 1499 == 0)
                    h += 2500;
                e.readings.append({p, kx::Reading::State::Temperature, h});
            }
            QElapsedTimer t;
            t.start();
            session.publishReadings(e);
            // Stopped before the pause, so the sample holds the publishing alone and not the
            // events handled afterwards.
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
            pause(3);
        }
        kx::HistoryWriter *writer = window.history().writer();
        QElapsedTimer drain;
        drain.start();
        // Replies that were refused never get written, so both counts together tell when the queue
        // is done with. The 60 s limit and the null check keep the run from hanging when there is
        // no writer or it has stopped.
        while (writer && writer->written() + writer->refused() < quint64(replies) && drain.elapsed() < 60000)
            pause(20);
        uiP50 = percentile(ms, 0.5);
        uiP95 = percentile(ms, 0.95);
        uiMax = percentile(ms, 1.0);
        std::printf(
            "recording: %d replies of 160 readings, window thread p50 %.3f ms, p95 %.3f ms, max %.3f ms\n",
            replies, uiP50, uiP95, uiMax);
        std::printf("writer: %llu written, %llu refused (queue full), %d messages\n",
                    static_cast<unsigned long long>(writer ? writer->written() : 0),
                    static_cast<unsigned long long>(writer ? writer->refused() : 0),
                    int(dialogs.messages.size()));
    }

    // 2. A month of one sensor.
    double queryMs = 0, paintMs = 0;
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("ModSet.set")), "1,10,160,1\r\n");
        writeFile(dir.filePath(QStringLiteral("setup.set")), "\"historyDays\",\"0\"\r\n");
        constexpr qint64 kRows = 30LL * 86400 / 3;
        const qint64 end = QDateTime::currentMSecsSinceEpoch();
        const qint64 begin = end - kRows * 3000;
        QElapsedTimer fill;
        fill.start();
        {
            // Lives only in this block, so the store is closed before the window opens a database
            // on the same file.
            kx::HistoryStore store;
            if (!store.open(dir.filePath(kx::kHistoryFile))) {
                std::fprintf(stderr, "%s\n", qPrintable(store.error()));
                return 1;
            }
            std::vector<kx::ReplyRecord> batch;
            for (qint64 k = 0; k < kRows; ++k) {
                kx::ReplyRecord r;
                r.timeMs = begin + 3000 * k;
                r.ipv4 = 0x7F000001;
                r.address = 1;
                r.channel = 1;
                // One full wave takes 28,800 readings, which at 3 s each is one day. The amplitude
                // is 300.
                const int daily = int(300.0 * std::sin(double(k) * 2 * 3.14159265 / 28800.0));
                r.readings.push_back({1, kx::Reading::State::Temperature, 2000 + daily + int(k % 37)});
                batch.push_back(std::move(r));
                // Large batches keep the filling short, as each is handed over in one call. The
                // second condition writes the rest: 864,000 rows make 43 full batches and a last
                // one of 4,000.
                if (batch.size() == 20000 || k + 1 == kRows) {
                    if (!store.record(batch)) {
                        std::fprintf(stderr, "%s\n", qPrintable(store.error()));
                        return 1;
                    }
                    batch.clear();
                }
            }
        }
        std::printf("filled %lld readings of one sensor in %.1f s\n", static_cast<long long>(kRows),
                    double(fill.elapsed()) / 1000.0);

        kx::ScriptedDialogs dialogs;
        kx::MainWindow window(
            {dir.path(), QStringList{QStringLiteral("127.0.0.2;255.255.255.255")}, &dialogs});
        window.resize(1920, 1080);
        window.form().SSTab2->setCurrentIndex(3);
        window.show();
        // The page as a 1920 x 1080 screen sizes it, whatever the offscreen screen is.
        window.form().SSTab2->resize(1880, 940);
        // Lets the show and resize events be handled first, so the first query is not charged for
        // laying out the page.
        pause(200);
        kx::HistoryForm &f = window.historyForm();
        f.cboHisRange->setCurrentIndex(3);
        f.dtpHisFrom->setDateTime(QDateTime::fromMSecsSinceEpoch(begin));
        f.dtpHisTo->setDateTime(QDateTime::fromMSecsSinceEpoch(end));
        std::vector<double> q;
        qint64 points = 0;
        QObject::connect(&window.history(), &kx::HistoryController::trendShown,
                         [&](int, qint64 n, qint64) { points = n; });
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer t;
            t.start();
            // The query runs inside the click, so the time after it covers reading the rows and
            // building the line, but not yet the drawing.
            f.cmdHisQuery->click();
            q.push_back(double(t.nsecsElapsed()) / 1e6);
            QElapsedTimer p;
            p.start();
            // Renders the chart at once into a pixmap. Without it the paint would wait for the
            // event loop and could not be timed here.
            f.chtHisTrend->grab();
            paintMs = double(p.nsecsElapsed()) / 1e6;
        }
        // The slowest of the runs, the first (cold) one as a rule.
        queryMs = percentile(q, 1.0);
        // The last day of it: every reading, not the per-minute extremes.
        f.dtpHisFrom->setDateTime(QDateTime::fromMSecsSinceEpoch(end - 86400000));
        QElapsedTimer day;
        day.start();
        f.cmdHisQuery->click();
        std::printf("the last day (28,800 readings): %lld points, %.1f ms\n", static_cast<long long>(points),
                    double(day.nsecsElapsed()) / 1e6);
        f.dtpHisFrom->setDateTime(QDateTime::fromMSecsSinceEpoch(begin));
        std::printf(
            "30 days of one sensor: %lld points drawn, query and line: slowest %.1f ms, median %.1f ms; "
            "paint %.1f ms\n",
            static_cast<long long>(points), queryMs, percentile(q, 0.5), paintMs);
    }
    // 3. The disk.
    double bytesPerReading = 0, writtenKb = 0, hourBytes = 0, yearGb = 0, mapMs = 0, csvRate = 0;
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(kx::kHistoryFile);
        constexpr qint64 kHour = 3600000;
        // The start of a full hour, three hours before the current one: at 14:25 it is 11:00. The
        // 72 minutes then lie wholly in the past, and the first of them fill exactly one clock
        // hour, which the ageing step below needs.
        const qint64 t0 = (QDateTime::currentMSecsSinceEpoch() / kHour - 3) * kHour;
        // 72 minutes of 20 rounds with 10 channels each: 14,400 replies, or 2,304,000 readings.
        constexpr qint64 kReplies = 72 * 20 * 10;
        {
            kx::HistoryStore store;
            if (!store.open(path)) {
                std::fprintf(stderr, "%s\n", qPrintable(store.error()));
                return 1;
            }
            std::vector<kx::ReplyRecord> batch;
            for (qint64 k = 0; k < kReplies; ++k) {
                batch.push_back(fleetReply(t0, k));
                // 50 replies are five rounds, 15 s of readings, so the 14,400 replies go in as 288
                // batches.
                if (batch.size() == 50 || k + 1 == kReplies) {
                    if (!store.record(batch)) {
                        std::fprintf(stderr, "%s\n", qPrintable(store.error()));
                        return 1;
                    }
                    batch.clear();
                }
            }
        }
        // Moves the write-ahead log into the main file and empties it. Without this, pages still
        // in the log would be missing from the file size taken next.
        scalar(path, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        const double readings = double(kReplies) * 160;
        bytesPerReading = double(QFileInfo(path).size()) / readings;
        std::printf("disk: %.0f readings in %.1f MB, %.2f bytes a reading (", readings,
                    double(QFileInfo(path).size()) / 1e6, bytesPerReading);
        // Adds up the pages of each table from SQLite's dbstat and spreads them over all readings.
        // Whole pages are counted, unused space included. Where SQLite is built without dbstat the
        // query fails and 0 is printed.
        for (const char *table : {"reply", "channel_minute", "channel_latest", "suspect"})
            std::printf(" %s %.2f", table,
                        scalar(path, QStringLiteral("SELECT sum(pgsize) FROM dbstat WHERE name = '%1'")
                                         .arg(QLatin1String(table)))
                                .toDouble() /
                            readings);
        std::printf(" )\n");

        {
            kx::HistoryStore store;
            store.open(path);
            kx::ModuleEntry module = store.modules().value(0);
            QElapsedTimer t;
            t.start();
            qsizetype n = 0;
            for (int run = 0; run < 5; ++run)
                n = store.latest(module.id).size();
            // Nanoseconds over 5e6 are milliseconds per call, as the time covers five calls.
            mapMs = double(t.nsecsElapsed()) / 5e6;
            QTemporaryDir out;
            QElapsedTimer c;
            c.start();
            // The range of four hours from t0 covers the whole 72 minutes, so every stored reply
            // of the channel is exported.
            const kx::CsvExportResult r = kx::exportCsv(store, {module.id, {1}, {}, t0, t0 + 4 * kHour},
                                                        module, out.filePath(QStringLiteral("x.csv")));
            csvRate = double(r.rows) / (double(c.nsecsElapsed()) / 1e9);
            std::printf("map: %lld sensors in %.2f ms; CSV of one channel: %lld rows, %.0f rows/s\n",
                        static_cast<long long>(n), mapMs, static_cast<long long>(r.rows), csvRate);
        }

        // One transaction per reply through the writer, as the tool records.
        {
            constexpr int kMore = 1000;
            const long long before = writeBytes();
            {
                // Destroyed at the end of this block, before the counter is read again, so what
                // the writer still writes while closing is counted too.
                kx::HistoryWriter writer(path, kMore + 10);
                writer.start();
                // Numbering goes on from kReplies, so these replies continue the timeline and none
                // repeats a channel and time already stored.
                for (int k = 0; k < kMore; ++k)
                    writer.enqueue(fleetReply(t0, kReplies + k));
                QElapsedTimer wait;
                wait.start();
                // Stops early when the writer has failed and after two minutes at the latest,
                // since the count would then never be reached.
                while (writer.written() < quint64(kMore) && !writer.hasFailed() && wait.elapsed() < 120000)
                    pause(20);
            }
            writtenKb = double(writeBytes() - before) / kMore / 1024.0;
            std::printf("writer: %.1f KB written per reply of 160 readings\n", writtenKb);
        }

        // The first hour aged to its minutes.
        {
            kx::HistoryStore store;
            store.open(path);
            // The work is done in pieces, so the call is repeated until a step reports nothing
            // more. The first bound is the end of the first hour. The second is the lowest
            // possible number, so no time lies before it.
            while (store.pruneStep(t0 + kHour, std::numeric_limits<qint64>::min(), 20000) > 0) {
            }
        }
        const double hours = scalar(path, QStringLiteral("SELECT count(*) FROM channel_hour")).toDouble();
        const double bytes =
            scalar(path, QStringLiteral("SELECT sum(pgsize) FROM dbstat WHERE name = 'channel_hour'"))
                .toDouble();
        // Bytes per row of channel_hour, or 0 when there are no rows, to avoid dividing by zero.
        hourBytes = hours > 0 ? bytes / hours : 0;
        // Ten channels of 160 every 3 s: 30 days of replies, then 335 days of hours.
        const double rawReadings = 10.0 * 160 * 30 * 86400 / 3;
        // Bytes of 1,382,400,000 raw readings plus bytes of 80,400 channel-hours. At 2 bytes a
        // reading and 5,000 an hour, for example, that is 2.76 + 0.40 = 3.17 GB.
        yearGb = (bytesPerReading * rawReadings + hourBytes * 10 * 24 * 335) / 1e9;
        std::printf("aged: %.0f bytes a channel-hour (%.0f rows); a year at the defaults %.2f GB\n",
                    hourBytes, hours, yearGb);
    }
    std::printf("ui_ms_p95=%.3f query_ms=%.1f map_ms=%.2f csv_rows_per_s=%.0f bytes_per_reading=%.2f "
                "written_kb_per_reply=%.1f year_gb=%.2f\n",
                uiP95, queryMs, mapMs, csvRate, bytesPerReading, writtenKb, yearGb);
    return 0;
}
