#pragma once
// Per module counts of the traffic log. They count every entry, also those that have since
// fallen out of the log, until the operator clears the log.

#include "traffic/trafficstore.h"

#include <QtGlobal>
#include <map>
#include <optional>
#include <vector>

namespace kx {

struct ModuleCounters {
    quint64 framesSent = 0;
    quint64 replies = 0;     // whole replies with a good CRC, whatever they answer
    quint64 timeouts = 0;    // commands whose wait ended without a whole reply
    quint64 crcFailures = 0; // entries of bytes whose CRC failed
    quint64 otherModule = 0; // whole replies that came while a command awaited another module
    // Latencies of the whole replies that answered a command (in its wait or late), by the
    // millisecond: exact medians with memory bounded by the longest latency seen.
    std::map<qint32, quint64> latencies;
    quint64 latencyCount = 0;
    qint32 maxLatencyMs = -1;

    std::optional<double> medianLatencyMs() const;
};

class TrafficCounters {
public:
    // Counts one new entry (a merged piece is not a new one).
    void count(const TrafficStore::Record &record);
    void clear();

    // The store gave up the module's index: its counts go to the row of the others.
    void fold(quint32 module);

    // Modules with an entry since the last clear, in the order they first had one: module
    // table indices of the store. Folded modules are not among them.
    const std::vector<quint32> &modules() const { return m_order; }
    const ModuleCounters &of(quint32 module) const { return m_counters[module]; }
    // The modules folded since the last clear, together; hasOthers() once there is one.
    bool hasOthers() const { return m_hasOthers; }
    const ModuleCounters &others() const { return m_others; }

private:
    ModuleCounters &at(quint32 module);

    std::vector<ModuleCounters> m_counters; // by module index
    std::vector<bool> m_listed;
    std::vector<quint32> m_order;
    ModuleCounters m_others;
    bool m_hasOthers = false;
};

} // namespace kx
