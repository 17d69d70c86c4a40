#pragma once
// The readings of a temperature reply as numbers and states, and the checks that mark a reading
// suspect. The grid shows texts (temperature.h); the history, the bridge and the commissioning
// report keep these.

#include <QByteArray>
#include <QList>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kx {

struct Reading {
    enum class State : uint8_t { Temperature, NotConnected, NotRecognised };
    int position = 0; // from 1
    State state = State::Temperature;
    int hundredths = 0; // the temperature in hundredths of a degree, for State::Temperature
    double celsius() const { return hundredths / 100.0; }
    bool operator==(const Reading &) const = default;
};

// The reading a word stands for: words above 40000 are negative (word - 65536), 0xFFFF reads 0,
// and the two state words are told apart after that conversion, as the grid does.
Reading readingOf(uint16_t word, int position);

// The readings of a whole reply to a read, position 1 first, at most maxLength of them: one per
// word between the three header bytes and the CRC.
QList<Reading> decodeReadings(const QByteArray &reply, int maxLength);

// The highest position of the readings, 0 for none.
inline int lastPosition(const QList<Reading> &readings)
{
    int last = 0;
    for (const Reading &r : readings)
        last = std::max(last, r.position);
    return last;
}

// The state words as data, the same in every interface language: "未接", "未识"; empty for a
// temperature. Files and messages that others read keep these.
QString stateText(Reading::State state);
// The state words as the interface shows them, in its language.
QString stateDisplayText(Reading::State state);

// Why a reading is suspect.
enum class Suspicion : uint8_t {
    None,
    PowerOnValue, // 85.00, what a sensor reports after a power-on reset before its first conversion
    Jump,         // more than the allowed jump from the same sensor's reading shortly before
};

// What the checks remember of one sensor: sixteen bytes, so that every sensor of a fleet fits.
struct SensorMemory {
    float last = NAN;       // the previous reading
    float good = NAN;       // the previous reading that was not suspect
    uint32_t goodSec = 0;   // its time, seconds since the epoch (0: none); good until 2106
    bool sawNear85 = false; // a reading within 1 degree of 85 that was not suspect
};
static_assert(sizeof(SensorMemory) == 16);

inline constexpr double kDefaultSuspectJump = 10.0;
// A jump counts only against a reading less than this old.
inline constexpr int kJumpWindowSeconds = 10 * 60;

struct SuspectVerdict {
    Suspicion suspicion = Suspicion::None;
    double celsius = 0;
    double previous = NAN; // the reading a jump is measured from
    explicit operator bool() const { return suspicion != Suspicion::None; }
    // Why, for a tooltip or a report, in the interface's language; empty when not suspect.
    QString text() const;
};

// Judges a temperature of a sensor taken at `timeMs` (milliseconds since the epoch) and remembers
// it. 85.00 is suspect unless the sensor read within 1 degree of 85 before. A jump is suspect when
// the reading is more than `jumpDegrees` from the previous reading and also from the last reading
// that was not suspect, that one less than 10 minutes old: a single spike is marked, the reading
// that returns from it is not, and a step that stays is marked once.
SuspectVerdict judgeReading(SensorMemory &memory, double celsius, qint64 timeMs,
                            double jumpDegrees = kDefaultSuspectJump);

// What the suspect checks remember of many sensors, kept as one row of slots per cable (a
// module's channel): a cable of 160 sensors costs 160 small slots rather than 160 hash nodes.
// Positions beyond what a reply can hold go to a map of their own.
class CableMemories {
public:
    static constexpr int kDensePositions = 1024;
    static uint64_t cableKey(uint32_t ipv4, uint8_t address, int channel)
    {
        return uint64_t(ipv4) << 24 | uint64_t(address) << 16 | uint64_t(uint16_t(channel));
    }
    SensorMemory &at(uint64_t cable, int position)
    {
        if (position < 0 || position >= kDensePositions)
            return m_sparse[{cable, position}];
        return at(m_cables[cable], position);
    }
    // One cable's memories, found once for all the readings of a reply.
    class Cable {
    public:
        SensorMemory &at(int position)
        {
            if (position < 0 || position >= kDensePositions)
                return m_all.at(m_cable, position);
            return CableMemories::at(m_row, position);
        }
        // Room for positions up to `last` at once: a reply's row grows to its length in one step.
        void reserve(int last)
        {
            const size_t room = size_t(std::clamp(last, 0, kDensePositions - 1)) + 1;
            if (m_row.capacity() < room)
                m_row.reserve(room);
        }

    private:
        friend class CableMemories;
        Cable(CableMemories &all, uint64_t cable) : m_all(all), m_cable(cable), m_row(all.m_cables[cable]) {}
        CableMemories &m_all;
        uint64_t m_cable;
        std::vector<SensorMemory> &m_row;
    };
    Cable cable(uint64_t cable) { return Cable(*this, cable); }

private:
    static SensorMemory &at(std::vector<SensorMemory> &row, int position)
    {
        const size_t slot = size_t(position);
        if (row.size() <= slot) {
            row.reserve((slot + 32) & ~size_t(31)); // grows in steps of 32, not by doubling
            row.resize(slot + 1);
        }
        return row[slot];
    }
    struct PairHash {
        size_t operator()(const std::pair<uint64_t, int> &k) const
        {
            return std::hash<uint64_t>()(k.first * 1031 + uint64_t(uint32_t(k.second)));
        }
    };
    std::unordered_map<uint64_t, std::vector<SensorMemory>> m_cables;
    std::unordered_map<std::pair<uint64_t, int>, SensorMemory, PairHash> m_sparse;
};

} // namespace kx
