#include "bridge/diskqueue.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kx {

namespace {

// Records, in this machine's byte order (the file never leaves it):
//   'A' sequence:u64 retain:u8 topicSize:u32 payloadSize:u32 topic payload
//   'D' sequence:u64
constexpr char kAdd = 'A';
constexpr char kRemove = 'D';
constexpr qsizetype kAddHead = 1 + 8 + 1 + 4 + 4;
constexpr qsizetype kRemoveSize = 1 + 8;
// Rewritten once it is this large and mostly acknowledged records.
constexpr qint64 kRewriteBytes = 8 * 1024 * 1024;

template<typename T>
void put(QByteArray &out, T value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

template<typename T>
T get(const char *at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The records of `bytes` in order; *whole is where the last whole record ends.
std::vector<DiskQueue::Stored> parse(const QByteArray &bytes, qsizetype *whole, qsizetype *dead)
{
    std::vector<DiskQueue::Stored> added;
    std::unordered_set<quint64> removed;
    qsizetype at = 0;
    qsizetype records = 0;
    while (at < bytes.size()) {
        const char *p = bytes.constData() + at;
        const qsizetype left = bytes.size() - at;
        if (p[0] == kRemove && left >= kRemoveSize) {
            removed.insert(get<quint64>(p + 1));
            at += kRemoveSize;
        } else if (p[0] == kAdd && left >= kAddHead) {
            const quint32 topicSize = get<quint32>(p + 10);
            const quint32 payloadSize = get<quint32>(p + 14);
            if (left - kAddHead < qint64(topicSize) + qint64(payloadSize))
                break;
            added.push_back({get<quint64>(p + 1), QByteArray(p + kAddHead, topicSize),
                             QByteArray(p + kAddHead + topicSize, payloadSize), p[9] != 0});
            at += kAddHead + topicSize + payloadSize;
        } else {
            break; // cut short, or not a record: nothing after it is trusted
        }
        ++records;
    }
    *whole = at;
    std::vector<DiskQueue::Stored> live;
    for (DiskQueue::Stored &s : added) {
        if (!removed.count(s.sequence))
            live.push_back(std::move(s));
    }
    *dead = records - qsizetype(live.size());
    return live;
}

} // namespace

DiskQueue::~DiskQueue()
{
    if (m_fd >= 0) {
        QString ignored;
        flush(&ignored);
        ::close(m_fd);
    }
}

bool DiskQueue::open(const QString &path, std::vector<Stored> *pending, QString *error)
{
    m_path = path;
    const QByteArray name = QFile::encodeName(path);
    // No link is followed: the journal is ours, in a directory the service owns.
    m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        *error = QStringLiteral("%1: %2").arg(path, errnoText());
        return false;
    }
    QByteArray bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = QStringLiteral("%1: %2").arg(path, errnoText());
            ::close(m_fd);
            m_fd = -1;
            return false;
        }
        if (n == 0)
            break;
        bytes.append(chunk, n);
    }
    qsizetype whole = 0;
    *pending = parse(bytes, &whole, &m_dead);
    for (const Stored &s : *pending)
        m_live.insert(s.sequence);
    if (whole < bytes.size() && ::ftruncate(m_fd, whole) != 0) {
        *error = QStringLiteral("%1: %2").arg(path, errnoText());
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    m_size = whole;
    ::lseek(m_fd, whole, SEEK_SET);
    return true;
}

void DiskQueue::add(quint64 sequence, const QByteArray &topic, const QByteArray &payload, bool retain)
{
    if (m_fd < 0)
        return;
    m_buffer.append(kAdd);
    put<quint64>(m_buffer, sequence);
    put<quint8>(m_buffer, retain ? 1 : 0);
    put<quint32>(m_buffer, quint32(topic.size()));
    put<quint32>(m_buffer, quint32(payload.size()));
    m_buffer.append(topic);
    m_buffer.append(payload);
    m_live.insert(sequence);
    m_needSync = true;
}

void DiskQueue::remove(quint64 sequence)
{
    if (m_fd < 0 || !m_live.erase(sequence))
        return;
    m_buffer.append(kRemove);
    put<quint64>(m_buffer, sequence);
    m_dead += 2; // its addition and this
}

bool DiskQueue::flush(QString *error)
{
    if (m_fd < 0 || m_buffer.isEmpty())
        return true;
    if (m_live.empty()) {
        // Everything taken in is acknowledged: the journal starts again, empty.
        if (::ftruncate(m_fd, 0) != 0 || ::lseek(m_fd, 0, SEEK_SET) != 0) {
            *error = QStringLiteral("%1: %2").arg(m_path, errnoText());
            return false;
        }
        m_buffer.clear();
        m_size = 0;
        m_dead = 0;
        m_needSync = false;
        return true;
    }
    if (!writeAll(m_fd, m_buffer)) {
        *error = QStringLiteral("%1: %2").arg(m_path, errnoText());
        // A part written is cut off again: the records go whole or not at all.
        if (::ftruncate(m_fd, m_size) == 0)
            ::lseek(m_fd, m_size, SEEK_SET);
        return false;
    }
    m_size += m_buffer.size();
    m_buffer.clear();
    if (std::exchange(m_needSync, false) && ::fdatasync(m_fd) != 0) {
        m_needSync = true;
        *error = QStringLiteral("%1: %2").arg(m_path, errnoText());
        return false;
    }
    if (m_size > kRewriteBytes && m_dead > 4 * qsizetype(m_live.size()))
        return rewrite(error);
    return true;
}

bool DiskQueue::rewrite(QString *error)
{
    QByteArray bytes;
    if (::lseek(m_fd, 0, SEEK_SET) != 0)
        return true;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(chunk, n);
    }
    ::lseek(m_fd, m_size, SEEK_SET);
    qsizetype whole = 0;
    qsizetype dead = 0;
    QByteArray fresh;
    for (const Stored &s : parse(bytes, &whole, &dead)) {
        fresh.append(kAdd);
        put<quint64>(fresh, s.sequence);
        put<quint8>(fresh, s.retain ? 1 : 0);
        put<quint32>(fresh, quint32(s.topic.size()));
        put<quint32>(fresh, quint32(s.payload.size()));
        fresh.append(s.topic);
        fresh.append(s.payload);
    }
    const QByteArray name = QFile::encodeName(m_path);
    const QByteArray next = name + ".new";
    const int fd = ::open(next.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 || !writeAll(fd, fresh) || ::fdatasync(fd) != 0 || ::rename(next.constData(), name.constData()) != 0) {
        *error = QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(next), errnoText());
        if (fd >= 0) {
            ::close(fd);
            ::unlink(next.constData());
        }
        return false; // the old journal stays, whole
    }
    ::close(m_fd);
    m_fd = fd;
    ::lseek(m_fd, 0, SEEK_END);
    m_size = fresh.size();
    m_dead = 0;
    return true;
}

} // namespace kx
