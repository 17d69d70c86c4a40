/*
 * Reads numbers from typed text, giving an empty optional where the text does not fit, and builds
 * the messages for such boxes. boxNumber() parses strictly, boxWhole() rounds its result and
 * boxInRange() limits that, while hexByte() and leadingNumber() scan the text themselves.
 */
#include "protocol/boxnumber.h"

#include <QCoreApplication>

#include <cmath>

namespace kx {

std::optional<double> boxNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Only plain decimal notation: digits, one point, a leading sign, an exponent.
    for (QChar c : t) {
        if (!(c.isDigit() && c.unicode() < 128) && c != u'.' && c != u'-' && c != u'+' && c != u'e' &&
            c != u'E')
            return std::nullopt;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<qint64> boxWhole(const QString &text, Rounding rounding)
{
    const auto v = boxNumber(text);
    // Up to 1e15 a double holds whole numbers exactly, and the cast to qint64 cannot overflow.
    if (!v || std::fabs(*v) > 1e15)
        return std::nullopt;
    // -2.5 becomes -3 with Down and -2 with HalfEven. nearbyint() follows the current
    // floating-point rounding mode, which is half to even by default.
    const double w = rounding == Rounding::Down ? std::floor(*v) : std::nearbyint(*v);
    return qint64(w);
}

std::optional<int> boxInRange(const QString &text, Rounding rounding, int min, int max)
{
    const auto w = boxWhole(text, rounding);
    // Compared as qint64, before the cast to int could cut the value.
    if (!w || *w < min || *w > max)
        return std::nullopt;
    return int(*w);
}

std::optional<uint8_t> hexByte(const QString &text)
{
    const QString t = text.trimmed();
    // Eight hexadecimal digits fit 32 bits, so toUInt() cannot overflow. Leading zeros are
    // accepted: 0000000A gives 10.
    if (t.isEmpty() || t.size() > 8)
        return std::nullopt;
    // Refuses signs and the 0x prefix, which toUInt() would accept.
    for (QChar c : t) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return std::nullopt;
    }
    bool ok = false;
    const uint v = t.toUInt(&ok, 16);
    if (!ok || v > 0xFF)
        return std::nullopt;
    return uint8_t(v);
}

qint64 leadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    qint64 v = 0;
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) {
        v = v * 10 + (t[i].unicode() - u'0');
        // Stopping above 32 bits keeps v from overflowing on long input. Eleven nines return
        // 9999999999, the first value past the limit, not the full number.
        if (v > 0xFFFFFFFFLL)
            break;
    }
    return negative ? -v : v;
}

QString twoDigits(const QString &text)
{
    const auto v = boxNumber(text);
    if (!v || std::fabs(*v) > 1e15)
        return text;
    // Fractions round half away from zero, as a "00" number format does.
    const qint64 w = qint64(std::round(*v));
    // The sign is added after the padding, so -3 becomes -03.
    const QString digits = QString::number(w < 0 ? -w : w).rightJustified(2, u'0');
    return w < 0 ? u'-' + digits : digits;
}

QString boxRangeMessage(const QString &label, qint64 min, qint64 max)
{
    return QCoreApplication::translate("kx::BoxNumber", "请在“%1”中输入%2到%3之间的数字")
        .arg(label)
        .arg(min)
        .arg(max);
}

QString boxHexMessage(const QString &label)
{
    return QCoreApplication::translate("kx::BoxNumber", "请在“%1”中输入00到FF之间的十六进制数").arg(label);
}

} // namespace kx
