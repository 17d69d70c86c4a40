#pragma once
// The history database: one SQLite file in WAL mode, opened through Qt SQL. One instance is one
// connection and belongs to the thread that opened it; the writer thread and the window each
// hold their own.
//
// A reply is one row, its readings packed in a blob (two bytes a reading), beside one row per
// channel and minute with every sensor's lowest and highest temperature of that minute. Raw
// replies are kept for a while; after that a channel's hour is kept as the count, mean, lowest
// and highest temperature of every sensor and minute.

#include "history/historytypes.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace kx {

// The readings of one reply in the bytes the store keeps of it (a few bytes a reading), or empty
// when these readings do not pack without loss (more than 65535, positions beyond 16 bits).
QByteArray packReplyExactly(const std::vector<RecordedReading> &readings);
// The readings of packed bytes, position 1 first as they came; empty for bytes that are not one.
std::vector<RecordedReading> unpackReplyReadings(const QByteArray &packed);

inline const QString kHistoryFile = QStringLiteral("history.sqlite");
// The layout this program writes; 1 kept one row per reading.
inline constexpr int kHistoryLayout = 2;

// The readings one export or one chart line reads.
struct HistoryQuery {
    qint64 module = 0;
    QList<int> channels;
    QList<int> positions;
    qint64 fromMs = 0; // from, inclusive
    qint64 toMs = 0;   // to, exclusive
};

// One point of a chart line: a temperature at its time.
struct TrendPoint {
    qint64 timeMs = 0;
    int hundredths = 0;
    bool operator==(const TrendPoint &) const = default;
};

// What a chart line was read from.
struct TrendInfo {
    // Before this time the sensor's readings are kept per minute only (count, mean, extremes); 0
    // when the whole range has every reading.
    qint64 minuteUntilMs = 0;
};

class HistoryStore {
public:
    HistoryStore();
    ~HistoryStore();
    HistoryStore(const HistoryStore &) = delete;
    HistoryStore &operator=(const HistoryStore &) = delete;

    // Looks at an existing file without writing to it: empty when it is a history database this
    // program can use (or there is no file), else why not. Damaged files are left as they are.
    // *layout: the file's layout (user_version), 0 for no file or an empty one.
    static QString inspect(const QString &path, int *layout = nullptr);

    // Opens the file, creating it and its tables when absent, and proves that it can be written.
    // False with the reason in error(). Call inspect() first for a file that exists. A file of
    // layout 1 opens with its conversion pending: see convertStep(). cacheKiB bounds the
    // connection's page cache (SQLite's own default, 2 MB, when 0).
    bool open(const QString &path, int cacheKiB = 0);
    // Opens a file without ever writing to it (one a newer program wrote).
    bool openReadOnly(const QString &path);
    bool isOpen() const { return m_open; }
    bool isReadOnly() const { return m_readOnly; }
    void close();
    QString path() const { return m_path; }
    // The reason of the last failure in the operator's words, the database's text in brackets.
    QString error() const { return m_error; }

    // Writes the replies in one transaction: all of them or, on failure, none.
    bool record(std::span<const ReplyRecord> replies);

    // Removes about `batch` readings older than cutoffMs, in one transaction, and returns how
    // many; 0 once nothing older is left (the sensors and modules with nothing left go too); -1
    // on failure. Call it again until it returns 0. A reply is removed whole: a step removes
    // more than `batch` only when a single reply has more.
    int pruneStep(qint64 cutoffMs, int batch);
    // The same for two tiers: raw replies older than rawCutoffMs (whole hours of them) are reduced
    // to their per-minute count, mean and extremes, and everything older than keepCutoffMs goes.
    int pruneStep(qint64 rawCutoffMs, qint64 keepCutoffMs, int batch);

    // A file of layout 1 is converted in steps of about `batch` readings, each one transaction
    // that moves them into the new tables: an interrupted conversion goes on at the next start
    // and loses nothing. Returns the readings moved, 0 once the file is converted, -1 on failure.
    bool needsConversion() const { return m_converting; }
    int convertStep(int batch);
    // How far the conversion is, 0 to 1.
    double conversionProgress() const;

    QList<ModuleEntry> modules();               // newest first
    QList<StoredReading> latest(qint64 module); // the newest reading of every channel and position
    // The temperatures of one sensor in [fromMs, toMs), reduced in the database to the lowest and
    // the highest reading of each of `columns` equal slices of the range, in time order: every
    // extreme of a slice is kept with its own time.
    QList<TrendPoint> trend(qint64 module, int channel, int position, qint64 fromMs, qint64 toMs, int columns,
                            TrendInfo *info = nullptr);
    // The suspect readings of one sensor in the range, oldest first, at most `limit`.
    QList<StoredReading> suspects(qint64 module, int channel, int position, qint64 fromMs, qint64 toMs,
                                  int limit = 10000);
    qint64 count(const HistoryQuery &q);
    // Every reading the query selects, by time, then channel, then position; `row` returns false
    // to stop. False when the query failed. Where only minutes are kept, one row per sensor and
    // minute (StoredReading::perMinute()).
    bool forEach(const HistoryQuery &q, const std::function<bool(const StoredReading &)> &row);

    struct Channel {
        qint64 module;
        int channel;
        bool operator<(const Channel &o) const
        {
            return module != o.module ? module < o.module : channel < o.channel;
        }
    };
    struct MinuteRow;
    struct LatestRow;

private:
    bool fail(const class QSqlError &e, const QString &what = {});
    bool exec(const QString &sql);
    bool rollback();
    bool createSchema();
    qint64 moduleId(quint32 ipv4, quint8 address, qint64 timeMs);
    bool writeReply(qint64 module, const ReplyRecord &r);
    bool flushCaches();
    void dropCaches();
    MinuteRow *minuteRow(qint64 module, int channel, qint64 minute);
    LatestRow *latestRow(qint64 module, int channel);
    int pruneChannel(const Channel &c, qint64 rawCutoffMs, qint64 keepCutoffMs, int budget, bool mayExceed,
                     bool *done);
    int ageHour(const Channel &c, qint64 hour);
    bool startConversion();

    QString m_connection;
    QString m_path;
    QString m_error;
    bool m_open = false;
    bool m_readOnly = false;
    // Rows written by record() that the next commit writes, and the current minute of each
    // channel; only the writer's connection fills them.
    std::map<qint64, std::unique_ptr<MinuteRow>> m_minutes;
    std::map<Channel, std::unique_ptr<LatestRow>> m_latest;
    std::map<std::pair<quint32, quint8>, qint64> m_moduleIds;
    // The writer's insert of a reply, prepared once rather than parsed for every reply.
    std::unique_ptr<class QSqlQuery> m_insertReply;
    // Statements of the queries' cursors, prepared and idle (forEach).
    static constexpr size_t kKeptCursorStatements = 16;
    std::vector<std::unique_ptr<std::pair<class QSqlQuery, class QSqlQuery>>> m_cursorStatements;
    // What a prune has still to visit, kept between its steps.
    std::vector<Channel> m_pruneChannels;
    size_t m_pruneNext = 0;
    qint64 m_pruneRaw = 0, m_pruneKeep = 0;
    bool m_pruning = false;
    // The conversion of a layout 1 file: its channels and where it is in the current one.
    struct Conversion {
        std::vector<Channel> channels;
        size_t next = 0;
        std::vector<int> positions;
        qint64 cursor = 0, first = 0, last = 0;
        qint64 window = 60000;
        bool channelStarted = false;
        bool started = false;
    };
    bool m_converting = false;
    Conversion m_conv;
};

// The operator's words for a database failure: "数据库文件已损坏（database disk image is malformed）".
QString databaseFailureText(const class QSqlError &e);

} // namespace kx
