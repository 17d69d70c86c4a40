#pragma once
// Records replies on a thread of its own, so that a reading taken never waits for the disk: the
// window hands each reply over through a bounded queue and goes on. A reply waits there packed
// as the store keeps it (two bytes a reading rather than sixteen), so that a full queue is some
// hundreds of kilobytes, not megabytes. The thread writes the replies that wait, up to
// kReplyBatch of them, in one transaction (a burst of replies shares its commits and the pages
// they touch), and removes old readings in small batches between them; a file of the old layout
// is converted the same way, in steps between replies. The first failure ends the
// recording; it is reported once.

#include "history/historytypes.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace kx {

class HistoryWriter : public QObject {
    Q_OBJECT
public:
    // Replies the queue holds before it refuses more: some minutes of a fast poll of ten channels.
    static constexpr int kDefaultCapacity = 1024;
    // Replies one transaction writes at most.
    static constexpr int kReplyBatch = 64;
    // Readings one prune transaction removes at most.
    static constexpr int kPruneBatch = 2000;
    // Readings one conversion step moves at most (a little more when one reply has more).
    static constexpr int kConvertBatch = 20000;
    // The page cache of the writer's connection. It appends, and rewrites a few rows a channel:
    // the pages it touches again are few, and what it reads back comes from the system's cache.
    // SQLite's default (2 MB) would fill with pages written once.
    static constexpr int kCacheKiB = 256;

    explicit HistoryWriter(const QString &path, int capacity = kDefaultCapacity, QObject *parent = nullptr);
    // Writes what is queued, then ends the thread.
    ~HistoryWriter() override;

    void start();
    // Writes what is queued and ends the thread; nothing is taken after it.
    void stop();
    // Hands a reply over without waiting; false when the queue is full or recording has ended.
    bool enqueue(ReplyRecord record);
    // Removes readings older than cutoffMs, in batches between replies.
    void prune(qint64 cutoffMs) { prune(cutoffMs, cutoffMs); }
    // Keeps raw replies down to rawCutoffMs and their minutes down to keepCutoffMs.
    void prune(qint64 rawCutoffMs, qint64 keepCutoffMs);

    bool hasFailed() const { return m_failed.load(); }
    quint64 written() const { return m_written.load(); }
    quint64 refused() const { return m_refused.load(); }
    int queued() const;
    // The most replies, and the most bytes of their readings, the queue has held at once.
    int peakQueued() const;
    qint64 peakQueuedBytes() const;

signals:
    // From the writer's thread; a receiver in the window's thread gets them queued.
    void opened();
    // The file is in this program's layout and can be read: at once after opened(), or after a
    // conversion, which reports its progress in whole percent.
    void converting(int percent);
    void ready();
    void recorded(quint32 ipv4, quint8 address, quint64 total);
    void pruned(qint64 rows);
    void failed(const QString &reason);

private:
    // One reply as it waits: its readings packed, or, when they do not pack without loss, as
    // they came.
    struct Queued {
        ReplyRecord reply; // readings empty when packed
        QByteArray packed;
        qint64 bytes() const
        {
            return qint64(packed.size()) + qint64(reply.readings.size() * sizeof(RecordedReading));
        }
    };
    void run();

    const QString m_path;
    const int m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Queued> m_queue;
    qint64 m_queuedBytes = 0;
    int m_peakQueued = 0;
    qint64 m_peakQueuedBytes = 0;
    std::optional<std::pair<qint64, qint64>> m_pruneCutoff;
    bool m_stop = false;
    std::atomic<bool> m_failed{false};
    std::atomic<quint64> m_written{0};
    std::atomic<quint64> m_refused{0};
    std::thread m_thread;
};

} // namespace kx
