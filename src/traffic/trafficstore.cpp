#include "traffic/trafficstore.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kx {

namespace {

int keptOf(TrafficType type)
{
    switch (type) {
    case TrafficType::Frame:
    case TrafficType::Reply:
        return kKeptAtMost;
    case TrafficType::BadCrc:
    case TrafficType::Incomplete:
    case TrafficType::OverCap:
        return kKeptOfDropped;
    case TrafficType::TextSent:
    case TrafficType::TextReceived:
        return kKeptOfText;
    default:
        return 0;
    }
}

quint32 saturated(qint64 n)
{
    return quint32(std::clamp<qint64>(n, 0, std::numeric_limits<quint32>::max()));
}

} // namespace

quint32 TrafficStore::Table::id(const QString &name)
{
    if (name.isEmpty())
        return 0;
    const auto it = index.constFind(name);
    if (it != index.constEnd())
        return it.value();
    quint32 id = 0;
    if (!free.empty()) {
        id = free.back();
        free.pop_back();
        names[id - 1] = name;
        refs[id - 1] = 0;
    } else {
        names.push_back(name);
        refs.push_back(0);
        id = quint32(names.size());
    }
    index.insert(name, id);
    return id;
}

void TrafficStore::Table::drop(quint32 id)
{
    index.remove(names[id - 1]);
    names[id - 1] = QString();
    refs[id - 1] = 0;
    free.push_back(id);
}

void TrafficStore::hold(const Record &r)
{
    for (const quint32 id : {r.command, r.detail})
        if (id)
            ++m_texts.refs[id - 1];
    if (r.module)
        ++m_modules.refs[r.module - 1];
}

void TrafficStore::release(const Record &r)
{
    for (const quint32 id : {r.command, r.detail})
        if (id && --m_texts.refs[id - 1] == 0)
            m_texts.drop(id);
    if (r.module && --m_modules.refs[r.module - 1] == 0)
        retireIfUnused(r.module);
}

void TrafficStore::retireIfUnused(quint32 module)
{
    const quint32 index = module - 1;
    if (m_modules.names[index].isEmpty() || m_modules.refs[index] > 0 || m_live[index] ||
        qint64(index) == m_pinned)
        return;
    m_modules.drop(module);
    m_retired.push_back(index);
}

void TrafficStore::setPinned(qint64 index)
{
    const qint64 old = std::exchange(m_pinned, index);
    if (old >= 0 && old != index && old < moduleSlots())
        retireIfUnused(quint32(old + 1));
}

TrafficStore::TrafficStore(qsizetype capacity, qsizetype arenaBytes)
    : m_capacity(std::max<qsizetype>(1, capacity))
    , m_arenaBytes(std::max<qsizetype>(kKeptAtMost, arenaBytes))
{
}

quint64 TrafficStore::put(const char *data, qsizetype n)
{
    if (!m_arena)
        m_arena.reset(new char[size_t(m_arenaBytes)]);
    const quint64 at = m_arenaHead;
    const quint64 cap = quint64(m_arenaBytes);
    if (m_arenaHead + quint64(n) - m_arenaTail > cap)
        m_arenaTail = m_arenaHead + quint64(n) - cap;
    const size_t from = size_t(at % cap);
    const size_t first = std::min<size_t>(size_t(n), size_t(cap) - from);
    std::memcpy(m_arena.get() + from, data, first);
    std::memcpy(m_arena.get(), data + first, size_t(n) - first);
    m_arenaHead += quint64(n);
    return at;
}

void TrafficStore::copyOut(quint64 at, char *to, qsizetype n) const
{
    const quint64 cap = quint64(m_arenaBytes);
    const size_t from = size_t(at % cap);
    const size_t first = std::min<size_t>(size_t(n), size_t(cap) - from);
    std::memcpy(to, m_arena.get() + from, first);
    std::memcpy(to + first, m_arena.get(), size_t(n) - first);
}

TrafficStore::Added TrafficStore::append(const TrafficEntry &e)
{
    const quint32 module = m_modules.id(e.module);
    if (module > m_live.size())
        m_live.resize(module);
    if (module && (e.type == TrafficType::Connected || e.type == TrafficType::Closed))
        m_live[module - 1] = e.type == TrafficType::Connected;
    const quint32 command = m_texts.id(e.command);
    const int keepAtMost = keptOf(e.type);
    const qsizetype keep = std::min<qsizetype>(e.bytes.size(), keepAtMost);

    if (m_open && e.type == TrafficType::BadCrc && m_end > m_first) {
        Record &last = m_records[slot(m_end - 1)];
        if (last.type == TrafficType::BadCrc && last.timeMs == e.timeMs && last.module == module &&
            last.command == command && last.verdict == quint8(e.verdict)) {
            last.byteCount = saturated(qint64(last.byteCount) + e.byteCount);
            const qsizetype more = std::min<qsizetype>(keep, keepAtMost - qsizetype(last.kept));
            if (more > 0) {
                // The last entry's bytes end where the ring's do, so the piece follows them.
                if (whole(last))
                    put(e.bytes.constData(), more);
                const int head = std::min<int>(int(more), kTrafficHeadBytes - last.headLength);
                if (head > 0) {
                    std::memcpy(last.head + last.headLength, e.bytes.constData(), size_t(head));
                    last.headLength = quint8(last.headLength + head);
                }
                last.kept += quint32(more);
            }
            return Added::Merged;
        }
    }

    Record r{};
    r.timeMs = e.timeMs;
    r.byteCount = saturated(e.byteCount);
    r.latencyMs = qint32(std::clamp<qint64>(e.latencyMs, -1, std::numeric_limits<qint32>::max()));
    r.module = module;
    r.command = command;
    r.detail = m_texts.id(e.detail);
    r.type = e.type;
    r.verdict = quint8(e.verdict);
    r.headLength = quint8(std::min<qsizetype>(keep, kTrafficHeadBytes));
    std::memcpy(r.head, e.bytes.constData(), r.headLength);
    r.kept = quint32(keep);
    r.arenaAt = keep > 0 ? put(e.bytes.constData(), keep) : m_arenaHead;

    // Held before the oldest goes, so that an id this entry shares with it stays.
    hold(r);
    if (size() == m_capacity) {
        release(m_records[slot(m_first)]);
        ++m_first;
    }
    const size_t at = slot(m_end);
    if (at == m_records.size())
        m_records.push_back(r);
    else
        m_records[at] = r;
    ++m_end;
    m_open = true;
    return Added::New;
}

void TrafficStore::clear()
{
    for (quint64 seq = m_first; seq < m_end; ++seq)
        release(m_records[slot(seq)]);
    m_records = {};
    m_base = m_first = m_end;
    m_arena.reset();
    m_arenaHead = m_arenaTail = 0;
    m_open = false;
}

QByteArray TrafficStore::bytes(const Record &r) const
{
    if (r.kept == 0)
        return {};
    if (!whole(r))
        return QByteArray(r.head, r.headLength);
    QByteArray out(qsizetype(r.kept), Qt::Uninitialized);
    copyOut(r.arenaAt, out.data(), out.size());
    return out;
}

TrafficEntry TrafficStore::entry(quint64 seq) const
{
    const Record &r = record(seq);
    TrafficEntry e;
    e.seq = seq;
    e.timeMs = r.timeMs;
    e.type = r.type;
    e.verdict = r.replyVerdict();
    if (r.module)
        e.module = moduleName(r.module - 1);
    e.bytes = bytes(r);
    e.byteCount = r.byteCount;
    e.command = text(r.command);
    e.detail = text(r.detail);
    e.latencyMs = r.latencyMs;
    return e;
}

} // namespace kx
