/*
 * Turns a traffic entry into the text, colour and CSV bytes that show it, without keeping any
 * state. The type decides direction, result and highlight, and for received bytes the verdict
 * refines the answer. cellText() is the common source of the table's cells and the CSV's fields,
 * except for the time, which csvLine() writes itself. The export functions extend the plain CSV
 * head and line by one last field, so the two formats share their leading columns.
 */
#include "traffic/trafficformat.h"

#include "protocol/settingsformat.h"
#include "protocol/spreadsheettime.h"

#include <QCoreApplication>
#include <QDateTime>

namespace kx {

// The titles stand in the order of TrafficColumn, since the table picks them by column number.
// They are marked for translation here and translated at each call, which lets them follow a
// change of language.
QStringList trafficColumnTitles()
{
    static const char *const titles[] = {
        QT_TRANSLATE_NOOP("kx::TrafficFormat", "时间"), QT_TRANSLATE_NOOP("kx::TrafficFormat", "模块"),
        QT_TRANSLATE_NOOP("kx::TrafficFormat", "方向"), QT_TRANSLATE_NOOP("kx::TrafficFormat", "长度"),
        QT_TRANSLATE_NOOP("kx::TrafficFormat", "字节"), QT_TRANSLATE_NOOP("kx::TrafficFormat", "结果"),
        QT_TRANSLATE_NOOP("kx::TrafficFormat", "命令"), QT_TRANSLATE_NOOP("kx::TrafficFormat", "延迟(ms)")};
    QStringList out;
    for (const char *t : titles)
        out << QCoreApplication::translate("kx::TrafficFormat", t);
    return out;
}

QString trafficHex(const QByteArray &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    // Without this an empty array would ask for a string of length -1.
    if (bytes.isEmpty())
        return {};
    // Two digits a byte and a space between bytes: 2 bytes take 5 characters. The string starts as
    // all spaces, so the loop sets digits at 3i and 3i+1 and leaves the separators alone.
    QString out(bytes.size() * 3 - 1, QChar(u' '));
    QChar *p = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes[i]);
        p[3 * i] = QLatin1Char(digits[b >> 4]);
        p[3 * i + 1] = QLatin1Char(digits[b & 0xF]);
    }
    return out;
}

bool isSent(TrafficType type)
{
    return type == TrafficType::Frame || type == TrafficType::TextSent;
}

bool isReceived(TrafficType type)
{
    switch (type) {
    case TrafficType::Reply:
    case TrafficType::BadCrc:
    case TrafficType::Incomplete:
    case TrafficType::OverCap:
    case TrafficType::TextReceived:
        return true;
    default:
        return false;
    }
}

QString directionText(TrafficType type)
{
    if (isSent(type))
        return QStringLiteral("→");
    if (isReceived(type))
        return QStringLiteral("←");
    // Timeouts and connection events carry no bytes and so have no arrow.
    return {};
}

// The verdict counts for whole replies alone; a late reply is a problem here although its CRC is
// good.
bool isProblem(TrafficType type, ReplyEvent::Verdict verdict)
{
    switch (type) {
    case TrafficType::Reply:
        return verdict != ReplyEvent::Verdict::Answer;
    case TrafficType::BadCrc:
    case TrafficType::Incomplete:
    case TrafficType::OverCap:
    case TrafficType::Timeout:
    case TrafficType::Closed:
    case TrafficType::Error:
        return true;
    default:
        return false;
    }
}

// Narrower than isProblem(): a closed connection, an error and a late reply are problems but get
// no colour. Bytes over the cap share the colour of CRC failures, and incomplete bytes that of
// timeouts.
TrafficHighlight highlightOf(TrafficType type, ReplyEvent::Verdict verdict)
{
    switch (type) {
    case TrafficType::BadCrc:
    case TrafficType::OverCap:
        return TrafficHighlight::CrcFailure;
    case TrafficType::Incomplete:
    case TrafficType::Timeout:
        return TrafficHighlight::Timeout;
    case TrafficType::Reply:
        return verdict == ReplyEvent::Verdict::OtherModule ? TrafficHighlight::OtherModule
                                                           : TrafficHighlight::None;
    default:
        return TrafficHighlight::None;
    }
}

QColor highlightColour(TrafficHighlight highlight)
{
    switch (highlight) {
    case TrafficHighlight::CrcFailure:
        return QColor(255, 205, 205);
    case TrafficHighlight::Timeout:
        return QColor(255, 232, 170);
    case TrafficHighlight::OtherModule:
        return QColor(205, 220, 255);
    case TrafficHighlight::None:
        break;
    }
    // An invalid colour, which stands for no highlight.
    return {};
}

QString trafficTime(qint64 ms, bool withDate)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(withDate ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                                : QStringLiteral("HH:mm:ss.zzz"));
}

namespace {

bool carriesBytes(TrafficType type)
{
    return isSent(type) || isReceived(type);
}

// True for a reply in its wait and for a late one; in both cases the entry's command is the one
// answered.
bool answers(const TrafficEntry &e)
{
    return e.verdict == ReplyEvent::Verdict::Answer || e.verdict == ReplyEvent::Verdict::Late;
}

QString resultText(const TrafficEntry &e)
{
    switch (e.type) {
    case TrafficType::Frame:
        return QCoreApplication::translate("kx::TrafficFormat", "发送");
    case TrafficType::TextSent:
    case TrafficType::TextReceived:
        return QCoreApplication::translate("kx::TrafficFormat", "文本");
    // This column tells the CRC's outcome and lateness. That a reply came from another module, or
    // was not asked for, is told by commandText().
    case TrafficType::Reply:
        return e.verdict == ReplyEvent::Verdict::Late
                   ? QCoreApplication::translate("kx::TrafficFormat", "校验正确（迟到）")
                   : QCoreApplication::translate("kx::TrafficFormat", "校验正确");
    case TrafficType::BadCrc:
        return QCoreApplication::translate("kx::TrafficFormat", "校验错误");
    case TrafficType::Incomplete:
        return QCoreApplication::translate("kx::TrafficFormat", "不完整");
    case TrafficType::OverCap:
        return QCoreApplication::translate("kx::TrafficFormat", "超出上限，只计数");
    case TrafficType::Timeout:
        return QCoreApplication::translate("kx::TrafficFormat", "超时");
    case TrafficType::Connected:
        return QCoreApplication::translate("kx::TrafficFormat", "连接");
    case TrafficType::Closed:
        return QCoreApplication::translate("kx::TrafficFormat", "断开");
    case TrafficType::Error:
        return QCoreApplication::translate("kx::TrafficFormat", "错误：%1").arg(e.detail);
    case TrafficType::Listening:
        return QCoreApplication::translate("kx::TrafficFormat", "服务器启动 %1").arg(e.detail);
    case TrafficType::ListeningStopped:
        return QCoreApplication::translate("kx::TrafficFormat", "服务器停止");
    }
    return {};
}

QString commandText(const TrafficEntry &e)
{
    switch (e.type) {
    case TrafficType::Frame:
    case TrafficType::TextSent:
    case TrafficType::Timeout:
        return e.command;
    case TrafficType::Reply:
    case TrafficType::BadCrc:
    case TrafficType::Incomplete:
    case TrafficType::OverCap:
        // Failed or incomplete bytes are judged by their verdict too, so they name the command
        // they were matched with. With no match, the text tells another module's bytes from
        // unrequested ones.
        if (answers(e))
            return e.command;
        return e.verdict == ReplyEvent::Verdict::OtherModule
                   ? QCoreApplication::translate("kx::TrafficFormat", "其他模块")
                   : QCoreApplication::translate("kx::TrafficFormat", "未请求");
    default:
        return {};
    }
}

// Marks with an ellipsis that bytes are left out, either here or already in the entry. With 60
// bytes kept and 48 shown, the text is 48 bytes of hex and " …"; when all kept bytes are shown,
// cut() alone decides. An entry with no bytes to show gets the bare ellipsis, without the leading
// space.
QString bytesText(const TrafficEntry &e, qsizetype shown)
{
    QString hex = trafficHex(e.bytes.left(shown));
    if (e.cut() || e.bytes.size() > shown)
        hex += hex.isEmpty() ? QStringLiteral("…") : QStringLiteral(" …");
    return hex;
}

QByteArray csvField(const QString &text)
{
    QByteArray f = text.toUtf8();
    if (f.contains(',') || f.contains('"') || f.contains('\r') || f.contains('\n')) {
        // Inner quotes are doubled before the outer ones are added, otherwise the outer pair would
        // be doubled too: a"b becomes "a""b".
        f.replace('"', "\"\"");
        f = '"' + f + '"';
    }
    return f;
}

} // namespace

QString cellText(const TrafficEntry &e, TrafficColumn column, CellUse use)
{
    // Table cells leave here with the short form, so the Bytes case below serves files and gives
    // all kept bytes.
    if (column == TrafficColumn::Bytes && use == CellUse::Table)
        return bytesText(e, kShownBytes);
    switch (column) {
    case TrafficColumn::Time:
        return trafficTime(e.timeMs, false);
    case TrafficColumn::Module:
        return e.module;
    case TrafficColumn::Direction:
        return directionText(e.type);
    case TrafficColumn::Length:
        // The entry's own byte count, not the size of the kept bytes: the two differ for a cut
        // entry.
        return carriesBytes(e.type) ? QString::number(e.byteCount) : QString();
    case TrafficColumn::Bytes:
        return bytesText(e, e.bytes.size());
    case TrafficColumn::Result:
        return resultText(e);
    case TrafficColumn::Command:
        return commandText(e);
    case TrafficColumn::Latency:
        // A timeout also uses latencyMs, for the length of its wait, so the type is checked to
        // keep that out of the latency column. Negative values mean that there is no latency.
        return isReceived(e.type) && answers(e) && e.latencyMs >= 0 ? QString::number(e.latencyMs)
                                                                    : QString();
    case TrafficColumn::Count:
        break;
    }
    return {};
}

QString cellToolTip(const TrafficEntry &e, TrafficColumn column)
{
    switch (column) {
    case TrafficColumn::Time:
        return trafficTime(e.timeMs, true);
    case TrafficColumn::Bytes: {
        if (!carriesBytes(e.type))
            return {};
        QStringList lines;
        // Sixteen bytes a line and at most 64 lines, so the hex part ends after 1024 bytes however
        // many are kept.
        for (qsizetype i = 0; i < e.bytes.size() && lines.size() < 64; i += 16)
            lines << trafficHex(e.bytes.mid(i, 16));
        // The first line is hex, so the toolkit takes the tooltip for plain text whatever the
        // module's text holds.
        if (e.type == TrafficType::TextSent || e.type == TrafficType::TextReceived)
            lines << decodeSettingsText(e.bytes);
        if (e.cut())
            lines << QCoreApplication::translate("kx::TrafficFormat", "共%1字节，保留前%2字节")
                         .arg(e.byteCount)
                         .arg(e.bytes.size());
        return lines.join(QStringLiteral("\n"));
    }
    case TrafficColumn::Command:
        // Here the detail holds where the awaited command went. Both values go into one arg()
        // call, which fills them in a single pass, so a percent sign followed by a digit in the
        // first is not taken for a placeholder.
        if (isReceived(e.type) && e.verdict == ReplyEvent::Verdict::OtherModule && !e.command.isEmpty())
            return QCoreApplication::translate("kx::TrafficFormat", "等待回复的是发往%1的“%2”")
                .arg(e.detail, e.command);
        if (e.type == TrafficType::Timeout)
            return QCoreApplication::translate("kx::TrafficFormat", "等待%1毫秒，没有完整的回复")
                .arg(e.latencyMs);
        return {};
    default:
        return {};
    }
}

QByteArray csvHead()
{
    // In the interface's language, made when asked for: a capture started after a change of
    // language writes its new files with the titles of the new one.
    QByteArray h("\xEF\xBB\xBF");
    // The offset from UTC goes beside the time, which spreadsheets take as a date without zone.
    QStringList titles = trafficColumnTitles();
    // Must match csvLine(), which writes the offset as the second field.
    titles.insert(1, QCoreApplication::translate("kx::TrafficFormat", "时区"));
    for (qsizetype i = 0; i < titles.size(); ++i) {
        if (i)
            h += ',';
        h += csvField(titles[i]);
    }
    return h + "\r\n";
}

QByteArray csvLine(const TrafficEntry &e)
{
    QByteArray line;
    // Room for three characters a byte of hex plus the short fields, to spare regrowth; a longer
    // line still fits.
    line.reserve(64 + 3 * e.bytes.size());
    line += spreadsheetTime(e.timeMs).toLatin1();
    line += ',';
    line += utcOffsetText(e.timeMs).toLatin1();
    // Starts after Time, which is already written as two fields, and stops before Count, which is
    // no column. Titles and fields thus come to nine each.
    for (int c = int(TrafficColumn::Module); c < int(TrafficColumn::Count); ++c) {
        line += ',';
        line += csvField(cellText(e, TrafficColumn(c), CellUse::File));
    }
    return line + "\r\n";
}

QByteArray csvExportHead()
{
    QByteArray h = csvHead();
    // Takes off the CR LF, so that the extra title lands on the same line; csvHead() must go on
    // ending in exactly these two bytes.
    h.chop(2);
    return h + ',' + csvField(QCoreApplication::translate("kx::TrafficFormat", "模块名称")) + "\r\n";
}

// An empty name still gets its comma, which keeps the number of fields equal on every line of the
// export.
QByteArray csvExportLine(const TrafficEntry &entry, const QString &moduleName)
{
    QByteArray line = csvLine(entry);
    line.chop(2);
    return line + ',' + csvField(moduleName) + "\r\n";
}

} // namespace kx
