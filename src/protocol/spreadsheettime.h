#pragma once
// Times in the CSV files the tool writes, in the form spreadsheets take for a date and time
// (Calc with "detect special numbers", Excel as it opens the file), and the offset from UTC
// that goes beside it: a spreadsheet's date has no zone of its own.

#include <QString>

namespace kx {

// "2024-05-01 10:00:00.250": local time, to the millisecond.
QString spreadsheetTime(qint64 msSinceEpoch);
// "UTC+08:00", "UTC-03:30": the local time's offset from UTC at that moment.
QString utcOffsetText(qint64 msSinceEpoch);

} // namespace kx
