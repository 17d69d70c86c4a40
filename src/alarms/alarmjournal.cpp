/*
 * Turns alarm events into rows of one SQLite table, reads them back and exports them as CSV. An
 * event is flattened by journalRowOf, packed into a JournalQueue and inserted from there by
 * AlarmJournal::append, one transaction per call. JournalWriter runs the same path on its own
 * thread: hand() moves whole queues in under a mutex, and run() takes them out in order and drops
 * rows from the front only once they are committed. Reading goes through AlarmJournal::forEach, on
 * which exportJournalCsv is built. An AlarmJournal must be opened before it appends or reads.
 */
#include "alarms/alarmjournal.h"

#include "history/historystore.h"
#include "protocol/errortext.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>
#include <cmath>
#include <limits>
#include <new>
#include <sqlite3.h>
#include <utility>

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#endif

namespace kx {

namespace {

// Stored as words, not numbers, so that the rows read the same whatever order the enums get.
constexpr const char *kTypeKeys[] = {"raised", "cleared", "acknowledged", "shelved", "unshelved"};
// A word's place in kTypeKeys and kStateKeys is the enumerator's number: append indexes the arrays
// with it and fromKey turns the index back. A new enumerator needs its word at the matching place,
// or append reads past the end.
constexpr const char *kStateKeys[] = {"normal", "activeUnacknowledged", "activeAcknowledged",
                                      "clearedUnacknowledged", "shelved"};
// The kinds kindOf can recognise. Their order is free, since the words come from alarmKindKey, but
// a kind left out here would be written correctly and read back as High.
constexpr AlarmKind kKinds[] = {AlarmKind::High,       AlarmKind::HighHigh,     AlarmKind::Rise24h,
                                AlarmKind::SensorLost, AlarmKind::Unrecognised, AlarmKind::CommLoss};

// The index of the matching word becomes the enum value; a word that is not in the table gives the
// fallback instead of an error, so one odd row does not stop a whole read.
template <typename E, size_t N>
E fromKey(const char *const (&keys)[N], const QString &text, E fallback)
{
    for (size_t k = 0; k < N; ++k) {
        if (text == QLatin1String(keys[k]))
            return E(k);
    }
    return fallback;
}

AlarmKind kindOf(const QString &key)
{
    for (AlarmKind k : kKinds) {
        if (key == alarmKindKey(k))
            return k;
    }
    return AlarmKind::High;
}

// The top byte is printed first, so the number must hold the first octet in its highest eight
// bits.
QString ipText(quint32 ipv4)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(ipv4 >> 24)
        .arg((ipv4 >> 16) & 0xff)
        .arg((ipv4 >> 8) & 0xff)
        .arg(ipv4 & 0xff);
}

// The sign is set apart before dividing, so that hours and minutes are both positive: -12600 s
// gives 210 minutes, then 3 and 30, and reads "UTC-03:30".
QString offsetText(int offsetSeconds)
{
    const int a = std::abs(offsetSeconds) / 60;
    return QStringLiteral("UTC%1%2:%3")
        .arg(offsetSeconds < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(a / 60, 2, 10, QLatin1Char('0'))
        .arg(a % 60, 2, 10, QLatin1Char('0'));
}

// A names file may hold commas and quotes in a name; such a field is quoted, its quotes doubled.
QString csvField(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"'))
        return text;
    // The inner quotes are doubled before the outer pair goes on, otherwise the outer ones would
    // be doubled too: a"b becomes "a""b".
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString numberText(double v)
{
    return std::isfinite(v) ? QString::number(v, 'f', 2) : QString();
}

// Numbers the database connections, because Qt finds a connection by name and two journals sharing
// one would close each other's. Atomic because JournalWriter::run constructs its journal on the
// writer's thread.
std::atomic<int> g_connections{0};

} // namespace

JournalRow journalRowOf(const AlarmEvent &e)
{
    const Alarm &a = e.alarm;
    JournalRow r;
    r.timeMs = e.timeMs;
    r.type = e.type;
    r.alarmId = a.id;
    r.module = a.key.module;
    r.moduleName = a.moduleName;
    r.channel = a.key.channel;
    r.position = a.key.position;
    r.kind = a.key.kind;
    r.value = a.value;
    // A sensor state has no limit to compare with; NaN is stored as NULL and comes out as an empty
    // CSV field.
    r.limit = a.key.kind == AlarmKind::SensorLost || a.key.kind == AlarmKind::Unrecognised ? NAN : a.limit;
    r.state = a.state;
    r.conditionActive = a.conditionActive;
    r.operatorName = e.operatorName;
    // Only a shelving carries an end time. The 0 in other rows is what journalCsvLine takes as
    // "leave the field empty".
    r.shelvedUntilMs = e.type == AlarmEvent::Type::Shelved ? a.shelvedUntilMs : 0;
    return r;
}

// Gives raw memory with no Entry constructed in it; add() builds each one in place. mmap reports
// failure as MAP_FAILED, not null, so it is turned into the same bad_alloc that operator new
// throws on other systems.
JournalQueue::Page JournalQueue::newPage()
{
#ifdef Q_OS_UNIX
    void *p = mmap(nullptr, kPageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    return Page(static_cast<Entry *>(p));
#else
    return Page(static_cast<Entry *>(::operator new(kPageBytes)));
#endif
}

// No Entry destructor runs here, which is fine while Entry holds only numbers, enums and a bool. A
// member that owns memory would leak. The length must be the one newPage mapped.
void JournalQueue::Unmap::operator()(Entry *page) const
{
#ifdef Q_OS_UNIX
    munmap(page, kPageBytes);
#else
    ::operator delete(page);
#endif
}

// The texts move together with the pages, because the entries hold ids into that table. The
// source's counters are set to zero as well, so it is a valid empty queue that can be filled
// again; the move constructor relies on this too.
JournalQueue &JournalQueue::operator=(JournalQueue &&other) noexcept
{
    if (this != &other) {
        m_pages = std::exchange(other.m_pages, {});
        m_first = std::exchange(other.m_first, 0);
        m_size = std::exchange(other.m_size, 0);
        m_texts = std::exchange(other.m_texts, TextTable());
    }
    return *this;
}

void JournalQueue::add(const AlarmEvent &e)
{
    const JournalRow r = journalRowOf(e);
    // Counted from the start of the first page, so it includes places already dropped. With P rows
    // a page, m_first 10 and m_size P - 10, k is P: page 1, place 0, and a new page is needed.
    const size_t k = m_first + m_size;
    if (k / kPerPage >= m_pages.size())
        m_pages.push_back(newPage());
    new (&m_pages[k / kPerPage][k % kPerPage]) Entry{r.timeMs,
                                                     r.alarmId,
                                                     r.value,
                                                     r.limit,
                                                     r.shelvedUntilMs,
                                                     r.module.ipv4,
                                                     qint32(r.module.address),
                                                     qint32(r.channel),
                                                     qint32(r.position),
                                                     m_texts.id(r.moduleName),
                                                     m_texts.id(r.operatorName),
                                                     r.type,
                                                     r.kind,
                                                     r.state,
                                                     r.conditionActive};
    // Raised last, so if a page or a text cannot be allocated the queue still holds exactly its
    // former rows and the next add uses the same place.
    ++m_size;
}

void JournalQueue::add(const QList<AlarmEvent> &events)
{
    for (const AlarmEvent &e : events)
        add(e);
}

void JournalQueue::dropFront(qsizetype n)
{
    if (n >= size()) {
        clear();
        return;
    }
    if (n <= 0)
        return;
    // Only the start moves; no row is copied. With P rows a page, m_first P - 6 and n 10 give P +
    // 4, so the first page is released and m_first becomes 4. The texts stay, since the remaining
    // rows may still refer to them.
    m_first += size_t(n);
    m_size -= size_t(n);
    // Pages written whole go back at once.
    while (m_first >= kPerPage) {
        m_pages.pop_front();
        m_first -= kPerPage;
    }
}

void JournalQueue::clear()
{
    // Swapping with an empty deque also releases the deque's own storage, which its clear() may
    // keep. The text table can be emptied only because no entry with an id into it is left.
    std::deque<Page>().swap(m_pages);
    m_first = m_size = 0;
    m_texts.clear();
}

// Undoes the packing of add(), looking the two text ids up again. k must be below size(): at()
// does not check it.
JournalRow JournalQueue::row(qsizetype k) const
{
    const Entry &e = at(size_t(k));
    JournalRow r;
    r.timeMs = e.timeMs;
    r.type = e.type;
    r.alarmId = e.alarmId;
    r.module = ModuleId{e.ipv4, e.address};
    r.moduleName = m_texts.text(e.moduleName);
    r.channel = e.channel;
    r.position = e.position;
    r.kind = e.kind;
    r.value = e.value;
    r.limit = e.limit;
    r.state = e.state;
    r.conditionActive = e.conditionActive;
    r.operatorName = m_texts.text(e.operatorName);
    r.shelvedUntilMs = e.shelvedUntilMs;
    return r;
}

AlarmJournal::AlarmJournal() : m_connection(QStringLiteral("kx-alarm-journal-%1").arg(++g_connections)) {}

AlarmJournal::~AlarmJournal()
{
    close();
}

// Always returns false, so that a caller can record the error and leave in one statement. The low
// byte of the native code is the primary result: the extended code 517, for example, gives 5 and
// counts as busy.
bool AlarmJournal::fail(const QSqlError &e)
{
    m_error = databaseFailureText(e);
    // SQLite's primary result codes SQLITE_BUSY and SQLITE_LOCKED, given as the native code.
    const int code = e.nativeErrorCode().toInt() & 0xff;
    m_busy = code == 5 || code == 6;
    return false;
}

bool AlarmJournal::open(const QString &path, int cacheKiB)
{
    close();
    m_error.clear();
    m_busy = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(path);
        // The history's writer holds the write lock for one reply at a time: wait for it.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
        if (!db.open()) {
            fail(db.lastError());
            close();
            return false;
        }
        QSqlQuery q(db);
        // A negative cache_size is in KiB, a positive one would be in pages. The result is not
        // checked, since the journal works with the default cache as well.
        if (cacheKiB > 0)
            q.exec(QStringLiteral("PRAGMA cache_size=-%1").arg(cacheKiB));
        // Run at each open, by the window's journal and by the writer's; IF NOT EXISTS leaves a
        // table and index that are already there alone. In WAL mode, NORMAL spares a sync to disk
        // at each commit.
        const char *const setup[] = {
            "PRAGMA journal_mode=WAL",
            "PRAGMA synchronous=NORMAL",
            "CREATE TABLE IF NOT EXISTS alarm_journal ("
            " id INTEGER PRIMARY KEY,"
            " time_ms INTEGER NOT NULL,"
            " event TEXT NOT NULL,"
            " alarm_id INTEGER NOT NULL,"
            " module_ipv4 INTEGER NOT NULL,"
            " module_address INTEGER NOT NULL,"
            " module_name TEXT NOT NULL,"
            " channel INTEGER NOT NULL,"
            " position INTEGER NOT NULL,"
            " kind TEXT NOT NULL,"
            " value REAL,"
            " limit_value REAL,"
            " state TEXT NOT NULL,"
            " condition_active INTEGER NOT NULL,"
            " operator TEXT NOT NULL,"
            " shelved_until_ms INTEGER NOT NULL)",
            "CREATE INDEX IF NOT EXISTS alarm_journal_time ON alarm_journal (time_ms)",
        };
        for (const char *sql : setup) {
            if (!q.exec(QString::fromLatin1(sql))) {
                fail(q.lastError());
                // The query and the database handle must let go of the connection before close()
                // removes it, as Qt requires that no handle is in use by then.
                q = QSqlQuery();
                db = QSqlDatabase();
                close();
                return false;
            }
        }
    }
    // Set only after the whole setup has passed, so an open journal surely has its table; append,
    // count and forEach depend on that.
    m_open = true;
    return true;
}

// May be called at any time and repeatedly. The false argument keeps Qt from reopening the
// connection just to close it. m_error is left alone, so the reason for a failed open can still be
// read afterwards.
void AlarmJournal::close()
{
    m_open = false;
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool AlarmJournal::append(const QList<AlarmEvent> &events)
{
    JournalQueue queue;
    queue.add(events);
    return append(queue);
}

bool AlarmJournal::append(const JournalQueue &events)
{
    return append(events, events.size());
}

// Leaves the queue unchanged: after a success the caller drops the written rows itself, after a
// failure it still has them to try again. A count outside the queue's size is clamped, and nothing
// to write is a success without a transaction.
bool AlarmJournal::append(const JournalQueue &events, qsizetype count)
{
    if (!m_open)
        return false;
    // Cleared here because the missing-handle failure below does not go through fail(), and would
    // otherwise keep an earlier busy state that makes JournalWriter retry.
    m_busy = false;
    const qsizetype end = std::clamp<qsizetype>(count, 0, events.size());
    if (end == 0)
        return true;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // The rows go through SQLite's own binding on the connection's handle: the toolkit's binding
    // costs some microseconds a value, and a flood of alarms is tens of thousands of rows.
    const QVariant handle = db.driver()->handle();
    // The variant holds the handle as a pointer value, so constData() points at that pointer. The
    // type name is compared first, because the cast is only valid for exactly this type.
    sqlite3 *sql = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
                       ? *static_cast<sqlite3 *const *>(handle.constData())
                       : nullptr;
    if (!sql) {
        m_error = databaseFailureText(QSqlError(QString(), QStringLiteral("no SQLite handle")));
        return false;
    }
    // Must be called before finalize or rollback, which can replace the connection's message. The
    // code is passed on as text so that fail() can recognise a lock.
    auto sqlFail = [&](int rc) {
        return fail(QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(sql)), QSqlError::StatementError,
                              QString::number(rc)));
    };
    if (!db.transaction())
        return fail(db.lastError());
    static const char kInsert[] =
        "INSERT INTO alarm_journal (time_ms, event, alarm_id, module_ipv4, module_address, module_name,"
        " channel, position, kind, value, limit_value, state, condition_active, operator, shelved_until_ms)"
        // No name and no operator are stored as "".
        " VALUES (?, ?, ?, ?, ?, COALESCE(?, ''), ?, ?, ?, ?, ?, ?, ?, COALESCE(?, ''), ?)";
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(sql, kInsert, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlFail(rc);
        sqlite3_finalize(stmt);
        db.rollback();
        return false;
    }
    // SQLITE_TRANSIENT makes SQLite copy the text, as the row it belongs to lives for one turn of
    // the loop only. The length is in bytes, two for each UTF-16 unit.
    auto bindText = [&](int i, const QString &text) {
        if (text.isNull())
            sqlite3_bind_null(stmt, i);
        else
            sqlite3_bind_text16(stmt, i, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
    };
    // Infinite values become NULL just like NaN, so forEach gives both back as NaN.
    auto bindNumber = [&](int i, double v) {
        if (std::isfinite(v))
            sqlite3_bind_double(stmt, i, v);
        else
            sqlite3_bind_null(stmt, i);
    };
    for (qsizetype k = 0; k < end; ++k) {
        const JournalRow r = events.row(k);
        const QLatin1String kind = alarmKindKey(r.kind);
        sqlite3_bind_int64(stmt, 1, r.timeMs);
        sqlite3_bind_text(stmt, 2, kTypeKeys[size_t(r.type)], -1, SQLITE_STATIC);
        sqlite3_bind_int64(stmt, 3, sqlite3_int64(r.alarmId));
        sqlite3_bind_int64(stmt, 4, sqlite3_int64(r.module.ipv4));
        sqlite3_bind_int(stmt, 5, r.module.address);
        bindText(6, r.moduleName);
        sqlite3_bind_int(stmt, 7, r.channel);
        sqlite3_bind_int(stmt, 8, r.position);
        // SQLITE_STATIC means the bytes are not copied: the word alarmKindKey returns must stay in
        // memory until the step is done.
        sqlite3_bind_text(stmt, 9, kind.data(), int(kind.size()), SQLITE_STATIC);
        bindNumber(10, r.value);
        bindNumber(11, r.limit);
        sqlite3_bind_text(stmt, 12, kStateKeys[size_t(r.state)], -1, SQLITE_STATIC);
        sqlite3_bind_int(stmt, 13, r.conditionActive ? 1 : 0);
        bindText(14, r.operatorName);
        sqlite3_bind_int64(stmt, 15, r.shelvedUntilMs);
        // The transaction begins without a write lock; the first insert asks for it. A lock held
        // by another connection therefore usually shows up here, after the busy timeout.
        rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE) {
            sqlFail(rc);
            sqlite3_finalize(stmt);
            db.rollback();
            return false;
        }
        // A statement has to be reset before its parameters can be bound again. The old bindings
        // survive the reset, so each of the 15 must be set in every turn.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    if (!db.commit()) {
        fail(db.lastError());
        // A commit refused because of a lock leaves the transaction open; without the rollback the
        // next append could not begin its own.
        db.rollback();
        return false;
    }
    return true;
}

// Gives -1 when the journal is closed or the query fails, so that 0 means an empty table.
qint64 AlarmJournal::count()
{
    if (!m_open)
        return -1;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("SELECT count(*) FROM alarm_journal")) || !q.next()) {
        fail(q.lastError());
        return -1;
    }
    return q.value(0).toLongLong();
}

bool AlarmJournal::forEach(qint64 fromMs, qint64 toMs, const std::function<bool(const JournalRow &)> &row)
{
    if (!m_open)
        return false;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // Rows are not cached for going back, so reading the whole journal does not hold all of it in
    // memory. Sorting by id after the time keeps events of the same millisecond in the order they
    // were inserted.
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT time_ms, event, alarm_id, module_ipv4, module_address, module_name, channel, position,"
        " kind, value, limit_value, state, condition_active, operator, shelved_until_ms"
        " FROM alarm_journal WHERE time_ms >= ? AND time_ms < ? ORDER BY time_ms, id"));
    q.addBindValue(fromMs);
    q.addBindValue(toMs);
    if (!q.exec())
        return fail(q.lastError());
    while (q.next()) {
        JournalRow r;
        r.timeMs = q.value(0).toLongLong();
        r.type = fromKey(kTypeKeys, q.value(1).toString(), AlarmEvent::Type::Raised);
        r.alarmId = q.value(2).toULongLong();
        r.module = ModuleId{quint32(q.value(3).toLongLong()), q.value(4).toInt()};
        r.moduleName = q.value(5).toString();
        r.channel = q.value(6).toInt();
        r.position = q.value(7).toInt();
        r.kind = kindOf(q.value(8).toString());
        r.value = q.value(9).isNull() ? NAN : q.value(9).toDouble();
        r.limit = q.value(10).isNull() ? NAN : q.value(10).toDouble();
        r.state = fromKey(kStateKeys, q.value(11).toString(), AlarmState::Normal);
        r.conditionActive = q.value(12).toInt() != 0;
        r.operatorName = q.value(13).toString();
        r.shelvedUntilMs = q.value(14).toLongLong();
        // Stopping early still ends in true, so a callback that stops because of its own error has
        // to remember that itself, as exportJournalCsv does with writeFailed.
        if (!row(r))
            break;
    }
    // next() returns false at the end and on an error alike; only lastError() tells them apart.
    if (q.lastError().isValid())
        return fail(q.lastError());
    return true;
}

// Starts no thread: rows handed over before start() just wait in the queue. Both callbacks are
// called on the writer's thread.
JournalWriter::JournalWriter(const QString &path, std::function<void(const QString &)> failed,
                             std::function<bool()> yieldTo)
    : m_path(path), m_failed(std::move(failed)), m_yieldTo(std::move(yieldTo))
{
}

JournalWriter::~JournalWriter()
{
    {
        // The flag is set under the mutex so that the thread cannot miss it between testing its
        // condition and going to sleep. run() leaves its loop only with an empty queue, so the
        // join waits for the remaining rows.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

// A second call does nothing. A thread that ended after a failure is still joinable, so the
// writing is not started again either.
void JournalWriter::start()
{
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

void JournalWriter::hand(JournalQueue &&rows)
{
    if (rows.isEmpty())
        return;
    {
        std::lock_guard lock(m_mutex);
        // Once writing has ended nobody empties the queue, so rows are dropped rather than left to
        // pile up.
        if (m_hasFailed || m_stop) {
            rows.clear();
            return;
        }
        m_waiting += rows.size();
        m_queue.push_back(std::move(rows));
    }
    rows = JournalQueue();
    m_wake.notify_one();
}

void JournalWriter::drain()
{
    std::unique_lock lock(m_mutex);
    // Without a thread nobody would ever signal m_idle, and the wait would not end.
    if (!m_thread.joinable())
        return;
    // run() reads this counter without the mutex and cuts its pauses short while it is above zero.
    // It is a count, not a flag, so that overlapping drains do not switch each other off.
    ++m_draining;
    // An empty queue is not enough: the thread may still be writing the rows it took out last,
    // which m_writing shows.
    m_idle.wait(lock, [&] { return m_hasFailed || (m_queue.empty() && !m_writing); });
    --m_draining;
}

bool JournalWriter::hasFailed() const
{
    std::lock_guard lock(m_mutex);
    return m_hasFailed;
}

// Includes the rows the thread is writing now; the number falls by one piece after each commit,
// not when a queue is taken.
qsizetype JournalWriter::waiting() const
{
    std::lock_guard lock(m_mutex);
    return m_waiting;
}

void JournalWriter::run()
{
    // Constructed and opened on this thread, because a Qt database connection may be used only in
    // the thread that created it.
    AlarmJournal journal;
    // The callback runs after the mutex is released, so it can ask hasFailed() or waiting()
    // without a deadlock. m_idle is signalled first, so a waiting drain() does not depend on what
    // the callback does.
    auto fail = [&](const QString &reason) {
        {
            std::lock_guard lock(m_mutex);
            m_hasFailed = true;
            m_queue.clear();
            m_waiting = 0;
            m_writing = false;
        }
        m_idle.notify_all();
        if (m_failed)
            m_failed(reason);
    };
    for (;;) {
        JournalQueue rows;
        {
            std::unique_lock lock(m_mutex);
            m_writing = false;
            if (m_queue.empty())
                m_idle.notify_all();
            m_wake.wait(lock, [&] { return m_stop || !m_queue.empty(); });
            if (m_queue.empty())
                break; // stopped, everything written
            // Taking the rows and setting m_writing happen under one lock, so drain() cannot see
            // an empty queue and an idle writer in between. The writing itself runs unlocked, and
            // hand() stays quick.
            rows = std::move(m_queue.front());
            m_queue.pop_front();
            m_writing = true;
        }
        // Opened with the first rows, not at start-up: most runs raise no alarm for a while.
        // Rows are only appended: a small page cache does, where SQLite's default would fill
        // 2 MB with pages written once.
        if (!journal.isOpen() && !journal.open(m_path, 256)) {
            fail(journal.error());
            return;
        }
        while (!rows.isEmpty()) {
            if (m_yieldTo) {
                // At most 50 sleeps of 2 ms before each piece, and none during a drain.
                for (int waited = 0; waited < kYieldAtMostMs && m_draining.load() == 0 && m_yieldTo(); waited += 2)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            // 600 rows go as 256, 256 and 88; between the pieces the history's writer can get the
            // file's lock.
            const qsizetype piece = std::min<qsizetype>(kPieceRows, rows.size());
            if (journal.append(rows, piece)) {
                // Dropped only after the commit. A failed append was rolled back and left the rows
                // in place, so trying again neither loses nor doubles one.
                rows.dropFront(piece);
                std::lock_guard lock(m_mutex);
                m_waiting -= piece;
                continue;
            }
            bool stopping = false;
            {
                // The lock is confined to this block because fail() takes the same mutex, which
                // cannot be locked twice by one thread.
                std::lock_guard lock(m_mutex);
                stopping = m_stop;
            }
            // Locked past the busy timeout: the same rows again after a pause, except when the
            // program ends, which waits one busy timeout for them and no more.
            if (!journal.busy() || stopping) {
                fail(journal.error());
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(m_retryMs));
        }
    }
}

// A fixed offset, unlike local time, repeats or skips no hour when the clocks change. Time 0 with
// 28800 s gives "1970-01-01 08:00:00.000".
QString journalTimeText(qint64 timeMs, int offsetSeconds)
{
    return QDateTime::fromMSecsSinceEpoch(timeMs, Qt::OffsetFromUTC, offsetSeconds)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// The columns must keep the order and number of the fields in journalCsvLine, 13 in both.
QByteArray journalCsvHeader(int offsetSeconds)
{
    return (QCoreApplication::translate("kx::AlarmJournal",
                                        "时间(%1),事件,模块,模块地址,模块IP,通道,位置,报警类型,数值,限值,状态,操作员,搁置至")
                .arg(offsetText(offsetSeconds)) +
            QStringLiteral("\r\n"))
        .toUtf8();
}

// CommLoss concerns the whole module, so its channel and position stay empty but keep their
// commas. Channel and position labels come from the names passed in, while the module's name is
// the one stored with the row, or its key when that is empty.
QByteArray journalCsvLine(const JournalRow &r, int offsetSeconds, const SiteNames &names)
{
    const bool commLoss = r.kind == AlarmKind::CommLoss;
    const QString module = r.moduleName.isEmpty() ? r.module.key() : r.moduleName;
    QString state = alarmStateText(r.state);
    const QStringList fields{
        journalTimeText(r.timeMs, offsetSeconds),
        alarmEventTypeText(r.type),
        csvField(module),
        QString::number(r.module.address),
        ipText(r.module.ipv4),
        commLoss ? QString() : csvField(names.channelLabel(r.module, r.channel)),
        commLoss ? QString() : csvField(names.positionLabel(r.module, r.channel, r.position)),
        alarmKindText(r.kind),
        numberText(r.value),
        numberText(r.limit),
        state,
        csvField(r.operatorName),
        r.shelvedUntilMs > 0 ? journalTimeText(r.shelvedUntilMs, offsetSeconds) : QString(),
    };
    return fields.join(u',').toUtf8() + "\r\n";
}

JournalExportResult exportJournalCsv(AlarmJournal &journal, const QString &path, const SiteNames &names)
{
    JournalExportResult result;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = failureText(file.errorString());
        return result;
    }
    // Taken once, so that the header and every row use the same offset even if the clocks change
    // during the export.
    const int offset = QDateTime::currentDateTime().offsetFromUtc();
    QByteArray chunk = QByteArray("\xEF\xBB\xBF") + journalCsvHeader(offset);
    bool writeFailed = false;
    const bool ok = journal.forEach(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
                                    [&](const JournalRow &r) {
                                        chunk += journalCsvLine(r, offset, names);
                                        ++result.rows;
                                        // Writing in pieces of about 64 KiB keeps memory bounded
                                        // however long the journal is. What is left after the last
                                        // row is written below, together with the header if the
                                        // journal is empty.
                                        if (chunk.size() >= 64 * 1024) {
                                            writeFailed = file.write(chunk) != chunk.size();
                                            chunk.clear();
                                        }
                                        return !writeFailed;
                                    });
    if (!ok) {
        result.error = journal.error();
        file.cancelWriting();
        return result;
    }
    // A write that failed inside the loop arrives here too, since forEach counts an early stop as
    // success. The commit comes last, so the target is replaced only when all bytes were accepted.
    if (writeFailed || file.write(chunk) != chunk.size() || !file.commit()) {
        result.error = failureText(file.errorString());
        file.cancelWriting();
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace kx
