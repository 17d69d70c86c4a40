#pragma once
// The traffic log's entries: every frame sent, every reply and every byte given up on, with the
// module's connection events, the last kTrafficEntries of them. An entry is a fixed record; its
// bytes live in one ring shared by all entries, so that memory stays bounded whatever the modules
// send.

#include "session/exchange.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace kx {

enum class TrafficType : quint8 {
    Frame,        // → a command's frame
    TextSent,     // → text mode: the text sent in place of a frame
    Reply,        // ← a whole reply whose CRC matches
    BadCrc,       // ← bytes whose CRC does not match, or junk before a reply: given up
    Incomplete,   // ← the start of a reply not whole when its wait ended: given up
    OverCap,      // ← unasked-for input beyond what a connection may send: only counted
    TextReceived, // ← text mode: what arrived, not looked into
    Timeout,      // a command's wait ended without a whole reply
    Connected,
    Closed,
    Error,
    Listening,
    ListeningStopped,
};

inline constexpr qsizetype kTrafficEntries = 100000;
// The ring for the bytes of all entries. Once it is full, the oldest entries keep only their
// first kTrafficHeadBytes (address, function code, byte count and a little more) and their count.
inline constexpr qsizetype kTrafficArenaBytes = 6 * 1024 * 1024;
inline constexpr int kTrafficHeadBytes = 13;
// A frame or a whole reply keeps all its bytes (the longest reply is 2,045); what was given up
// keeps its first 64, received text its first 256.
inline constexpr int kKeptOfDropped = 64;
inline constexpr int kKeptOfText = 256;
inline constexpr int kKeptAtMost = 4096;

// One entry in full.
struct TrafficEntry {
    quint64 seq = 0;
    qint64 timeMs = 0; // wall clock, milliseconds since the epoch
    TrafficType type = TrafficType::Frame;
    ReplyEvent::Verdict verdict = ReplyEvent::Verdict::Unrequested;
    QString module;        // endpoint text; empty for the server's own events
    QByteArray bytes;      // what is kept of the bytes
    qint64 byteCount = 0;  // how many there were
    QString command;       // the command's name: the frame's, the one answered, the one awaited
    QString detail;        // error text, listening address, where the awaited command went
    qint64 latencyMs = -1; // a reply's latency from its command's frame; a timeout's wait
    bool cut() const { return bytes.size() < byteCount; }
};

class TrafficStore {
public:
    struct Record {
        qint64 timeMs;
        quint64 arenaAt;   // where its bytes start, counted from the ring's first byte ever
        quint32 byteCount; // saturates
        quint32 kept;      // bytes put into the ring
        qint32 latencyMs;
        quint32 module;  // 1 + index in the module table; 0: none
        quint32 command; // 1 + index in the text table; 0: none
        quint32 detail;
        TrafficType type;
        quint8 verdict; // ReplyEvent::Verdict
        quint8 headLength;
        char head[kTrafficHeadBytes];
        ReplyEvent::Verdict replyVerdict() const { return ReplyEvent::Verdict(verdict); }
    };

    explicit TrafficStore(qsizetype capacity = kTrafficEntries, qsizetype arenaBytes = kTrafficArenaBytes);

    enum class Added { New, Merged };
    // Failed-CRC pieces that follow one another from one arrival (same module, verdict, command
    // and millisecond) are one entry: random junk would otherwise be cut into one entry every
    // few bytes.
    Added append(const TrafficEntry &entry);
    // The last entry takes no more pieces; what has been written out stays as written.
    void seal() { m_open = false; }
    void clear();

    // Entries firstSeq() .. endSeq() - 1 are held; numbers are never reused, not even by clear.
    quint64 firstSeq() const { return m_first; }
    quint64 endSeq() const { return m_end; }
    qsizetype size() const { return qsizetype(m_end - m_first); }
    qsizetype capacity() const { return m_capacity; }
    bool holds(quint64 seq) const { return seq >= m_first && seq < m_end; }
    const Record &record(quint64 seq) const { return m_records[slot(seq)]; }
    TrafficEntry entry(quint64 seq) const;
    QByteArray bytes(const Record &r) const;
    // Its bytes are still all in the ring.
    bool whole(const Record &r) const { return r.arenaAt >= m_arenaTail; }

    // The module table: an endpoint keeps its index while it is connected, while an entry of it
    // is held, or while it is pinned; after that its index is given up (and may later name
    // another endpoint), so that churning connections do not grow the table for ever.
    qsizetype moduleCount() const { return qsizetype(m_modules.names.size() - m_modules.free.size()); }
    // Indices 0 .. moduleSlots() - 1, some of them free.
    qsizetype moduleSlots() const { return qsizetype(m_modules.names.size()); }
    bool holdsModule(quint32 index) const
    {
        return index < m_modules.names.size() && !m_modules.names[index].isEmpty();
    }
    const QString &moduleName(quint32 index) const { return m_modules.names[index]; }
    const QString &text(quint32 id) const { return id ? m_texts.names[id - 1] : m_empty; }
    // Keeps a module's index while, say, the page's filter names it; -1 pins none.
    void setPinned(qint64 index);
    // Module indices given up since the last call, for those that keep something by index.
    std::vector<quint32> takeRetired() { return std::exchange(m_retired, {}); }

    // Ring bytes in use and total, for figures.
    qint64 arenaUsed() const { return qint64(m_arenaHead - m_arenaTail); }

private:
    struct Table {
        QHash<QString, quint32> index;
        std::vector<QString> names;      // empty where free
        std::vector<quint32> refs;       // records that hold the id
        std::vector<quint32> free;       // ids to give out again
        quint32 id(const QString &name); // 1-based, 0 for an empty name
        void drop(quint32 id);
    };
    void hold(const Record &r);
    void release(const Record &r);
    void retireIfUnused(quint32 module); // 1-based id
    size_t slot(quint64 seq) const { return size_t((seq - m_base) % quint64(m_capacity)); }
    quint64 put(const char *data, qsizetype n);
    void copyOut(quint64 at, char *to, qsizetype n) const;

    qsizetype m_capacity;
    qsizetype m_arenaBytes;
    std::vector<Record> m_records;
    quint64 m_base = 0;
    quint64 m_first = 0;
    quint64 m_end = 0;
    bool m_open = false; // the last entry may take merged pieces

    std::unique_ptr<char[]> m_arena; // allocated when first needed; pages are touched as used
    quint64 m_arenaHead = 0;
    quint64 m_arenaTail = 0;

    Table m_modules;
    std::vector<bool> m_live; // by module index: connected now
    qint64 m_pinned = -1;
    std::vector<quint32> m_retired;
    Table m_texts;
    QString m_empty;
};

} // namespace kx
