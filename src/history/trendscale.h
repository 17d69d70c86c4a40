#pragma once
// How the trend chart labels its axes and tells its curves apart: round temperature steps, a
// time format that follows the visible range, and a pen for each curve.

#include <QColor>
#include <QPen>
#include <QString>

namespace kx {

// The least step of 1, 2 or 5 x 10^n that cuts `span` into at most `maxTicks` intervals.
// A span that is not positive or not finite gives 1.
double roundTickStep(double span, int maxTicks);

// The label format of the time axis for a visible range of `spanMs` milliseconds: the time of
// day within a day, with the date within a few weeks, the date alone beyond.
QString timeAxisFormat(qint64 spanMs);

// Curve `index` (from 0): 16 colours that stay apart on white, then the same colours dashed,
// then dotted, and so on.
QPen trendPen(int index);
inline constexpr int kTrendColours = 16;

// Black or white, whichever reads better on `background` (the higher contrast ratio).
QColor readableTextOn(const QColor &background);
// The contrast ratio of two colours (1 to 21), by relative luminance.
double contrastRatio(const QColor &a, const QColor &b);

} // namespace kx
