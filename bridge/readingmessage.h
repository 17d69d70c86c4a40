#pragma once
// The JSON texts the bridge publishes, written out by hand: the field order and the number form
// (two decimals) are fixed, and a fleet's worth of them is made every second.

#include "protocol/readings.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace kx {

// "2024-05-01T12:00:00.123Z"
QByteArray utcTimeText(qint64 msSinceEpoch);

// Why a channel read brought no readings.
enum class ReadError {
    None,
    Timeout,    // nothing came in the reply's wait
    Crc,        // a reply's worth of bytes whose CRC did not match
    Incomplete, // the start of a reply, not whole when its wait ended
    Exception,  // the module answered with an exception code
};
// "timeout", "crc", "incomplete", "exception"; empty for None.
QByteArray readErrorName(ReadError error);

// One channel read: {"time": "...", "address": 3, "channel": 2, "ok": true, "readings": [25.12,
// null, ...], "states": {"5": "未接"}, "stateCodes": {"5": "notConnected"}, "suspect": [7]}.
// A read that failed has "ok": false and "error" after it, all-null readings and empty states.
// `readings` is an array, 0-based, with a place for each of `sensors` positions: position p is
// readings[p - 1]; the temperature, or null where no reading came or the position reports a state.
// The keys of `states` and `stateCodes` and the numbers in `suspect` are positions, from 1.
// `stateCodes` holds the codes the commissioning report's JSON uses. docs/bridge-messages.schema.json
// describes the message.
// `names` (from readingNames) goes after "channel".
QByteArray readingMessage(qint64 timeMs, int address, int channel, int sensors,
                          const QList<Reading> &readings, const QList<int> &suspectPositions,
                          ReadError error = ReadError::None, const QByteArray &names = {});

// What the names file says of a channel, as the fields of its messages: `, "name": "3号仓",
// "channelName": "东1缆", "places": {"5": "第5层"}`, each only where it is given (empty: nothing).
// `places` is by position, from 1.
QByteArray readingNames(const QString &moduleName, const QString &channelName,
                        const QList<QPair<int, QString>> &places);

struct BridgeStats {
    qint64 modules = 0;      // connections open now
    quint64 polls = 0;       // frames sent: address reads and channel reads
    quint64 timeouts = 0;    // frames without a whole reply in time
    quint64 crcFailures = 0; // replies whose CRC did not match
    qint64 queued = 0;       // messages waiting for the broker or in flight
    quint64 dropped = 0;     // messages dropped beyond the queue limit
    quint64 published = 0;   // messages the broker took
    quint64 refused = 0;     // modules refused by the allow-list
};
QByteArray statsMessage(qint64 timeMs, const BridgeStats &stats);

} // namespace kx
