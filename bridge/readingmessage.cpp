#include "bridge/readingmessage.h"

#include <QDateTime>
#include <cstdlib>

namespace kx {

QByteArray utcTimeText(qint64 msSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::UTC).toString(Qt::ISODateWithMs).toLatin1();
}

namespace {

void appendNumber(QByteArray &out, unsigned value)
{
    char digits[12];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (n > 0)
        out += digits[--n];
}

void appendHundredths(QByteArray &out, int hundredths)
{
    if (hundredths < 0)
        out += '-';
    const unsigned a = unsigned(std::abs(hundredths));
    appendNumber(out, a / 100);
    out += '.';
    out += char('0' + a % 100 / 10);
    out += char('0' + a % 10);
}

const QByteArray &stateUtf8(Reading::State state)
{
    static const QByteArray notConnected = stateText(Reading::State::NotConnected).toUtf8();
    static const QByteArray notRecognised = stateText(Reading::State::NotRecognised).toUtf8();
    return state == Reading::State::NotConnected ? notConnected : notRecognised;
}

const char *stateCode(Reading::State state)
{
    return state == Reading::State::NotConnected ? "notConnected" : "notRecognised";
}

void appendState(QByteArray &out, int position, const QByteArray &value)
{
    if (!out.isEmpty())
        out += ", ";
    out += '"';
    appendNumber(out, unsigned(position));
    out += "\": \"";
    out += value;
    out += '"';
}

void appendJsonString(QByteArray &out, const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text.toUtf8()) {
        const auto u = uint8_t(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7f) {
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 0xf];
        } else {
            out += c;
        }
    }
    out += '"';
}

} // namespace

QByteArray readingNames(const QString &moduleName, const QString &channelName,
                        const QList<QPair<int, QString>> &places)
{
    QByteArray out;
    if (!moduleName.isEmpty()) {
        out += ", \"name\": ";
        appendJsonString(out, moduleName);
    }
    if (!channelName.isEmpty()) {
        out += ", \"channelName\": ";
        appendJsonString(out, channelName);
    }
    if (!places.isEmpty()) {
        out += ", \"places\": {";
        for (qsizetype i = 0; i < places.size(); ++i) {
            if (i > 0)
                out += ", ";
            out += '"';
            appendNumber(out, unsigned(places[i].first));
            out += "\": ";
            appendJsonString(out, places[i].second);
        }
        out += '}';
    }
    return out;
}

QByteArray readErrorName(ReadError error)
{
    switch (error) {
    case ReadError::None:
        break;
    case ReadError::Timeout:
        return "timeout";
    case ReadError::Crc:
        return "crc";
    case ReadError::Incomplete:
        return "incomplete";
    case ReadError::Exception:
        return "exception";
    }
    return {};
}

QByteArray readingMessage(qint64 timeMs, int address, int channel, int sensors,
                          const QList<Reading> &readingsIn, const QList<int> &suspectIn, ReadError error,
                          const QByteArray &names)
{
    // A failed read carries no readings, whatever came with it.
    static const QList<Reading> none;
    static const QList<int> noPositions;
    const QList<Reading> &readings = error == ReadError::None ? readingsIn : none;
    const QList<int> &suspectPositions = error == ReadError::None ? suspectIn : noPositions;
    QByteArray out;
    out.reserve(96 + 8 * sensors + names.size());
    out += "{\"time\": \"";
    out += utcTimeText(timeMs);
    out += "\", \"address\": ";
    appendNumber(out, unsigned(address));
    out += ", \"channel\": ";
    appendNumber(out, unsigned(channel));
    out += names;
    if (error == ReadError::None) {
        out += ", \"ok\": true";
    } else {
        out += ", \"ok\": false, \"error\": \"";
        out += readErrorName(error);
        out += '"';
    }
    out += ", \"readings\": [";
    QByteArray states;
    QByteArray codes;
    qsizetype next = 0;
    for (int position = 1; position <= sensors; ++position) {
        if (position > 1)
            out += ", ";
        while (next < readings.size() && readings[next].position < position)
            ++next;
        if (next < readings.size() && readings[next].position == position) {
            const Reading &r = readings[next];
            if (r.state == Reading::State::Temperature) {
                appendHundredths(out, r.hundredths);
                continue;
            }
            appendState(states, position, stateUtf8(r.state));
            appendState(codes, position, stateCode(r.state));
        }
        out += "null";
    }
    out += "], \"states\": {";
    out += states;
    out += "}, \"stateCodes\": {";
    out += codes;
    out += "}, \"suspect\": [";
    for (qsizetype i = 0; i < suspectPositions.size(); ++i) {
        if (i > 0)
            out += ", ";
        appendNumber(out, unsigned(suspectPositions[i]));
    }
    out += "]}";
    return out;
}

QByteArray statsMessage(qint64 timeMs, const BridgeStats &s)
{
    return "{\"time\": \"" + utcTimeText(timeMs) + "\", \"modules\": " + QByteArray::number(s.modules) +
           ", \"polls\": " + QByteArray::number(s.polls) +
           ", \"timeouts\": " + QByteArray::number(s.timeouts) +
           ", \"crcFailures\": " + QByteArray::number(s.crcFailures) +
           ", \"queued\": " + QByteArray::number(s.queued) +
           ", \"dropped\": " + QByteArray::number(s.dropped) +
           ", \"published\": " + QByteArray::number(s.published) +
           ", \"refused\": " + QByteArray::number(s.refused) + "}";
}

} // namespace kx
