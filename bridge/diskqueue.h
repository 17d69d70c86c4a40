#pragma once
// The publisher's queue on disk: an append-only journal of messages taken in and of messages the
// broker has acknowledged, so that a crash or a power cut loses nothing that was taken in. What
// is added reaches the disk (fdatasync) with the next flush(); an acknowledgement needs no sync,
// since one lost only sends its message once more.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace kx {

class DiskQueue {
public:
    struct Stored {
        quint64 sequence = 0;
        QByteArray topic;
        QByteArray payload;
        bool retain = false;
    };

    DiskQueue() = default;
    ~DiskQueue();
    DiskQueue(const DiskQueue &) = delete;
    DiskQueue &operator=(const DiskQueue &) = delete;

    // Opens (or creates) the journal; what it still holds, oldest first, goes to *pending. A
    // record cut short at the end (the crash came mid-write) is left out and cut off.
    bool open(const QString &path, std::vector<Stored> *pending, QString *error);
    bool isOpen() const { return m_fd >= 0; }

    void add(quint64 sequence, const QByteArray &topic, const QByteArray &payload, bool retain);
    void remove(quint64 sequence);
    // Writes what was added and removed; syncs when anything was added. False on a write fault
    // (disk full, say), with *error; the records stay for the next try.
    bool flush(QString *error);
    bool hasUnflushed() const { return !m_buffer.isEmpty(); }

    qint64 fileSize() const { return m_size; }
    qsizetype live() const { return qsizetype(m_live.size()); }

private:
    bool rewrite(QString *error);

    QString m_path;
    int m_fd = -1;
    QByteArray m_buffer;
    bool m_needSync = false;
    qint64 m_size = 0;
    std::unordered_set<quint64> m_live; // added and not removed, written or not
    qsizetype m_dead = 0;               // records in the file for messages no longer live
};

} // namespace kx
