/*
 * Builds the request frames of the serial-number commands, takes the data out of their replies,
 * and turns lists of serial texts into file bytes and back. The decoders check lengths but no CRC,
 * so cutting and checking a reply has to come before them. Serial texts of blank-separated groups
 * are the common form: serialText makes them from reply bytes, serialGroups splits them again for
 * the checks.
 */
#include "protocol/serialframes.h"

#include "protocol/codec.h"
#include "protocol/settingsformat.h"

namespace kx {

namespace {
// The 5 given to AppendCrc is the index of the last byte the CRC covers; bytes 6 and 7 are left
// for the CRC.
QByteArray eightByteFrame(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, uint8_t b5)
{
    QByteArray frame(8, '\0');
    frame[0] = char(b0);
    frame[1] = char(b1);
    frame[2] = char(b2);
    frame[3] = char(b3);
    frame[4] = char(b4);
    frame[5] = char(b5);
    AppendCrc(frame, 5);
    return frame;
}

uint8_t byteAt(const QByteArray &bytes, qsizetype i)
{
    return uint8_t(bytes[i]);
}
} // namespace

QByteArray autoSearchFrame(uint8_t address, uint8_t firstChannel, uint8_t channelCount)
{
    // The trailing 00 stands outside the CRC; the modules expect it.
    return eightByteFrame(address, 0x06, 0x0C, firstChannel, 0x01, channelCount) + QByteArray(1, '\0');
}

QByteArray readInFrame(uint8_t address, uint8_t channel, uint8_t position)
{
    return eightByteFrame(address, 0x22, 0x01, channel, position, 0x04);
}

QByteArray readBackFrame(uint8_t address, uint8_t channel, uint8_t count)
{
    // The count sits in byte 5, where replyLength looks for it: a count of 3 makes it expect 5 + 8
    // * 3 = 29 bytes.
    return eightByteFrame(address, 0x22, 0x02, channel, 0x00, count);
}

QByteArray writeSerialFrame(uint8_t address, uint8_t channel, uint8_t position, const SerialBytes &serial)
{
    QByteArray frame(15, '\0');
    frame[0] = char(address);
    frame[1] = char(0x22);
    frame[2] = char(0x0C);
    frame[3] = char(channel);
    frame[4] = char(position);
    for (int d = 0; d < kSerialBytes; ++d)
        frame[5 + d] = char(serial[size_t(d)]);
    AppendCrc(frame, 12);
    return frame;
}

QString serialText(const QByteArray &bytes, qsizetype offset)
{
    QStringList groups;
    for (qsizetype i = offset; i >= 0 && i < bytes.size() && i < offset + kSerialBytes; ++i)
        groups << FormatHex(byteAt(bytes, i));
    return groups.join(u' ');
}

QStringList serialGroups(const QString &entry)
{
    return entry.split(u' ');
}

bool looksLikeSerial(const QString &entry)
{
    const QStringList g = serialGroups(entry);
    // Group 6 is the last one compared, so seven groups are enough and an eighth is not looked at.
    if (g.size() < 7)
        return false;
    const QString zero = QStringLiteral("00");
    return g[0] == QLatin1String("28") && g[5] == zero && g[6] == zero && !(g[1] == zero && g[2] == zero);
}

QList<int> searchCounts(const QByteArray &reply, int channels)
{
    QList<int> counts;
    for (qsizetype i = 0; i < channels && kReplyHeader + i < reply.size(); ++i)
        counts << byteAt(reply, kReplyHeader + i);
    return counts;
}

ReadInReply decodeReadIn(const QByteArray &reply)
{
    ReadInReply r;
    r.serial = serialText(reply, kReplyHeader);
    r.whole = reply.size() >= kReplyHeader + kSerialBytes;
    r.recognised = r.whole && byteAt(reply, kReplyHeader) == kFamilyCode;
    return r;
}

ReadBackReply decodeReadBack(const QByteArray &reply, int count)
{
    ReadBackReply r;
    for (int k = 0; k < count; ++k) {
        const qsizetype start = kReplyHeader + qsizetype(k) * kSerialBytes;
        // For a count of 3 the serials start at 3, 11 and 19, so the third needs a reply of at
        // least 27 bytes.
        if (start + kSerialBytes > reply.size()) {
            const QString rest = serialText(reply, start);
            // An empty text splits into one empty group; without this test a reply ending right at
            // `start` would seem to hold a partial serial.
            if (!rest.isEmpty())
                r.partialGroups = serialGroups(rest);
            return r;
        }
        r.serials << serialText(reply, start);
    }
    r.whole = true;
    return r;
}

bool writeAcknowledged(const QByteArray &reply)
{
    return reply.size() > 3 && byteAt(reply, 3) == kFamilyCode;
}

QByteArray serialListFile(int count, const QStringList &texts)
{
    // The count is written as given: 3 with two texts makes a third line of "", at which
    // readSerialList stops with `whole` false.
    QByteArray bytes = QByteArray::number(count) + "\r\n";
    for (int i = 0; i < count; ++i)
        bytes += '"' + (i < texts.size() ? texts[i].toLatin1() : QByteArray()) + "\"\r\n";
    return bytes;
}

SerialListRead readSerialList(const QByteArray &bytes)
{
    SerialListRead r;
    const QList<SettingsField> fields = parseSettingsFields(bytes);
    if (fields.isEmpty())
        return r;
    r.count = fieldInt16(fields[0]);
    if (!r.count)
        return r;
    // Field 0 is the count, so entry n is field n. A count of 0 or less skips the loop and is
    // whole without entries; a count of 200 ends at n = 129 at the latest, not whole.
    for (int n = 1; n <= *r.count; ++n) {
        if (n > kSerialListEntries || n >= fields.size())
            return r;
        r.entries << fields[n].text;
        if (serialGroups(fields[n].text).size() < 7)
            return r;
    }
    r.whole = true;
    return r;
}

} // namespace kx
