/*
 * Sorts log entries into per module tallies and keeps latencies as a histogram, from which a
 * median is worked out on request. count() takes an entry and gets the module's slot from at(),
 * which also lists a module on first use. fold() moves a slot's tallies into one shared row and
 * takes the module off the list. The counters vector and the listed flags are indexed alike and
 * grow together.
 */
#include "traffic/trafficcounters.h"

#include <algorithm>

namespace kx {

// Walks the histogram in rising order until the running count passes the middle positions.
// Latencies 10, 20, 20, 40 give positions 1 and 2; the count reaches 3 at 20, so both middles are
// 20.
std::optional<double> ModuleCounters::medianLatencyMs() const
{
    if (latencyCount == 0)
        return std::nullopt;
    // The middle value, or the mean of the two middle values of an even count.
    const quint64 lower = (latencyCount - 1) / 2;
    const quint64 upper = latencyCount / 2;
    quint64 seen = 0;
    std::optional<qint32> low;
    for (const auto &[ms, n] : latencies) {
        seen += n;
        if (!low && seen > lower)
            low = ms;
        if (seen > upper)
            return (double(*low) + double(ms)) / 2.0;
    }
    return std::nullopt;
}

ModuleCounters &TrafficCounters::at(quint32 module)
{
    // Growing may move the counters, so a reference from an earlier call does not outlive this
    // one.
    if (module >= m_counters.size()) {
        m_counters.resize(module + 1);
        m_listed.resize(module + 1);
    }
    if (!m_listed[module]) {
        m_listed[module] = true;
        m_order.push_back(module);
    }
    return m_counters[module];
}

void TrafficCounters::count(const TrafficStore::Record &r)
{
    // Records hold the module index plus one; 0 means no module.
    if (r.module == 0)
        return;
    ModuleCounters &c = at(r.module - 1);
    using V = ReplyEvent::Verdict;
    switch (r.type) {
    case TrafficType::Frame:
        ++c.framesSent;
        break;
    case TrafficType::Reply:
        ++c.replies;
        if (r.replyVerdict() == V::OtherModule)
            ++c.otherModule;
        if ((r.replyVerdict() == V::Answer || r.replyVerdict() == V::Late) && r.latencyMs >= 0) {
            ++c.latencies[r.latencyMs];
            ++c.latencyCount;
            c.maxLatencyMs = std::max(c.maxLatencyMs, r.latencyMs);
        }
        break;
    case TrafficType::BadCrc:
        ++c.crcFailures;
        break;
    case TrafficType::Timeout:
        ++c.timeouts;
        break;
    default:
        break;
    }
}

void TrafficCounters::fold(quint32 module)
{
    if (module >= m_listed.size() || !m_listed[module])
        return;
    m_listed[module] = false;
    m_order.erase(std::find(m_order.begin(), m_order.end(), module));
    ModuleCounters &c = m_counters[module];
    ModuleCounters &o = m_others;
    o.framesSent += c.framesSent;
    o.replies += c.replies;
    o.timeouts += c.timeouts;
    o.crcFailures += c.crcFailures;
    o.otherModule += c.otherModule;
    // Merging the histograms, not the medians, keeps the shared row's median exact.
    for (const auto &[ms, n] : c.latencies)
        o.latencies[ms] += n;
    o.latencyCount += c.latencyCount;
    o.maxLatencyMs = std::max(o.maxLatencyMs, c.maxLatencyMs);
    // The slot must be empty, or a module listed here again would start with counts already
    // folded.
    c = {};
    m_hasOthers = true;
}

void TrafficCounters::clear()
{
    m_counters.clear();
    m_listed.clear();
    m_order.clear();
    m_others = {};
    m_hasOthers = false;
}

} // namespace kx
