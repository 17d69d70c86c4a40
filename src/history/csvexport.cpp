#include "history/csvexport.h"

#include "protocol/errortext.h"

#include <QDateTime>
#include <QSaveFile>

namespace kx {

QString localIsoTime(qint64 timeMs)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(timeMs);
    const int offset = local.offsetFromUtc();
    const int a = std::abs(offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           QStringLiteral("%1%2:%3")
               .arg(offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
               .arg(a / 60, 2, 10, QLatin1Char('0'))
               .arg(a % 60, 2, 10, QLatin1Char('0'));
}

QByteArray csvHeader()
{
    return QStringLiteral("时间,模块地址,模块IP,通道,位置,温度,状态,可疑,分辨率\r\n").toUtf8();
}

namespace {
const QByteArray kRawResolution = QStringLiteral("原始读数").toUtf8();
}

QString resolutionText(const StoredReading &r)
{
    if (!r.perMinute())
        return QStringLiteral("原始读数");
    // The temperature of a minute's row is its mean.
    return QStringLiteral("每分钟平均（%1次，最低%2，最高%3）")
        .arg(r.minuteCount)
        .arg(hundredthsText(r.minuteLow), hundredthsText(r.minuteHigh));
}

QByteArray csvLine(const StoredReading &r, const ModuleEntry &module)
{
    CsvLineCache cache;
    return csvLine(r, module, cache);
}

QByteArray csvLine(const StoredReading &r, const ModuleEntry &module, CsvLineCache &cache)
{
    // The readings of one reply share their time and module: their texts are made once.
    if (cache.timeMs != r.timeMs || cache.timeText.isEmpty()) {
        cache.timeMs = r.timeMs;
        cache.timeText = localIsoTime(r.timeMs).toUtf8();
    }
    if (cache.moduleText.isEmpty())
        cache.moduleText = (QString::number(module.address) + u',' + module.ipText()).toUtf8();
    const bool temperature = r.state == Reading::State::Temperature;
    // No field can hold a comma, a quote or a line end, so none is quoted.
    QByteArray line;
    line.reserve(cache.timeText.size() + cache.moduleText.size() + 64);
    line += cache.timeText;
    line += ',';
    line += cache.moduleText;
    line += ',';
    line += QByteArray::number(r.channel);
    line += ',';
    line += QByteArray::number(r.position);
    line += ',';
    if (temperature)
        line += hundredthsText(r.hundredths).toUtf8();
    line += ',';
    line += stateText(r.state).toUtf8();
    line += ',';
    line += suspicionName(r.suspect).toUtf8();
    line += ',';
    if (r.perMinute())
        line += resolutionText(r).toUtf8();
    else
        line += kRawResolution;
    line += "\r\n";
    return line;
}

CsvExportResult exportCsv(HistoryStore &store, const HistoryQuery &q, const ModuleEntry &module,
                          const QString &path, const std::function<bool(qint64)> &progress)
{
    CsvExportResult result;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = failureText(file.errorString());
        return result;
    }
    QByteArray chunk = QByteArray("\xEF\xBB\xBF") + csvHeader();
    bool cancelled = false;
    bool writeFailed = false;
    CsvLineCache cache;
    const bool ok = store.forEach(q, [&](const StoredReading &r) {
        chunk += csvLine(r, module, cache);
        ++result.rows;
        if (chunk.size() >= 64 * 1024) {
            if (file.write(chunk) != chunk.size()) {
                writeFailed = true;
                return false;
            }
            chunk.clear();
        }
        if (progress && result.rows % 2000 == 0 && !progress(result.rows)) {
            cancelled = true;
            return false;
        }
        return true;
    });
    if (cancelled) {
        file.cancelWriting();
        result.status = CsvExportResult::Status::Cancelled;
        return result;
    }
    if (!ok) {
        file.cancelWriting();
        result.error = store.error();
        return result;
    }
    if (writeFailed || file.write(chunk) != chunk.size() || !file.commit()) {
        result.error = failureText(file.errorString());
        file.cancelWriting();
        return result;
    }
    if (progress)
        progress(result.rows);
    result.status = CsvExportResult::Status::Written;
    return result;
}

} // namespace kx
