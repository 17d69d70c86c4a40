#include "protocol/temperature.h"

#include "protocol/codec.h"
#include "protocol/readings.h"

namespace kx {

QByteArray readFrame(uint8_t address, uint8_t function, uint8_t channel, uint8_t start, uint8_t count)
{
    QByteArray frame(8, '\0');
    frame[0] = char(address);
    frame[1] = char(function);
    frame[2] = char(channel);
    frame[3] = char(start);
    frame[4] = 0;
    frame[5] = char(count);
    AppendCrc(frame, 5);
    return frame;
}

QString temperatureText(uint16_t word)
{
    const Reading r = readingOf(word, 0);
    if (r.state != Reading::State::Temperature)
        return stateDisplayText(r.state);
    // Hundredths in whole numbers, so no rounding of a binary fraction can show.
    const int v = r.hundredths;
    const int a = v < 0 ? -v : v;
    QString text;
    if (v < 0)
        text += QLatin1Char('-');
    text += QString::number(a / 100);
    text += QLatin1Char('.');
    text += QLatin1Char(char('0' + (a % 100) / 10));
    text += QLatin1Char(char('0' + a % 10));
    return text;
}

QStringList DoData(const QByteArray &inx, int MaxLength)
{
    QStringList texts;
    const qsizetype L = inx.size();
    if (L < 6)
        return texts;
    for (int k = 0; k < MaxLength; ++k) {
        // The reading and the two bytes behind it must all be there, so a complete reply's
        // CRC is never taken as a reading.
        if (L < 2 * qsizetype(k) + 7)
            break;
        const uint16_t w = uint16_t(uint8_t(inx[3 + 2 * k]) << 8 | uint8_t(inx[4 + 2 * k]));
        texts.append(temperatureText(w));
    }
    return texts;
}

} // namespace kx
