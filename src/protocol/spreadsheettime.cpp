/*
 * Turns a moment in milliseconds since the epoch into local-time text and into that zone's offset
 * at the same moment.
 */
#include "protocol/spreadsheettime.h"

#include <QDateTime>
#include <cstdlib>

namespace kx {

QString spreadsheetTime(qint64 msSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString utcOffsetText(qint64 msSinceEpoch)
{
    const int offset = QDateTime::fromMSecsSinceEpoch(msSinceEpoch).offsetFromUtc();
    // The sign is written apart: -12600 seconds gives 210 minutes, hence 03 and 30.
    const int minutes = std::abs(offset) / 60;
    return QStringLiteral("UTC%1%2:%3")
        .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace kx
