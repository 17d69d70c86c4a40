#pragma once
// The CSV file of a history export: UTF-8 with a byte order mark, so that spreadsheets read the
// Chinese headers right; one line per reading, CR LF at the end of each.

#include "history/historystore.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace kx {

// "2024-05-01T10:00:00.250+08:00": local time with its offset from UTC.
QString localIsoTime(qint64 timeMs);

// "原始读数", or for what is left of a minute "每分钟平均（20次，最低25.10，最高25.30）".
QString resolutionText(const StoredReading &r);
// The header line and one reading's line, each ending in CR LF.
QByteArray csvHeader();
QByteArray csvLine(const StoredReading &r, const ModuleEntry &module);
// The same for the lines of one export: the texts of the last time and of the module are kept.
struct CsvLineCache {
    qint64 timeMs = 0;
    QByteArray timeText;
    QByteArray moduleText;
};
QByteArray csvLine(const StoredReading &r, const ModuleEntry &module, CsvLineCache &cache);

struct CsvExportResult {
    enum class Status { Written, Cancelled, Failed };
    Status status = Status::Failed;
    qint64 rows = 0;
    QString error; // for Failed, in the operator's words
};

// Writes the readings `q` selects to `path` through a file that appears only when it is whole.
// `progress` is called every few thousand rows with the rows written; false cancels, and a
// cancelled or failed export leaves no file (an existing one stays as it was).
CsvExportResult exportCsv(HistoryStore &store, const HistoryQuery &q, const ModuleEntry &module,
                          const QString &path, const std::function<bool(qint64)> &progress = {});

} // namespace kx
