#pragma once
// The alarm journal: every transition of every alarm, in a table of its own in history.sqlite.
// It holds its own connection to the file (WAL, with a busy timeout, so that the history's
// writer thread and the journal take turns), opened on the window thread.

#include "rules/alarmengine.h"
#include "rules/sitenames.h"
#include "rules/texttable.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSqlError>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kx {

// One row of the journal as stored.
struct JournalRow {
    qint64 timeMs = 0;
    AlarmEvent::Type type = AlarmEvent::Type::Raised;
    quint64 alarmId = 0;
    ModuleId module;
    QString moduleName; // as it was named when the alarm was raised
    int channel = 0;
    int position = 0;
    AlarmKind kind = AlarmKind::High;
    double value = 0; // NaN: none (a sensor state)
    double limit = 0;
    AlarmState state = AlarmState::Normal; // after the transition
    bool conditionActive = false;
    QString operatorName;
    qint64 shelvedUntilMs = 0;
};

JournalRow journalRowOf(const AlarmEvent &e);

// Events waiting for the journal, as the rows they become: some 70 bytes each rather than a whole
// event, their texts (module names, operators) held once each. A flood of alarms waits here
// between two writes.
class JournalQueue {
public:
    JournalQueue() = default;
    JournalQueue(JournalQueue &&other) noexcept { *this = std::move(other); }
    JournalQueue &operator=(JournalQueue &&other) noexcept;
    ~JournalQueue() = default;

    void add(const AlarmEvent &e);
    void add(const QList<AlarmEvent> &events);
    bool isEmpty() const { return m_size == 0; }
    qsizetype size() const { return qsizetype(m_size); }
    void clear();
    // Forgets the first n events (written already).
    void dropFront(qsizetype n);
    // The row of the k-th event, as journalRowOf gives it.
    JournalRow row(qsizetype k) const;

private:
    struct Entry {
        qint64 timeMs;
        quint64 alarmId;
        double value;
        double limit;
        qint64 shelvedUntilMs;
        quint32 ipv4;
        qint32 address;
        qint32 channel;
        qint32 position;
        quint32 moduleName; // in m_texts; 0: a null text
        quint32 operatorName;
        AlarmEvent::Type type;
        AlarmKind kind;
        AlarmState state;
        bool conditionActive;
    };
    // The rows wait in pages of their own, mapped from the system and handed back as soon as they
    // are written. A flood waits here for megabytes while the history's writer goes first; taken
    // from the window thread's heap and freed between what the window keeps, those megabytes
    // would stay with the process (the allocator keeps what it cannot give back whole). Rows
    // are added at the end and leave from the front, and nothing that waits moves.
    static constexpr size_t kPageBytes = 64 * 1024;
    static constexpr size_t kPerPage = kPageBytes / sizeof(Entry);
    struct Unmap {
        void operator()(Entry *page) const;
    };
    using Page = std::unique_ptr<Entry[], Unmap>;
    static Page newPage();
    const Entry &at(size_t k) const { return m_pages[(m_first + k) / kPerPage][(m_first + k) % kPerPage]; }
    std::deque<Page> m_pages;
    size_t m_first = 0; // the first waiting row's place in the first page
    size_t m_size = 0;
    TextTable m_texts;
};

class AlarmJournal {
public:
    AlarmJournal();
    ~AlarmJournal();
    AlarmJournal(const AlarmJournal &) = delete;
    AlarmJournal &operator=(const AlarmJournal &) = delete;

    // Opens the database file (which the history has created) and makes the journal's table.
    // False with the reason in error().
    // cacheKiB bounds the connection's page cache (SQLite's own default when 0).
    bool open(const QString &path, int cacheKiB = 0);
    bool isOpen() const { return m_open; }
    void close();
    QString error() const { return m_error; }
    // The last failure was another connection holding the file's lock past the busy timeout.
    bool busy() const { return m_busy; }

    // The events in one transaction: all of them or, on failure, none.
    bool append(const QList<AlarmEvent> &events);
    bool append(const JournalQueue &events);
    // The first count events of the queue, in one transaction.
    bool append(const JournalQueue &events, qsizetype count);
    qint64 count();
    // Every row in [fromMs, toMs), oldest first; `row` returns false to stop.
    bool forEach(qint64 fromMs, qint64 toMs, const std::function<bool(const JournalRow &)> &row);

private:
    bool fail(const QSqlError &e);
    QString m_connection;
    QString m_error;
    bool m_open = false;
    bool m_busy = false;
};

// Writes journal rows on a thread of its own, over a connection of its own, so that a flood of
// alarms (tens of thousands of rows) never holds up the window: the
// window hands over what waits and goes on. Rows are written in the order handed over, in
// transactions of at most kPieceRows, and the history's writer of the same file comes first:
// while it has replies waiting (yieldTo), the journal lets it have the file, for a bounded time,
// so that the readings never wait behind a flood of alarms. While another connection holds the
// file's lock past the busy timeout, the writer waits and tries the same rows again; any other
// failure ends the writing, reported once through the failure callback (on the writer's thread).
class JournalWriter {
public:
    static constexpr int kPieceRows = 256;
    // The longest the journal gives way before writing its next piece all the same.
    static constexpr int kYieldAtMostMs = 100;
    explicit JournalWriter(const QString &path, std::function<void(const QString &)> failed = {},
                           std::function<bool()> yieldTo = {});
    // Writes what was handed over, then ends the thread.
    ~JournalWriter();
    JournalWriter(const JournalWriter &) = delete;
    JournalWriter &operator=(const JournalWriter &) = delete;

    void start();
    // Takes the rows; nothing when the writing has ended.
    void hand(JournalQueue &&rows);
    // Waits until everything handed over is written, or the writing has ended; meanwhile the
    // writer gives way to nobody (an export or the end of the program waits on it).
    void drain();
    bool hasFailed() const;
    // Rows handed over and not yet written.
    qsizetype waiting() const;
    // Test seam: how long the writer waits before trying locked rows again.
    void setRetryMs(int ms) { m_retryMs = ms; }

private:
    void run();

    const QString m_path;
    std::function<void(const QString &)> m_failed;
    std::function<bool()> m_yieldTo;
    int m_retryMs = 200;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<JournalQueue> m_queue;
    qsizetype m_waiting = 0;
    bool m_writing = false; // the thread holds rows it took from the queue
    bool m_stop = false;
    bool m_hasFailed = false;
    std::atomic<int> m_draining{0};
    std::thread m_thread;
};

// "2024-05-01 10:00:00.250": local time at a fixed offset from UTC (seconds ahead), the form
// spreadsheets read as a date and time; the offset stands once, in the time column's header.
QString journalTimeText(qint64 timeMs, int offsetSeconds);
// "时间(UTC+08:00),事件,…" with CR LF.
QByteArray journalCsvHeader(int offsetSeconds);
QByteArray journalCsvLine(const JournalRow &row, int offsetSeconds, const SiteNames &names);

struct JournalExportResult {
    bool ok = false;
    qint64 rows = 0;
    QString error;
};
// The whole journal to `path` (UTF-8 with a byte order mark, CR LF), through a file that appears
// only when it is whole; the offset is the local one at the time of the export.
JournalExportResult exportJournalCsv(AlarmJournal &journal, const QString &path, const SiteNames &names);

} // namespace kx
