#pragma once
// What the history keeps of a reading and hands back: the rows of one reply as they are recorded,
// the modules the store knows, and the readings a chart, the map or an export reads back.

#include "protocol/readings.h"

#include <QString>
#include <QtGlobal>
#include <vector>

namespace kx {

// One position of a reply as it is stored.
struct RecordedReading {
    int position = 0; // from 1
    Reading::State state = Reading::State::Temperature;
    int hundredths = 0; // for State::Temperature
    Suspicion suspect = Suspicion::None;
    bool operator==(const RecordedReading &) const = default;
};

// The readings of one whole reply: one transaction of the store.
struct ReplyRecord {
    qint64 timeMs = 0;  // UTC, milliseconds since the epoch
    quint32 ipv4 = 0;   // the module's remote address
    quint8 address = 0; // byte 0 of the reply
    int channel = 0;    // the value group the readings were shown in
    std::vector<RecordedReading> readings;
};

struct ModuleEntry {
    qint64 id = 0;
    quint32 ipv4 = 0;
    quint8 address = 0;
    qint64 lastMs = 0; // the newest reading
    // "地址1 192.168.1.20"
    QString name() const;
    QString ipText() const;
};

// A reading read back from the store: one as it came, or, older than the raw readings are kept,
// what is left of a sensor's minute.
struct StoredReading {
    qint64 timeMs = 0; // for a minute, its start
    int channel = 0;
    int position = 0;
    Reading::State state = Reading::State::Temperature;
    int hundredths = 0; // for a minute, the mean of its temperatures
    Suspicion suspect = Suspicion::None;
    int minuteCount = 0; // 0: a reading as it came; else the temperatures the minute had
    int minuteLow = 0, minuteHigh = 0;
    bool perMinute() const { return minuteCount > 0; }
    double celsius() const { return hundredths / 100.0; }
};

// "25.12", "-0.05": hundredths as the grid shows a temperature, without a detour through floating point.
QString hundredthsText(int hundredths);
// "上电值", "跳变", or empty.
QString suspicionName(Suspicion s);

} // namespace kx
