#pragma once
// Frame builders and reply decoders of the serial-number commands, the serial text form and
// the serial list file.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

namespace kx {

// The first byte of every serial number of the sensor type the modules take.
inline constexpr uint8_t kFamilyCode = 0x28;
// A serial number is eight bytes, family code first.
inline constexpr int kSerialBytes = 8;
// Replies of the serial commands carry three header bytes before their data.
inline constexpr int kReplyHeader = 3;

using SerialBytes = std::array<uint8_t, kSerialBytes>;

// 06 0C: the module searches `channelCount` channels from `firstChannel` and stores what it
// finds. Nine bytes: the usual eight and a 00 behind the CRC.
QByteArray autoSearchFrame(uint8_t address, uint8_t firstChannel, uint8_t channelCount);
// 22 01: the module reads the sensor on `channel` into `position` of its memory.
QByteArray readInFrame(uint8_t address, uint8_t channel, uint8_t position);
// 22 02: the module sends the first `count` serial numbers stored for `channel`.
QByteArray readBackFrame(uint8_t address, uint8_t channel, uint8_t count);
// 22 0C: the module stores `serial` at `position` of `channel`. Fifteen bytes.
QByteArray writeSerialFrame(uint8_t address, uint8_t channel, uint8_t position, const SerialBytes &serial);

// The serial text of the (up to) eight bytes from `offset`: two upper-case digits each,
// single blanks between. Bytes missing at the end of the data are left out.
QString serialText(const QByteArray &bytes, qsizetype offset);

// The groups of a serial text, split at every single blank (two blanks give an empty group).
QStringList serialGroups(const QString &entry);

// Whether an entry looks like a serial number of the expected sensor type: group 0 "28",
// groups 5 and 6 "00", groups 1 and 2 not both "00"; exact text comparisons.
bool looksLikeSerial(const QString &entry);

// Search reply: the sensor count of each of the `channels` searched channels, as far as the
// reply carries them.
QList<int> searchCounts(const QByteArray &reply, int channels);

// Read-in reply: the serial number of the sensor that was read in.
struct ReadInReply {
    QString serial;          // the bytes present of the eight, as serial text
    bool recognised = false; // all eight bytes came and the first is the family code
    bool whole = false;      // the reply carries all eight bytes
};
ReadInReply decodeReadIn(const QByteArray &reply);

// Read-back reply for `count` serial numbers.
struct ReadBackReply {
    QStringList serials;       // the serial texts that came whole, in order
    QStringList partialGroups; // the bytes of the serial number cut off by the reply's end
    bool whole = false;        // all `count` serial numbers came
};
ReadBackReply decodeReadBack(const QByteArray &reply, int count);

// Write acknowledgement: the module reports the family code in byte 3 when the write took.
bool writeAcknowledged(const QByteArray &reply);

// The serial list file as the save writes it: the count, then one quoted serial text per
// line, every line ending CR LF; an entry `texts` lacks is written as "".
QByteArray serialListFile(int count, const QStringList &texts);

// Entries 1 to 128 of a list hold serial texts; entry 0 is never used.
inline constexpr int kSerialListEntries = 128;

// What an import reads from a serial list file.
struct SerialListRead {
    // The first field as a whole number in the 16-bit range; nothing when it is not one.
    std::optional<qint16> count;
    // Entries 1, 2, ... as far as the import gets: at most 128, and ending with the entry of
    // fewer than seven groups that stops it, if there is one.
    QStringList entries;
    // Every announced entry was read and has at least seven groups.
    bool whole = false;
};
SerialListRead readSerialList(const QByteArray &bytes);

} // namespace kx
