/*
 * Small calculations for the chart's look: tick steps, time formats, curve pens and text contrast.
 * They depend on their arguments alone and keep no state between calls.
 */
#include "history/trendscale.h"

#include <array>
#include <cmath>

namespace kx {

// A span of 23 with 5 ticks gives rough = 4.6 and magnitude 1; 1 and 2 are too small, so the step
// is 5.
double roundTickStep(double span, int maxTicks)
{
    // Written as a negation so that NaN is caught as well.
    if (!(span > 0) || !std::isfinite(span) || maxTicks < 1)
        return 1.0;
    const double rough = span / maxTicks;
    double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    for (;;) {
        for (double m : {1.0, 2.0, 5.0}) {
            const double step = m * magnitude;
            // A little slack so that 10 / 5 takes 2 and not 5 through rounding.
            if (step >= rough * (1 - 1e-9))
                return step;
        }
        // Needed when rough lies above 5 times its power of ten: for 7 the next round tries 10.
        magnitude *= 10;
    }
}

QString timeAxisFormat(qint64 spanMs)
{
    constexpr qint64 kMinute = 60'000, kDay = 24 * 60 * kMinute;
    // The limits are inclusive: exactly ten minutes still shows seconds.
    if (spanMs <= 10 * kMinute)
        return QStringLiteral("HH:mm:ss");
    if (spanMs <= kDay)
        return QStringLiteral("HH:mm");
    if (spanMs <= 30 * kDay)
        return QStringLiteral("MM-dd HH:mm");
    return QStringLiteral("yyyy-MM-dd");
}

QPen trendPen(int index)
{
    // Sixteen hues of distinct lightness and saturation, all dark enough to see on white.
    static const std::array<QRgb, kTrendColours> colours = {
        0x1f77b4, 0xd62728, 0x2ca02c, 0x9467bd, 0xe6550d, 0x8c564b, 0xc2187a, 0x0e8a9a,
        0x000080, 0x808000, 0x800000, 0x008080, 0x4b0082, 0xb8860b, 0x556b2f, 0x404040,
    };
    index = std::max(index, 0);
    QPen pen(QColor::fromRgb(colours[size_t(index % kTrendColours)]));
    pen.setWidthF(1.5);
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine};
    // Index 16 is the first colour dashed; after 16 * 5 = 80 pens the sequence repeats.
    pen.setStyle(styles[(index / kTrendColours) % 5]);
    return pen;
}

namespace {

// Relative luminance of an sRGB colour: each channel is made linear, then weighted. The weights
// add up to 1, so black gives 0 and white 1.
double luminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    // Dividing the lighter by the darker makes the order of the arguments irrelevant. White on
    // black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableTextOn(const QColor &background)
{
    // A tie goes to black.
    return contrastRatio(background, Qt::black) >= contrastRatio(background, Qt::white) ? QColor(Qt::black)
                                                                                       : QColor(Qt::white);
}

} // namespace kx
