#pragma once
// What passes between the tool and its modules, as the pages beyond the command pages see it:
// every frame sent, every reply cut out of a connection's bytes with its verdict, every byte
// given up on. The session emits these; the traffic log, the history and others listen.

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "protocol/readings.h"

namespace kx {

// One frame sent to a module.
struct CommandRecord {
    quint64 id = 0; // running number, from 1
    QString name;   // "读温度 通道3", "读取地址", "写序列号 01通道 05#位置"
    QByteArray frame;
    quint64 connection = 0; // ModuleServer::connectionId of the module's connection
    QString endpoint;
    qint64 sentMs = 0; // wall clock, milliseconds since the epoch
    int waitMs = 0;    // how long a reply is waited for
    bool quiet = false; // the tool's own exchange (Session::sendQuiet), not an operator's command
};

// Bytes that came from a module, cut into whole replies and the rest.
struct ReplyEvent {
    enum class Kind {
        Whole,      // a whole reply whose CRC matches
        BadCrc,     // a reply's worth of bytes whose CRC does not match, or junk before a reply
        Incomplete, // the start of a reply still not whole when its command's wait ended
        OverCap,    // unasked-for input beyond what a connection may send; only counted
        Text,       // text mode: what arrived, shown and not looked into
    };
    enum class Verdict {
        Answer,      // answers the oldest command on the connection still in its wait
        Late,        // answers the last command, whose wait had ended
        Unrequested, // no command awaited it: "未请求"
        OtherModule, // a command awaits a reply from another module: "其他模块"
    };
    Kind kind = Kind::Whole;
    Verdict verdict = Verdict::Unrequested;
    quint64 connection = 0;
    QString endpoint;
    QByteArray bytes;     // for OverCap at most the first 16 bytes, for Text the first 4096
    qint64 byteCount = 0; // how many came; more than bytes.size() only for OverCap and Text
    qint64 timeMs = 0;
    std::optional<CommandRecord> command; // what it answers (Answer, Late) or what waits elsewhere
    qint64 latencyMs = -1;                // from the command's frame, for Answer and Late
    bool dispatched = false;              // the handler of the pending command ran on it
};

// The readings one reply put into a value group.
// The readings the suspect checks mark, by position, with why.
using SuspectMarks = std::vector<std::pair<int, SuspectVerdict>>;

struct ReadingsEvent {
    qint64 timeMs = 0;       // when the reply came, milliseconds since the epoch (UTC)
    QString endpoint;        // "192.168.1.20:4001"
    quint32 ipv4 = 0;        // the module's address
    quint8 address = 0;      // byte 0 of the reply: the device address
    int group = 0;           // value group 1..10 the readings were shown in
    // The value boxes show these readings (the command pages' reads); false for readings the tool
    // took on its own (the patrol), which leave the boxes and their tooltips alone.
    bool inGrid = true;
    QList<Reading> readings; // positions 1.. as far as the reply went and the group holds boxes
    // The readings the suspect checks mark, in the order of `readings`: filled in once, as the
    // session publishes the event, so that whoever keeps readings judges none of them again.
    std::optional<SuspectMarks> suspects;
};

} // namespace kx
