#pragma once
// Cutting whole replies out of the bytes a module sends. A module's answer carries no length
// field of its own for every command, so the length a whole reply has follows from the request it
// answers (the table below); where even the request does not fix it, the CRC decides.
//
//   request                        whole reply
//   a 03 c s 00 N   read           a 03 2N w1..wN crc          3 + byte 2 + 2 (2N above 255:
//                                                               the byte is its low byte)
//   FA 25 02 00 00 01  read addr   a 25 02 a 00 crc            3 + byte 2 + 2
//   a 06 0B 00 00 n  change addr   a 06 .. n .. crc            shortest prefix with a good CRC
//   a 06 0C f 01 k 00  search      a 06 .. n1..nk crc          3 + k + 2
//   a 22 01 c p 04   read-in       a 22 .. s0..s7 crc          13
//   a 22 02 c 00 k   read back     a 22 .. s(1)..s(k) crc      3 + 8k + 2
//   a 22 0C c p s0..s7  write      a 22 .. st .. crc           shortest prefix with a good CRC
//   any                exception   a (f | 80) e crc            5
//
// Where the request gives the length and the CRC does not match there, the shortest prefix whose
// CRC matches, from 5 bytes up to 16 bytes past that length, is taken instead: the header is not
// the module's word on its length, and a module may answer more channels than were asked.
//
// A reply whose function code is not the request's is cut by its own code where that code fixes a
// length (03, 04 and 25 count their bytes, an exception is 5 bytes) and by the CRC otherwise; one
// cut by the CRC must come from the address the request went to (a late answer of another
// command of that module), or junk would pass for a reply once in a few thousand tries.

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

namespace kx {

// True when the last two bytes are the CRC16 of the bytes before them, low byte first.
bool crcMatches(const char *data, qsizetype length);
bool crcMatches(const QByteArray &reply);

// How long a whole reply is, as far as the bytes at hand tell.
struct ReplyLength {
    enum class Rule {
        Fixed,    // `length` bytes
        NeedMore, // too few bytes to tell yet
        ByCrc,    // the shortest prefix of at least `length` bytes whose CRC matches
    };
    Rule rule = Rule::NeedMore;
    int length = 0;
    // The length comes from the request, not from the reply: a module that answers with more or
    // fewer bytes than asked for is still cut right by the CRC around it.
    bool fromRequest = false;
    bool operator==(const ReplyLength &) const = default;
};

// The longest whole reply there is: a read back of 255 serial numbers.
inline constexpr int kLongestReply = 3 + 8 * 255 + 2;
// Replies cut by their CRC are short: a status byte or two behind the header.
inline constexpr int kLongestCrcCutReply = 16;
inline constexpr int kShortestCrcCutReply = 5;

// The length rule for a reply that starts at data[0] and answers `request` (empty when no request
// is known, for instance data nobody asked for).
ReplyLength replyLength(const QByteArray &request, const char *data, qsizetype available);

// The operator's name of a command, from its frame: "读温度 通道3", "读取地址",
// "写序列号 01通道 05#位置".
QString commandName(const QByteArray &frame);

// Gathers the bytes of one connection and hands out each whole reply once.
class ReplyFramer {
public:
    struct Piece {
        enum class Kind {
            Whole,      // a whole reply whose CRC matches
            BadCrc,     // a reply's worth of bytes whose CRC does not match, or bytes that start none
            Incomplete, // the start of a reply that did not come whole in time
        };
        Kind kind;
        QByteArray bytes;
    };

    // The request the coming replies answer; bytes already gathered stay.
    void expect(const QByteArray &request) { m_request = request; }
    const QByteArray &request() const { return m_request; }

    // Takes the bytes of one arrival; returns what they complete, in order.
    QList<Piece> feed(const QByteArray &bytes);
    // What is gathered but not yet whole.
    const QByteArray &pending() const { return m_buffer; }
    // Gives up on what is gathered (the wait for it ended): one Incomplete piece, or BadCrc when
    // enough bytes for a reply cut by its CRC came and none matched. Empty when nothing waits.
    QList<Piece> flush();
    // Bytes thrown away because they could start no reply (counted, also in BadCrc pieces).
    quint64 discarded() const { return m_discarded; }

private:
    // NotAStart: bytes that cannot begin a reply to the request (another command's reply from
    // another address); nothing is tried on them.
    enum class Start { Good, Bad, NeedMore, NotAStart };
    Start startAt(qsizetype offset, int *length) const;
    qsizetype firstGoodStart(qsizetype from, qsizetype before, int *length) const;

    QByteArray m_request;
    QByteArray m_buffer;
    quint64 m_discarded = 0;
};

} // namespace kx
