#include "protocol/replyframing.h"

#include "protocol/codec.h"

#include <QCoreApplication>

namespace kx {

namespace {

uint8_t byteAt(const QByteArray &a, int i)
{
    return uint8_t(a[i]);
}

// The shortest length n in [from, last] at which the first n bytes end in the CRC of the bytes
// before them; -1 when there is none. One pass over the bytes, however many lengths are tried: a
// read back of a few thousand bytes is not summed again for each length.
qsizetype shortestGoodPrefix(const char *data, qsizetype from, qsizetype last)
{
    from = std::max<qsizetype>(from, 3);
    uint16_t reg = 0xFFFF;
    for (qsizetype i = 0; i + 2 < from; ++i)
        reg = crc16Step(reg, uint8_t(data[i]));
    for (qsizetype n = from; n <= last; ++n) {
        if (uint8_t(data[n - 2]) == (reg & 0xFF) && uint8_t(data[n - 1]) == (reg >> 8))
            return n;
        reg = crc16Step(reg, uint8_t(data[n - 2]));
    }
    return -1;
}

bool countsItsBytes(uint8_t function)
{
    return function == 0x03 || function == 0x04 || function == 0x25;
}

// The longest reply that could answer the request: its own length where the table fixes one,
// else the longest a counted reply can announce.
int longestFor(const QByteArray &request)
{
    int longest = 5 + 255;
    if (request.size() >= 6) {
        const uint8_t f = byteAt(request, 1);
        const int count = byteAt(request, 5);
        if (f == 0x03 || f == 0x04)
            longest = std::max(longest, 5 + 2 * count);
        else if (f == 0x22 && byteAt(request, 2) == 0x02)
            longest = std::max(longest, 5 + 8 * count + kLongestCrcCutReply);
    }
    return longest;
}

} // namespace

bool crcMatches(const char *data, qsizetype length)
{
    if (length < 3)
        return false;
    const CrcBytes crc =
        Crc16(std::span(reinterpret_cast<const uint8_t *>(data), size_t(length)), int(length) - 3);
    return uint8_t(data[length - 2]) == crc.low && uint8_t(data[length - 1]) == crc.high;
}

bool crcMatches(const QByteArray &reply)
{
    return crcMatches(reply.constData(), reply.size());
}

ReplyLength replyLength(const QByteArray &request, const char *data, qsizetype available)
{
    using R = ReplyLength::Rule;
    if (available < 2)
        return {R::NeedMore, 0};
    const uint8_t f = uint8_t(data[1]);
    if (f & 0x80)
        return {R::Fixed, 5};
    const bool known = request.size() >= 6;
    const uint8_t requested = known ? byteAt(request, 1) : 0;
    if (!known || f != requested) {
        if (countsItsBytes(f)) {
            if (available < 3)
                return {R::NeedMore, 0};
            return {R::Fixed, 5 + uint8_t(data[2])};
        }
        return {R::ByCrc, kShortestCrcCutReply};
    }
    const uint8_t sub = byteAt(request, 2);
    const int count = byteAt(request, 5);
    switch (f) {
    case 0x03:
    case 0x04: {
        if (available < 3)
            return {R::NeedMore, 0};
        // The byte count holds 2N only up to 127 readings; beyond, it is 2N's low byte, and the
        // request says which multiple of 256 it stands for.
        const int asked = 2 * count;
        const int announced = uint8_t(data[2]);
        return {R::Fixed, 5 + ((asked & 0xFF) == announced ? asked : announced)};
    }
    case 0x25:
        if (available < 3)
            return {R::NeedMore, 0};
        return {R::Fixed, 5 + uint8_t(data[2])};
    case 0x06:
        // The search names the channels it searched, one count byte each; the change reports the
        // address in byte 3 and fixes nothing else.
        if (sub == 0x0C)
            return {R::Fixed, 5 + count, true};
        return {R::ByCrc, 6};
    case 0x22:
        if (sub == 0x01)
            return {R::Fixed, 13, true};
        if (sub == 0x02)
            return {R::Fixed, 5 + 8 * count, true};
        return {R::ByCrc, 6};
    default:
        return {R::ByCrc, kShortestCrcCutReply};
    }
}

QString commandName(const QByteArray &frame)
{
    if (frame.size() < 6)
        return QCoreApplication::translate("kx::CommandName", "未知命令");
    const uint8_t f = byteAt(frame, 1);
    const uint8_t sub = byteAt(frame, 2);
    auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    switch (f) {
    case 0x25:
        return QCoreApplication::translate("kx::CommandName", "读取地址");
    case 0x06:
        if (sub == 0x0B)
            return QCoreApplication::translate("kx::CommandName", "修改地址 %1→%2")
                .arg(byteAt(frame, 0))
                .arg(byteAt(frame, 5));
        if (sub == 0x0C)
            return QCoreApplication::translate("kx::CommandName", "自动搜索 通道%1起%2个")
                .arg(byteAt(frame, 3))
                .arg(byteAt(frame, 5));
        break;
    case 0x22:
        if (sub == 0x01)
            return QCoreApplication::translate("kx::CommandName", "手动读入 %1通道 %2#位置")
                .arg(two(byteAt(frame, 3)), two(byteAt(frame, 4)));
        if (sub == 0x02)
            return QCoreApplication::translate("kx::CommandName", "读序列号 %1通道 %2个")
                .arg(two(byteAt(frame, 3)))
                .arg(byteAt(frame, 5));
        if (sub == 0x0C)
            return QCoreApplication::translate("kx::CommandName", "写序列号 %1通道 %2#位置")
                .arg(two(byteAt(frame, 3)), two(byteAt(frame, 4)));
        break;
    default:
        break;
    }
    // Reads go out with whatever function code the operator typed (3 unless changed).
    return QCoreApplication::translate("kx::CommandName", "读温度 通道%1").arg(byteAt(frame, 2));
}

ReplyFramer::Start ReplyFramer::startAt(qsizetype offset, int *length) const
{
    const char *data = m_buffer.constData() + offset;
    const qsizetype available = m_buffer.size() - offset;
    const ReplyLength rl = replyLength(m_request, data, available);
    switch (rl.rule) {
    case ReplyLength::Rule::NeedMore:
        return Start::NeedMore;
    case ReplyLength::Rule::Fixed: {
        *length = rl.length;
        if (available < rl.length)
            return Start::NeedMore;
        if (crcMatches(data, rl.length))
            return Start::Good;
        if (!rl.fromRequest)
            return Start::Bad;
        const qsizetype n = shortestGoodPrefix(
            data, kShortestCrcCutReply, std::min<qsizetype>(available, rl.length + kLongestCrcCutReply));
        if (n > 0) {
            *length = int(n);
            return Start::Good;
        }
        return available < rl.length + kLongestCrcCutReply ? Start::NeedMore : Start::Bad;
    }
    case ReplyLength::Rule::ByCrc: {
        if (m_request.size() >= 6 && uint8_t(data[1]) != byteAt(m_request, 1)) {
            const uint8_t address = byteAt(m_request, 0);
            if (address != 250 && uint8_t(data[0]) != address)
                return Start::NotAStart;
        }
        const qsizetype n =
            shortestGoodPrefix(data, rl.length, std::min<qsizetype>(available, kLongestCrcCutReply));
        if (n > 0) {
            *length = int(n);
            return Start::Good;
        }
        if (available < kLongestCrcCutReply)
            return Start::NeedMore;
        *length = kLongestCrcCutReply;
        return Start::Bad;
    }
    }
    return Start::NeedMore;
}

// The first offset in [from, before) where a reply to the request could begin: its address and
// function code fit, and it is either whole with a good CRC or still short of its length.
// `*good` tells which.
qsizetype ReplyFramer::firstGoodStart(qsizetype from, qsizetype before, int *good) const
{
    const bool known = m_request.size() >= 6;
    const uint8_t address = known ? byteAt(m_request, 0) : 0;
    const uint8_t function = known ? byteAt(m_request, 1) : 0;
    const qsizetype end = std::min(before, m_buffer.size());
    for (qsizetype i = from; i < end; ++i) {
        if (i + 1 < m_buffer.size()) {
            const uint8_t f = uint8_t(m_buffer[i + 1]);
            const bool fits = known ? (f & 0x7F) == function : (countsItsBytes(f) || (f & 0x80));
            if (!fits)
                continue;
            // The wildcard request is answered with the module's own address.
            if (known && address != 250 && uint8_t(m_buffer[i]) != address)
                continue;
        } else if (known && address != 250 && uint8_t(m_buffer[i]) != address) {
            continue;
        }
        int length = 0;
        const Start s = startAt(i, &length);
        if (s == Start::Good) {
            *good = 1;
            return i;
        }
        if (s == Start::NeedMore) {
            *good = 0;
            return i;
        }
    }
    return -1;
}

QList<ReplyFramer::Piece> ReplyFramer::feed(const QByteArray &bytes)
{
    QList<Piece> out;
    m_buffer += bytes;
    while (!m_buffer.isEmpty()) {
        int length = 0;
        const Start s = startAt(0, &length);
        if (s == Start::Good) {
            out.append({Piece::Kind::Whole, m_buffer.left(length)});
            m_buffer.remove(0, length);
            continue;
        }
        int good = 0;
        if (s == Start::NotAStart) {
            const qsizetype next = firstGoodStart(1, m_buffer.size(), &good);
            const qsizetype cut = next > 0 ? next : m_buffer.size();
            out.append({Piece::Kind::BadCrc, m_buffer.left(cut)});
            m_discarded += quint64(cut);
            m_buffer.remove(0, cut);
            continue;
        }
        const qsizetype next = firstGoodStart(1, s == Start::Bad ? length : m_buffer.size(), &good);
        if (s == Start::NeedMore) {
            // Still short: only a whole good reply further on shows the bytes before it are junk.
            if (next > 0 && good) {
                out.append({Piece::Kind::BadCrc, m_buffer.left(next)});
                m_discarded += quint64(next);
                m_buffer.remove(0, next);
                continue;
            }
            // Nothing here can grow past the longest reply without becoming Good or Bad, but an
            // expectation that changed under gathered bytes could leave a long tail: cut it back.
            const int longest = longestFor(m_request);
            if (m_buffer.size() > longest) {
                const qsizetype cut = m_buffer.size() - longest;
                out.append({Piece::Kind::BadCrc, m_buffer.left(cut)});
                m_discarded += quint64(cut);
                m_buffer.remove(0, cut);
                continue;
            }
            break;
        }
        const qsizetype cut = next > 0 ? next : length;
        out.append({Piece::Kind::BadCrc, m_buffer.left(cut)});
        m_discarded += quint64(cut);
        m_buffer.remove(0, cut);
    }
    return out;
}

QList<ReplyFramer::Piece> ReplyFramer::flush()
{
    QList<Piece> out;
    if (m_buffer.isEmpty())
        return out;
    ReplyLength rl = replyLength(m_request, m_buffer.constData(), m_buffer.size());
    if (rl.fromRequest) {
        // The wait is over: a shorter answer than asked for (a module that holds fewer serial
        // numbers) is whole when its CRC says so.
        const qsizetype n = shortestGoodPrefix(m_buffer.constData(), kShortestCrcCutReply, m_buffer.size());
        if (n > 0) {
            out.append({Piece::Kind::Whole, m_buffer.left(n)});
            m_buffer.remove(0, n);
            out += feed({});
        }
        if (m_buffer.isEmpty())
            return out;
        rl = replyLength(m_request, m_buffer.constData(), m_buffer.size());
    }
    const bool enough =
        (rl.rule == ReplyLength::Rule::ByCrc || rl.fromRequest) && m_buffer.size() >= rl.length;
    Piece piece{enough ? Piece::Kind::BadCrc : Piece::Kind::Incomplete, std::exchange(m_buffer, {})};
    m_discarded += quint64(piece.bytes.size());
    out.append(piece);
    return out;
}

} // namespace kx
