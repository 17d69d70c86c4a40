#pragma once
// The CSV file of a history export: UTF-8 with a byte order mark, so that spreadsheets read the
// Chinese headers right; CR LF at the end of each line. The time is local time as spreadsheets take
// a date and time ("2024-05-01 10:00:00.250"), its offset from UTC in the column "时区" beside it.
// Long form: one line per reading. Wide form: one line per read of a channel, a column per position.

#include "history/historystore.h"
#include "rules/sitenames.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>

namespace kx {

// "原始读数", or for what is left of a minute "每分钟平均（20次，最低25.10，最高25.30）".
QString resolutionText(const StoredReading &r);
// The header line and one reading's line, each ending in CR LF.
QByteArray csvHeader();
QByteArray csvLine(const StoredReading &r, const ModuleEntry &module);
// The same for the lines of one export: the texts of the last time and of the module are kept.
struct CsvLineCache {
    const SiteNames *names = nullptr; // the names columns stay empty without
    qint64 timeMs = 0;
    QByteArray timeText;
    QByteArray moduleText;
    QByteArray moduleName;
    QByteArray rawResolution; // the resolution column's word for a raw reading
    QHash<int, QByteArray> channelNames;
    QHash<int, QByteArray> positionNames; // channel * 1000 + position
};
QByteArray csvLine(const StoredReading &r, const ModuleEntry &module, CsvLineCache &cache);

enum class CsvLayout {
    // ...,分辨率,模块名称,通道名称,位置名称: the names file's names follow the numbers' columns.
    Long, // 时间,时区,模块地址,模块IP,通道,位置,温度,状态,可疑,分辨率,模块名称,通道名称,位置名称
    // The temperature or state per position; the positions' places head their columns.
    Wide, // 时间,时区,模块地址,模块IP,通道,位置1,位置2,...,可疑,模块名称,通道名称
};

struct CsvOptions {
    CsvLayout layout = CsvLayout::Long;
    // Places of positions ("第5层"), shown beside their numbers in the wide form's header.
    QMap<int, QString> places;
    // The names of the module, its channels and positions, for the names columns.
    const SiteNames *names = nullptr;
};

// The places of positions the names file gives alike on every one of `channels`: the wide
// form has one header for all the channels it holds. A position labelled differently on two of
// them gets no place.
QMap<int, QString> sharedPlaces(const SiteNames &names, const ModuleEntry &module, const QList<int> &channels,
                                const QList<int> &positions);

// The wide form's header for these positions, and one read's line: the readings of one channel
// at one time, in position order.
QByteArray wideCsvHeader(const QList<int> &positions, const QMap<int, QString> &places);
QByteArray wideCsvLine(const QList<StoredReading> &read, const ModuleEntry &module,
                       const QList<int> &positions, const SiteNames *names = nullptr);

struct CsvExportResult {
    enum class Status { Written, Cancelled, Failed };
    Status status = Status::Failed;
    qint64 rows = 0;
    QString error; // for Failed, in the operator's words
};

// Writes the readings `q` selects to `path` through a file that appears only when it is whole.
// `progress` is called every few thousand rows with the rows written; false cancels, and a
// cancelled or failed export leaves no file (an existing one stays as it was).
// `rows` counts readings in either form, as HistoryStore::count does.
CsvExportResult exportCsv(HistoryStore &store, const HistoryQuery &q, const ModuleEntry &module,
                          const QString &path, const std::function<bool(qint64)> &progress = {},
                          const CsvOptions &options = {});

} // namespace kx
