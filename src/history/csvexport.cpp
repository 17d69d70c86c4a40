/*
 * Turns stored readings into CSV text and writes them to a file. exportCsv runs the query and
 * hands each reading to csvLine, or in the wide form gathers the readings of one time and channel
 * for wideCsvLine; the text collects in a chunk that goes to a QSaveFile piece by piece. Headers
 * and lines are built by separate functions that have to keep the same columns in the same order.
 * The cache serves one export: it holds the texts of one module and one set of names.
 */
#include "history/csvexport.h"

#include "protocol/errortext.h"
#include "protocol/spreadsheettime.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSaveFile>
#include <algorithm>
#include <set>

namespace kx {

namespace {

// The context has to be the one named in the QT_TRANSLATE_NOOP marks, or the lookup finds no
// translation.
QString csvWord(const char *text)
{
    return QCoreApplication::translate("kx::CsvExport", text);
}

// A field of ours never holds a comma, quote or line end, but a place typed by hand (or a
// translated header) may.
QString csvText(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    // Quotes inside are doubled before the field is wrapped: a,"b" becomes "a,""b""". replace()
    // changes its string in place, hence the copy.
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The headers of the columns both forms begin and end with, in the interface's language.
QStringList leadingColumns()
{
    // Five fields, in the order in which csvLine and wideCsvLine begin: time, offset, address, IP,
    // channel.
    return {csvText(csvWord(QT_TRANSLATE_NOOP("kx::CsvExport", "时间"))),
            csvText(csvWord(QT_TRANSLATE_NOOP("kx::CsvExport", "时区"))),
            csvText(csvWord(QT_TRANSLATE_NOOP("kx::CsvExport", "模块地址"))),
            csvText(csvWord(QT_TRANSLATE_NOOP("kx::CsvExport", "模块IP"))),
            csvText(csvWord(QT_TRANSLATE_NOOP("kx::CsvExport", "通道")))};
}

QString suspectColumn()
{
    return csvText(csvWord(QT_TRANSLATE_NOOP("kx::CsvExport", "可疑")));
}

QStringList nameColumns()
{
    return {csvText(csvWord(QT_TRANSLATE_NOOP("kx::CsvExport", "模块名称"))),
            csvText(csvWord(QT_TRANSLATE_NOOP("kx::CsvExport", "通道名称")))};
}

// Returned unquoted, since resolutionText shows it as it is; csvLine passes it through csvText.
QString rawResolutionText()
{
    return csvWord(QT_TRANSLATE_NOOP("kx::CsvExport", "原始读数"));
}

} // namespace

// Thirteen fields. A column added here needs its field at the same place in csvLine, also in the
// branch without names.
QByteArray csvHeader()
{
    QStringList fields = leadingColumns();
    fields << csvText(csvWord(QT_TRANSLATE_NOOP("kx::CsvExport", "位置")))
           << csvText(csvWord(QT_TRANSLATE_NOOP("kx::CsvExport", "温度")))
           << csvText(csvWord(QT_TRANSLATE_NOOP("kx::CsvExport", "状态"))) << suspectColumn()
           << csvText(csvWord(QT_TRANSLATE_NOOP("kx::CsvExport", "分辨率"))) << nameColumns()
           << csvText(csvWord(QT_TRANSLATE_NOOP("kx::CsvExport", "位置名称")));
    return fields.join(u',').toUtf8() + "\r\n";
}

QMap<int, QString> sharedPlaces(const SiteNames &names, const ModuleEntry &module, const QList<int> &channels,
                                const QList<int> &positions)
{
    QMap<int, QString> places;
    // constFirst() below needs at least one channel.
    if (channels.isEmpty())
        return places;
    const ModuleId id{module.ipv4, module.address};
    for (int p : positions) {
        const QString first = names.positionName(id, channels.constFirst(), p);
        // The first channel's name is the measure for the others. If position 3 is "A" on channel
        // 1 and has no name on channel 2, the two differ and it gets no place.
        const bool alike = std::all_of(channels.begin(), channels.end(),
                                       [&](int c) { return names.positionName(id, c, p) == first; });
        if (alike && !first.isEmpty())
            places.insert(p, first);
    }
    return places;
}

QByteArray wideCsvHeader(const QList<int> &positions, const QMap<int, QString> &places)
{
    QStringList fields = leadingColumns();
    for (int p : positions) {
        const QString place = places.value(p);
        // The place goes in last, so that a typed place holding something like %1 is not filled in
        // by a later arg().
        fields << csvText(place.isEmpty() ? csvWord(QT_TRANSLATE_NOOP("kx::CsvExport", "位置%1")).arg(p)
                                          : csvWord(QT_TRANSLATE_NOOP("kx::CsvExport", "位置%1 %2")).arg(p).arg(place));
    }
    fields << suspectColumn() << nameColumns();
    return fields.join(u',').toUtf8() + "\r\n";
}

// Expects the readings of one time and one channel, since the leading fields come from the first
// of them alone. Both the readings and `positions` have to ascend, because they are walked side by
// side.
QByteArray wideCsvLine(const QList<StoredReading> &read, const ModuleEntry &module,
                       const QList<int> &positions, const SiteNames *names)
{
    if (read.isEmpty())
        return {};
    const StoredReading &first = read.constFirst();
    QStringList fields{spreadsheetTime(first.timeMs), utcOffsetText(first.timeMs),
                       QString::number(module.address), module.ipText(), QString::number(first.channel)};
    QStringList suspect;
    qsizetype next = 0;
    for (int p : positions) {
        // With columns 1, 2, 4 and readings at 2, 3, 4, column 1 stays empty, 2 is filled, 3 is
        // passed over and 4 is filled.
        while (next < read.size() && read[next].position < p)
            ++next;
        if (next < read.size() && read[next].position == p) {
            const StoredReading &r = read[next];
            fields << (r.state == Reading::State::Temperature ? hundredthsText(r.hundredths)
                                                              : stateDisplayText(r.state));
            // One field holds the marks of the whole line as position=name pairs with a blank
            // between them, because the wide form has a single column for them.
            if (r.suspect != Suspicion::None)
                suspect << QStringLiteral("%1=%2").arg(p).arg(suspicionName(r.suspect));
        } else {
            // The empty field keeps the ones after it under their headers.
            fields << QString();
        }
    }
    fields << suspect.join(u' ');
    const ModuleId id{module.ipv4, module.address};
    // Without names two empty fields are written, so the line stays as long as its header.
    fields << (names ? csvText(names->moduleName(id)) : QString())
           << (names ? csvText(names->channelName(id, first.channel)) : QString());
    return fields.join(u',').toUtf8() + "\r\n";
}

QString resolutionText(const StoredReading &r)
{
    // A raw reading has no count, lowest or highest to tell.
    if (!r.perMinute())
        return rawResolutionText();
    // The temperature of a minute's row is its mean.
    return csvWord(QT_TRANSLATE_NOOP("kx::CsvExport", "每分钟平均（%1次，最低%2，最高%3）"))
        .arg(r.minuteCount)
        .arg(hundredthsText(r.minuteLow), hundredthsText(r.minuteHigh));
}

// A fresh cache has no names, so the three name fields stay empty, and each text is made anew on
// every call. A loop over many readings does better with a cache of its own.
QByteArray csvLine(const StoredReading &r, const ModuleEntry &module)
{
    CsvLineCache cache;
    return csvLine(r, module, cache);
}

// Fills the cache as texts are first needed. The time text is renewed when the time changes, but
// the module's texts and the names are never renewed, so a cache must not be passed on to another
// module or another SiteNames.
QByteArray csvLine(const StoredReading &r, const ModuleEntry &module, CsvLineCache &cache)
{
    // The readings of one reply share their time and module: their texts are made once.
    if (cache.timeMs != r.timeMs || cache.timeText.isEmpty()) {
        // The test for an empty text is for a first reading at time 0, which equals the initial
        // timeMs and would otherwise be written without its time.
        cache.timeMs = r.timeMs;
        cache.timeText = (spreadsheetTime(r.timeMs) + u',' + utcOffsetText(r.timeMs)).toUtf8();
    }
    const ModuleId id{module.ipv4, module.address};
    // An empty moduleText also tells that moduleName has not been made yet; both are set together.
    if (cache.moduleText.isEmpty()) {
        cache.moduleText = (QString::number(module.address) + u',' + module.ipText()).toUtf8();
        if (cache.names)
            cache.moduleName = csvText(cache.names->moduleName(id)).toUtf8();
    }
    const bool temperature = r.state == Reading::State::Temperature;
    // Only the names (typed by hand) can hold a comma, a quote or a line end: they alone are quoted.
    QByteArray line;
    // Room for a usual line; a longer one merely makes the array grow.
    line.reserve(cache.timeText.size() + cache.moduleText.size() + 64);
    line += cache.timeText;
    line += ',';
    line += cache.moduleText;
    line += ',';
    line += QByteArray::number(r.channel);
    line += ',';
    line += QByteArray::number(r.position);
    line += ',';
    // A reading in another state leaves the temperature empty, and the next column says which
    // state it was.
    if (temperature)
        line += hundredthsText(r.hundredths).toUtf8();
    line += ',';
    line += stateDisplayText(r.state).toUtf8();
    line += ',';
    line += suspicionName(r.suspect).toUtf8();
    line += ',';
    // The text of a minute's row holds its own count, lowest and highest, so it is made per row;
    // the word for a raw reading is the same for each and is kept.
    if (r.perMinute()) {
        line += csvText(resolutionText(r)).toUtf8();
    } else {
        if (cache.rawResolution.isEmpty())
            cache.rawResolution = csvText(rawResolutionText()).toUtf8();
        line += cache.rawResolution;
    }
    line += ',';
    if (cache.names) {
        line += cache.moduleName;
        line += ',';
        // Found by key and not by whether the text is empty, so a channel without a name is looked
        // up just once too.
        auto channel = cache.channelNames.constFind(r.channel);
        if (channel == cache.channelNames.constEnd())
            channel = cache.channelNames.insert(r.channel, csvText(cache.names->channelName(id, r.channel)).toUtf8());
        line += *channel;
        line += ',';
        // Channel 2, position 15 gives 2015. Keys stay distinct as long as positions are below
        // 1000.
        const int key = r.channel * 1000 + r.position;
        auto position = cache.positionNames.constFind(key);
        if (position == cache.positionNames.constEnd())
            position = cache.positionNames.insert(
                key, csvText(cache.names->positionName(id, r.channel, r.position)).toUtf8());
        line += *position;
    } else {
        // With the comma already written this makes three empty fields, as many as the names take.
        line += ",,";
    }
    line += "\r\n";
    return line;
}

// The result starts as Failed, so an early return needs to set nothing but the error text. The
// status becomes Written only after the commit.
CsvExportResult exportCsv(HistoryStore &store, const HistoryQuery &q, const ModuleEntry &module,
                          const QString &path, const std::function<bool(qint64)> &progress,
                          const CsvOptions &options)
{
    CsvExportResult result;
    const bool wide = options.layout == CsvLayout::Wide;
    // The wide form's columns are the positions asked for, else every position the range holds.
    QList<int> positions = q.positions;
    // The header comes before the first line, so the wide form has to know its columns beforehand.
    // That costs a first pass over the same query.
    if (wide && positions.isEmpty()) {
        std::set<int> seen;
        if (!store.forEach(q, [&](const StoredReading &r) {
                seen.insert(r.position);
                return true;
            })) {
            result.error = store.error();
            return result;
        }
        positions = QList<int>(seen.begin(), seen.end());
    }
    // wideCsvLine needs ascending columns, and the caller may have given them in any order.
    std::sort(positions.begin(), positions.end());

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = failureText(file.errorString());
        return result;
    }
    QByteArray chunk =
        QByteArray("\xEF\xBB\xBF") + (wide ? wideCsvHeader(positions, options.places) : csvHeader());
    bool cancelled = false;
    bool writeFailed = false;
    CsvLineCache cache;
    cache.names = options.names;
    // The wide form gathers a read (one time, one channel: the store gives them in that order).
    QList<StoredReading> read;
    const bool ok = store.forEach(q, [&](const StoredReading &r) {
        if (!wide) {
            chunk += csvLine(r, module, cache);
        } else {
            // A change of time or channel ends the gathered read. The last read has no successor
            // to end it and is written after the loop.
            if (!read.isEmpty() &&
                (read.constFirst().timeMs != r.timeMs || read.constFirst().channel != r.channel)) {
                chunk += wideCsvLine(read, module, positions, options.names);
                read.clear();
            }
            read << r;
        }
        // Counts readings taken from the store, which may still be waiting in the chunk or in an
        // unfinished read.
        ++result.rows;
        if (chunk.size() >= 64 * 1024) {
            if (file.write(chunk) != chunk.size()) {
                // Returning false also stands for a cancel, so the reason for stopping is kept in
                // a flag of its own.
                writeFailed = true;
                return false;
            }
            chunk.clear();
        }
        // An export of 5000 readings reports at 2000 and 4000 here, and 5000 after the commit.
        if (progress && result.rows % 2000 == 0 && !progress(result.rows)) {
            cancelled = true;
            return false;
        }
        return true;
    });
    // Asked before `ok`, so that the operator's own cancel is reported as a cancel and not as an
    // error of the store.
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
    // In the long form `read` is empty and this adds nothing, so the same line serves both forms.
    chunk += wideCsvLine(read, module, positions, options.names);
    // The order counts: after a failed write nothing more is written, and commit() is reached only
    // when the last chunk went out whole.
    if (writeFailed || file.write(chunk) != chunk.size() || !file.commit()) {
        result.error = failureText(file.errorString());
        file.cancelWriting();
        return result;
    }
    // The answer is ignored, because the file is already in place and can no longer be cancelled.
    if (progress)
        progress(result.rows);
    result.status = CsvExportResult::Status::Written;
    return result;
}

} // namespace kx
