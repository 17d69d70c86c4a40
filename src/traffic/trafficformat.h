#pragma once
// How a traffic entry reads: in the table, in its tooltips and in a CSV line.

#include "traffic/trafficstore.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>

namespace kx {

enum class TrafficColumn { Time, Module, Direction, Length, Bytes, Result, Command, Latency, Count };

// "时间", "模块", ...: the table's headers and the CSV's first line.
QStringList trafficColumnTitles();

// "01 03 00 00 00 01 84 0A"
QString trafficHex(const QByteArray &bytes);

QString directionText(TrafficType type);
bool isSent(TrafficType type);
bool isReceived(TrafficType type);
// Failed or given-up bytes, timeouts, replies that answer nothing in their wait, and what goes
// wrong with a connection.
bool isProblem(TrafficType type, ReplyEvent::Verdict verdict);

enum class TrafficHighlight { None, CrcFailure, Timeout, OtherModule };
TrafficHighlight highlightOf(TrafficType type, ReplyEvent::Verdict verdict);
QColor highlightColour(TrafficHighlight highlight);

// "12:34:56.789"; with the date, "2024-05-01 12:34:56.789". Local time.
QString trafficTime(qint64 ms, bool withDate);
// A table cell shows the first kShownBytes bytes (its tooltip and the CSV all that is kept): the
// toolkit lays out a cell's whole text however little of it fits.
inline constexpr qsizetype kShownBytes = 48;
enum class CellUse { Table, File };
QString cellText(const TrafficEntry &entry, TrafficColumn column, CellUse use = CellUse::Table);
QString cellToolTip(const TrafficEntry &entry, TrafficColumn column);

// A CSV file starts with the UTF-8 BOM and the column titles, with "时区" after "时间"; every line
// ends in CR LF. The time is local ("2024-05-01 12:34:56.789", a date and time to a spreadsheet),
// the zone its offset from UTC ("UTC+08:00").
QByteArray csvHead();
QByteArray csvLine(const TrafficEntry &entry);
// The page's export: the same columns, then "模块名称", the module's name where one is known. The
// name comes last, so that a reader of the columns before finds each where it was.
QByteArray csvExportHead();
QByteArray csvExportLine(const TrafficEntry &entry, const QString &moduleName);

} // namespace kx
