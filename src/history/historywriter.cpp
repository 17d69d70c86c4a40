/*
 * Carries replies from the caller's thread to the store on a thread of its own. enqueue() packs a
 * reply and appends it to the queue; run() takes replies off in batches, records them and signals
 * each one. Each turn of run() does one kind of work: waiting replies first, then a conversion
 * step, then a prune step, and it ends only when none of these is left to do. m_mutex guards the
 * queue, its byte counts, the prune cutoff and the stop flag, while the failure flag and the
 * totals are atomics read without it.
 */
#include "history/historywriter.h"

#include "history/historystore.h"

#include <cstdlib>
#include <set>

namespace kx {

namespace {

// Writers whose thread runs. A program that ends without destroying one (exit() with the window
// still there) must not have the thread write on while the libraries it uses are torn down.
std::mutex g_liveMutex;
std::set<HistoryWriter *> g_live;

// The set is emptied under the lock but the writers are stopped outside it: stop() takes
// g_liveMutex itself, and this mutex cannot be locked twice by one thread.
void stopLiveWriters()
{
    std::set<HistoryWriter *> live;
    {
        std::lock_guard lock(g_liveMutex);
        live.swap(g_live);
    }
    for (HistoryWriter *w : live)
        w->stop();
}

} // namespace

// A capacity of zero or less becomes 1, as otherwise every reply would be refused.
HistoryWriter::HistoryWriter(const QString &path, int capacity, QObject *parent)
    : QObject(parent)
    , m_path(path)
    , m_capacity(std::max(capacity, 1))
{
}

HistoryWriter::~HistoryWriter()
{
    stop();
}

// May be called repeatedly: once the thread is joined, a further call finds nothing to join.
void HistoryWriter::stop()
{
    {
        std::lock_guard lock(g_liveMutex);
        g_live.erase(this);
    }
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex, so that run() cannot test its wait condition, miss the flag and
        // then sleep through the wake-up.
        m_stop = true;
    }
    m_wake.notify_all();
    // A slot connected directly to a signal runs on the writer's thread and may end up here; a
    // thread cannot join itself.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void HistoryWriter::start()
{
    // Assigning to a std::thread that is still joinable would terminate the program.
    if (m_thread.joinable())
        return;
    // The static registers the hook once, however many writers start.
    static const bool hooked = [] { return std::atexit(stopLiveWriters) == 0; }();
    (void)hooked;
    {
        std::lock_guard lock(g_liveMutex);
        g_live.insert(this);
    }
    m_thread = std::thread([this] { run(); });
}

bool HistoryWriter::enqueue(ReplyRecord record)
{
    if (m_failed.load()) {
        m_refused.fetch_add(1);
        return false;
    }
    Queued q;
    // Packed before the lock is taken, so that run() is not held up by it. An empty result leaves
    // the readings as they came.
    q.packed = packReplyExactly(record.readings);
    if (!q.packed.isEmpty())
        std::vector<RecordedReading>().swap(record.readings);
    q.reply = std::move(record);
    {
        std::lock_guard lock(m_mutex);
        if (m_stop || int(m_queue.size()) >= m_capacity) {
            m_refused.fetch_add(1);
            return false;
        }
        // Counted before the move, which empties what bytes() measures.
        m_queuedBytes += q.bytes();
        m_queue.push_back(std::move(q));
        m_peakQueued = std::max(m_peakQueued, int(m_queue.size()));
        m_peakQueuedBytes = std::max(m_peakQueuedBytes, m_queuedBytes);
    }
    m_wake.notify_one();
    return true;
}

void HistoryWriter::prune(qint64 rawCutoffMs, qint64 keepCutoffMs)
{
    {
        std::lock_guard lock(m_mutex);
        // A newer cutoff replaces one still waiting; they do not queue up.
        m_pruneCutoff = std::make_pair(rawCutoffMs, keepCutoffMs);
    }
    m_wake.notify_one();
}

int HistoryWriter::queued() const
{
    std::lock_guard lock(m_mutex);
    return int(m_queue.size());
}

int HistoryWriter::peakQueued() const
{
    std::lock_guard lock(m_mutex);
    return m_peakQueued;
}

qint64 HistoryWriter::peakQueuedBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_peakQueuedBytes;
}

void HistoryWriter::run()
{
    // Opened, used and closed on this thread alone.
    HistoryStore store;
    auto stopWith = [this](const QString &reason) {
        // Set before the queue is cleared, so that enqueue() already refuses. The signal goes out
        // after the lock is released, so a directly connected slot can call queued().
        m_failed.store(true);
        {
            std::lock_guard lock(m_mutex);
            m_queue.clear();
            m_queuedBytes = 0;
        }
        emit failed(reason);
    };
    if (!store.open(m_path, kCacheKiB)) {
        stopWith(store.error());
        return;
    }
    emit opened();
    bool pending = store.needsConversion();
    // No percentage equals -1, so the first step reports even 0.
    int shown = -1;
    if (!pending)
        emit ready();
    qint64 prunedRows = 0;
    std::vector<ReplyRecord> batch;
    std::vector<QByteArray> packed;
    batch.reserve(kReplyBatch);
    packed.reserve(kReplyBatch);
    for (;;) {
        batch.clear();
        std::optional<std::pair<qint64, qint64>> cutoff;
        bool convert = false;
        {
            std::unique_lock lock(m_mutex);
            // While a conversion is pending this does not sleep, so the steps follow one another.
            m_wake.wait(lock, [&] { return m_stop || !m_queue.empty() || pending || m_pruneCutoff; });
            if (!m_queue.empty()) {
                // With 150 replies waiting, successive turns take 64, 64 and 22.
                while (!m_queue.empty() && batch.size() < size_t(kReplyBatch)) {
                    m_queuedBytes -= m_queue.front().bytes();
                    batch.push_back(std::move(m_queue.front().reply)); // unpacked below, outside the lock
                    packed.push_back(std::move(m_queue.front().packed));
                    m_queue.pop_front();
                }
            } else if (pending && !m_stop) {
                convert = true;
            } else if (m_pruneCutoff && !pending) {
                // Copied, not taken: the request stands until a step finds nothing more to remove.
                cutoff = m_pruneCutoff;
            } else if (m_stop) {
                // Reached only with an empty queue, so a stop still writes what was waiting.
                break;
            }
        }
        if (!batch.empty()) {
            for (size_t k = 0; k < batch.size(); ++k) {
                if (!packed[k].isEmpty())
                    batch[k].readings = unpackReplyReadings(packed[k]);
            }
            packed.clear();
            if (!store.record(batch)) {
                stopWith(store.error());
                return;
            }
            for (const ReplyRecord &r : batch) {
                const quint64 total = m_written.fetch_add(1) + 1;
                emit recorded(r.ipv4, r.address, total);
            }
            continue;
        }
        if (convert) {
            // A stop ends the conversion between steps; the next start goes on with it.
            const int n = store.convertStep(kConvertBatch);
            if (n < 0) {
                stopWith(store.error());
                return;
            }
            const int percent = int(store.conversionProgress() * 100);
            // The end is left to the block below, so 100 is reported once.
            if (percent != shown && store.needsConversion()) {
                shown = percent;
                emit converting(percent);
            }
            if (!store.needsConversion()) {
                pending = false;
                emit converting(100);
                emit ready();
            }
            continue;
        }
        if (cutoff) {
            // A stop ends a prune between batches; the next start takes it up again.
            {
                // Without dropping the cutoff here, a stop would never reach the break above,
                // since a waiting prune is chosen before it.
                std::lock_guard lock(m_mutex);
                if (m_stop) {
                    m_pruneCutoff.reset();
                    continue;
                }
            }
            const int n = store.pruneStep(cutoff->first, cutoff->second, kPruneBatch);
            if (n < 0) {
                stopWith(store.error());
                return;
            }
            prunedRows += n;
            if (n == 0) {
                {
                    std::lock_guard lock(m_mutex);
                    // prune() may have set another cutoff while the step ran; that one must stay
                    // for the next turn.
                    if (m_pruneCutoff == cutoff)
                        m_pruneCutoff.reset();
                }
                emit pruned(prunedRows);
                prunedRows = 0;
            }
        }
    }
}

} // namespace kx
