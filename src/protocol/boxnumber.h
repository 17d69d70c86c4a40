#pragma once
// Turning the text an operator typed into a box into the number a frame or file takes.

#include <QString>
#include <optional>

namespace kx {

enum class Rounding {
    Down,     // the whole number in a box: rounded towards minus infinity
    HalfEven, // rounded to the nearest whole number, a half to the even neighbour
};

// The box's text as a number: decimal, optional sign and fraction, blanks around allowed.
// Empty text, other characters, infinities and NaN give nothing.
std::optional<double> boxNumber(const QString &text);

// The number in the box made whole; values beyond +-1e15 give nothing.
std::optional<qint64> boxWhole(const QString &text, Rounding rounding);

// The whole number when it lies in min..max, nothing otherwise.
std::optional<int> boxInRange(const QString &text, Rounding rounding, int min, int max);

// One byte written as hexadecimal digits without prefix ("28", "0", "0a"); nothing when the
// text is empty, not hexadecimal or above FF.
std::optional<uint8_t> hexByte(const QString &text);

// The leading decimal number of a text, 0 when it does not begin with one ("10000abc" -> 10000).
qint64 leadingNumber(const QString &text);

// A number shown with at least two digits: 1 -> 01, 12 -> 12, 123 -> 123; a fraction is
// rounded first; a text that is not a number comes back unchanged.
QString twoDigits(const QString &text);

// The operator message for a box that does not hold a number of the range.
QString boxRangeMessage(const QString &label, qint64 min, qint64 max);
// The same for a box that must hold one hexadecimal byte.
QString boxHexMessage(const QString &label);

} // namespace kx
