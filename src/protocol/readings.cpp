#include "protocol/readings.h"

#include "protocol/temperature.h"

#include <QCoreApplication>

namespace kx {

Reading readingOf(uint16_t word, int position)
{
    Reading r;
    r.position = position;
    int v = word;
    if (word == 0xFFFF)
        v = 0;
    else if (word > 40000)
        v = int(word) - 65536;
    if (v == int(notConnectedWord) - 65536)
        r.state = Reading::State::NotConnected;
    else if (v == int(notRecognisedWord) - 65536)
        r.state = Reading::State::NotRecognised;
    else
        r.hundredths = v;
    return r;
}

QList<Reading> decodeReadings(const QByteArray &reply, int maxLength)
{
    QList<Reading> out;
    const qsizetype words = reply.size() >= 5 ? (reply.size() - 5) / 2 : 0;
    const qsizetype n = std::min<qsizetype>(words, std::max(maxLength, 0));
    out.reserve(n);
    for (qsizetype k = 0; k < n; ++k) {
        const uint16_t w = uint16_t(uint8_t(reply[3 + 2 * k]) << 8 | uint8_t(reply[4 + 2 * k]));
        out.append(readingOf(w, int(k) + 1));
    }
    return out;
}

QString stateText(Reading::State state)
{
    switch (state) {
    case Reading::State::NotConnected:
        return QStringLiteral("未接"); // untranslated: the state word as data (bridge JSON, peers rely on it)
    case Reading::State::NotRecognised:
        return QStringLiteral("未识"); // untranslated: the state word as data (bridge JSON, peers rely on it)
    case Reading::State::Temperature:
        break;
    }
    return {};
}

QString stateDisplayText(Reading::State state)
{
    switch (state) {
    case Reading::State::NotConnected:
        return QCoreApplication::translate("kx::Reading", "未接");
    case Reading::State::NotRecognised:
        return QCoreApplication::translate("kx::Reading", "未识");
    case Reading::State::Temperature:
        break;
    }
    return {};
}

SuspectVerdict judgeReading(SensorMemory &m, double celsius, qint64 timeMs, double jumpDegrees)
{
    const uint32_t now = uint32_t(timeMs / 1000);
    auto recent = [now](uint32_t t) { return t != 0 && qint64(now) - qint64(t) < kJumpWindowSeconds; };
    SuspectVerdict v;
    v.celsius = celsius;
    v.previous = m.last;
    if (std::abs(celsius - 85.0) < 0.005 && !m.sawNear85) {
        v.suspicion = Suspicion::PowerOnValue;
    } else if (recent(m.goodSec) && std::abs(celsius - m.good) > jumpDegrees &&
               std::abs(celsius - m.last) > jumpDegrees) {
        // After a suspect reading the last good one is the yardstick; with none recent, nothing is.
        v.suspicion = Suspicion::Jump;
    }
    m.last = float(celsius);
    if (!v) {
        m.good = float(celsius);
        m.goodSec = now;
        if (std::abs(celsius - 85.0) <= 1.0)
            m.sawNear85 = true;
    }
    return v;
}

QString SuspectVerdict::text() const
{
    switch (suspicion) {
    case Suspicion::PowerOnValue:
        return QCoreApplication::translate("kx::Reading", "可疑：85.00是传感器上电后尚未转换时的值");
    case Suspicion::Jump:
        return QCoreApplication::translate("kx::Reading", "可疑：10分钟内由%1跳变到%2")
            .arg(previous, 0, 'f', 2)
            .arg(celsius, 0, 'f', 2);
    case Suspicion::None:
        break;
    }
    return {};
}

} // namespace kx
