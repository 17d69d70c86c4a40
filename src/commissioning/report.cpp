/*
 * Turns a CheckRun into rich text and that into an A4 PDF. reportHtml composes the text from the
 * run and the channel summaries derived from it, setReportDocument lays it out for the target
 * device and evens out its line heights, and paintPages draws it page by page with a foot.
 * writeReportPdf runs these in that order and commits the file at the end. Texts from the run
 * enter the markup through reportText, which escapes them and sets the face of their ASCII parts;
 * a text appended without it could break the markup.
 */
#include "commissioning/report.h"

#include "protocol/serialframes.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <utility>

namespace kx {

namespace {

// The report's own words translate under one name; the table's and the verdict's come with
// the check's results.
struct CommissioningReport {
    Q_DECLARE_TR_FUNCTIONS(kx::CommissioningReport)
};

const QString kProblemShade = QStringLiteral("#ffdcdc");

// Takes plain text, not markup: reportText escapes whatever is passed.
QString cell(const QString &text, bool header = false)
{
    const QString tag = header ? QStringLiteral("th") : QStringLiteral("td");
    return QStringLiteral("<%1>%2</%1>").arg(tag, reportText(text));
}

QString row(const QStringList &cells, bool header = false, bool shaded = false)
{
    QString r = shaded ? QStringLiteral("<tr style=\"background-color:%1\">").arg(kProblemShade)
                       : QStringLiteral("<tr>");
    for (const QString &c : cells)
        r += cell(c, header);
    return r + QStringLiteral("</tr>");
}

// A table's header row, repeated at the top of every page the table runs onto.
QString headerRow(const QStringList &cells)
{
    return QStringLiteral("<thead>") + row(cells, true) + QStringLiteral("</thead>");
}

// A channel without a cable name gives an empty string here and is called by its number alone.
QString channelName(const CheckRun &run, int channel)
{
    const QString cable = run.signOff.cables.value(channel);
    // The cable name goes in with the last arg, so a percent sign and digit inside it are not
    // taken for a placeholder.
    return cable.isEmpty() ? CommissioningReport::tr("通道%1").arg(channel)
                           : CommissioningReport::tr("通道%1 %2").arg(channel).arg(cable);
}

QString signOffValue(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("—") : text;
}

// The extra text lands inside the style attribute, so it has to be CSS declarations, each closed
// by a semicolon. The caller closes the table.
QString tableStart(const QString &extra = QString())
{
    // The percent sign of the width is followed by a quote and not a digit, so arg leaves it
    // alone.
    return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"3\" border=\"1\" "
                          "style=\"border-collapse:collapse; border-color:#808080;%1\">")
        .arg(extra);
}

QString heading(const QString &text)
{
    return QStringLiteral("<h3>%1</h3>").arg(reportText(text));
}

QString displayTime(qint64 ms)
{
    return reportTime(ms).replace(u'T', u' ');
}

// A number appears for a real temperature alone, with two decimals (23.5 becomes 23.50); in any
// other state the state's text takes its place, so no leftover value can be read as a measurement.
QString readingText(const Reading &r)
{
    return r.state == Reading::State::Temperature ? QString::number(r.celsius(), 'f', 2) : stateDisplayText(r.state);
}

// Lays the document out on pages of the writer's paint rectangle and paints page by page, with
// the page number beneath.
void paintPages(QPdfWriter &writer, QTextDocument &doc)
{
    // The page less its margins, in device pixels. With A4, side margins of 15 mm and 300 dpi, the
    // width is 180 / 25.4 * 300, about 2126. Only width and height are used, since the painter's
    // origin already lies at the margins.
    const QRectF page = writer.pageLayout().paintRectPixels(writer.resolution());
    QTextDocument foot;
    foot.documentLayout()->setPaintDevice(&writer);
    foot.setDefaultFont(doc.defaultFont());
    foot.setTextWidth(page.width());
    // A sample foot is measured first, because its height has to be taken off the page before the
    // body can be divided into pages.
    foot.setHtml(QStringLiteral("<p align=\"center\">%1</p>").arg(reportText(QStringLiteral("1 / 1"))));
    const qreal footHeight = foot.size().height();

    doc.documentLayout()->setPaintDevice(&writer);
    // The page size makes the layout break the text into pages, so the count below is valid only
    // after this.
    doc.setPageSize(QSizeF(page.width(), page.height() - footHeight));
    const int pages = doc.pageCount();
    const qreal bodyHeight = doc.pageSize().height();
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        // Starting the painter opens the first page; a newPage for it too would leave a blank
        // sheet in front.
        if (i > 0)
            writer.newPage();
        painter.save();
        // The layout stacks its pages in one tall column. With a body height of 3000, the third
        // page (i = 2) starts at 6000 and is moved up by that much.
        const QRectF clip(0, i * bodyHeight, page.width(), bodyHeight);
        painter.translate(0, -clip.top());
        painter.setClipRect(clip);
        QAbstractTextDocumentLayout::PaintContext context;
        // The context's clip lets the layout pass over blocks outside the page, while the
        // painter's clip cuts what crosses its edge.
        context.clip = clip;
        doc.documentLayout()->draw(&painter, context);
        // Drops the shift and the clip, which would otherwise misplace or cut off the foot.
        painter.restore();

        // Digits only: the text of the ideograph for page would come out of the PDF as a radical.
        foot.setHtml(QStringLiteral("<p align=\"center\">%1</p>")
                         .arg(reportText(QStringLiteral("%1 / %2").arg(i + 1).arg(pages))));
        painter.save();
        painter.translate(0, page.height() - footHeight);
        foot.drawContents(&painter);
        painter.restore();
    }
}

} // namespace

QString reportLatinFont()
{
    // A face that holds the digits and letters of hex serials; fontconfig has to know it.
    return CommissioningReport::tr("DejaVu Sans Mono", "font of the report's ASCII text");
}

// Splits the text into runs of ASCII and other characters and wraps the ASCII ones in a span.
// "通道3" becomes the two ideographs as they are and a span around the 3. Line breaks count as
// non-ASCII. Empty text gives an empty string.
QString reportText(const QString &text)
{
    const QString face = reportLatinFont();
    QString out;
    QString run;
    bool latin = false;
    // Closes the current run under the value `latin` has at that moment, so it has to be called
    // before `latin` changes to the next character's kind.
    auto flush = [&] {
        if (run.isEmpty())
            return;
        // Escaping comes first; the other way round, the inserted break tags would be escaped and
        // printed as text.
        const QString escaped = run.toHtmlEscaped().replace(u'\n', QStringLiteral("<br/>"));
        out +=
            latin ? QStringLiteral("<span style=\"font-family:'%1'\">%2</span>").arg(face, escaped) : escaped;
        run.clear();
    };
    for (const QChar c : text) {
        const bool ascii = c.unicode() < 0x80 && c != u'\n';
        if (ascii != latin && !run.isEmpty())
            flush();
        latin = ascii;
        run += c;
    }
    // The loop flushes on a change of kind, so the last run is still waiting here.
    flush();
    return out;
}

// Gives a fragment without html or body tags. It also copes with a run that ended early: a missing
// address shows as a dash, and a channel with neither serials nor readings gets a line saying so.
QString reportHtml(const CheckRun &run)
{
    // Summarised once, so that the verdict, the results table and the channel tables below rest on
    // the same judgement.
    const QList<ChannelSummary> rows = summarise(run);
    QString h;
    h += QStringLiteral("<h2 align=\"center\">%1</h2>")
             .arg(reportText(CommissioningReport::tr("调试验收报告")));

    // The verdict comes first; what it rests on follows.
    const ModuleVerdict verdict = moduleVerdict(run, rows);
    h += QStringLiteral("<h1 align=\"center\" style=\"color:%1\">%2</h1>")
             .arg(verdict.passed ? QStringLiteral("#008000") : QStringLiteral("#d00000"),
                  reportText(CommissioningReport::tr("验收结论：%1").arg(verdictText(verdict.passed))));
    if (!verdict.reasons.isEmpty())
        h += QStringLiteral("<p align=\"center\">%1</p>")
                 .arg(reportText(verdict.reasons.join(
                     CommissioningReport::tr("；", "between the reasons of the verdict"))));
    QString rules = QStringLiteral("<p>%1</p><ol>")
                        .arg(reportText(CommissioningReport::tr(
                            "检查完整结束且每个通道合格时模块合格；通道合格须满足：")));
    for (const QString &rule : acceptanceRules(run))
        rules += QStringLiteral("<li>%1</li>").arg(reportText(rule));
    h += rules + QStringLiteral("</ol>");

    h += tableStart();
    QString check = endText(run.end);
    // The number of tries is mentioned from the second frame on; an address read at the first try
    // gets no remark.
    if (run.addressTries > 1)
        check = CommissioningReport::tr("%1（读取地址%2次）").arg(check).arg(run.addressTries);
    const QList<QPair<QString, QString>> facts = {
        {CommissioningReport::tr("现场"), signOffValue(run.signOff.site)},
        {CommissioningReport::tr("仓号"), signOffValue(run.signOff.bin)},
        {CommissioningReport::tr("模块IP"), run.ip()},
        {CommissioningReport::tr("设备地址"),
         run.address ? QString::number(*run.address) : QStringLiteral("—")},
        {CommissioningReport::tr("连接"), run.endpoint},
        {CommissioningReport::tr("开始时间"), displayTime(run.startedMs)},
        {CommissioningReport::tr("结束时间"), displayTime(run.endedMs)},
        {CommissioningReport::tr("检查过程"), check},
        {CommissioningReport::tr("操作员"), run.operatorName},
        {CommissioningReport::tr("工具版本"), QStringLiteral("kx90n ") + run.toolVersion},
        {CommissioningReport::tr("设置"),
         CommissioningReport::tr("通道数 %1，每通道传感器数 %2，可疑跳变 %3 ℃，无应答重发 %4 次")
             .arg(run.channelCount)
             .arg(run.sensorsPerChannel)
             .arg(run.suspectJump)
             .arg(run.settings.retries)},
    };
    // Name and value go into one arg call, which replaces both at once, so a "%2" inside a name
    // cannot swallow the value.
    for (const auto &[name, value] : facts)
        h += QStringLiteral("<tr><td width=\"20%\">%1</td><td>%2</td></tr>")
                 .arg(reportText(name), reportText(value));
    h += QStringLiteral("</table>");

    h += heading(CommissioningReport::tr("检查结果"));
    h += tableStart(QStringLiteral(" font-size:7pt;"));
    h += headerRow(summaryHeaders());
    for (const ChannelSummary &s : rows) {
        // The cable name is added to the first cell, so the channel has to stay the first column
        // of summaryCells.
        QStringList cells = summaryCells(s);
        const QString cable = run.signOff.cables.value(s.channel);
        if (!cable.isEmpty())
            cells[0] += u' ' + cable;
        h += row(cells, false, s.problem());
    }
    h += QStringLiteral("</table>");
    // Beneath the table, the shaded rows are explained one by one; rows without a problem add
    // nothing.
    for (const ChannelSummary &s : rows) {
        if (s.problem())
            h += QStringLiteral("<p>%1</p>").arg(reportText(s.detail(run.signOff.cables.value(s.channel))));
    }

    h += heading(CommissioningReport::tr("验收签字"));
    h += tableStart();
    h += QStringLiteral("<tr><td width=\"20%\">%1</td><td>%2</td></tr>")
             .arg(reportText(CommissioningReport::tr("备注")), reportText(signOffValue(run.signOff.remarks)));
    const QString line = QStringLiteral("_______________________");
    // Both roles get a line for signature and date even when the name is empty, which then prints
    // as a dash.
    for (const auto &[role, name] : {std::pair{CommissioningReport::tr("操作员"), run.operatorName},
                                     std::pair{CommissioningReport::tr("见证人"), run.signOff.witness}})
        h += QStringLiteral("<tr><td width=\"20%\">%1</td><td>%2<br/><br/>%3 %4 &nbsp; %5 %6</td></tr>")
                 .arg(reportText(role), reportText(signOffValue(name)),
                      reportText(CommissioningReport::tr("签字：")), reportText(line),
                      reportText(CommissioningReport::tr("日期：")),
                      reportText(QStringLiteral("____________")));
    h += QStringLiteral("</table>");

    if (run.comparison) {
        h += heading(CommissioningReport::tr("与文件比较"));
        h += QStringLiteral("<p>%1</p>").arg(reportText(comparisonText(*run.comparison, run.places.value(run.comparison->channel))));
    }

    for (const ChannelSummary &s : rows) {
        const ChannelCheck &ch = s.check;
        h += heading(CommissioningReport::tr("%1 序列号与读数").arg(channelName(run, s.channel)));
        // The two lists can differ in length. With 30 serials and 28 readings the table has 30
        // rows, and the last two have an empty reading cell, which by itself does not shade them.
        const qsizetype n = std::max(ch.serials.size(), ch.readings.size());
        if (n == 0) {
            h += QStringLiteral("<p>%1</p>").arg(reportText(CommissioningReport::tr("无数据")));
            continue;
        }
        h += tableStart(QStringLiteral(" font-size:8pt;"));
        h += headerRow({CommissioningReport::tr("位置"), CommissioningReport::tr("序列号"),
                        CommissioningReport::tr("校验"), CommissioningReport::tr("读数"),
                        CommissioningReport::tr("备注")});
        for (qsizetype i = 0; i < n; ++i) {
            // Positions count from 1 and are the keys of the suspicious notes and the places,
            // while the lists are indexed from 0.
            const int p = int(i) + 1;
            QString serial;
            QString verdict;
            bool bad = false;
            if (i < ch.serials.size()) {
                // An entry can be empty: its serial cell then stays blank, but its verdict is
                // still printed. The verdicts are read at the same index, so there has to be one
                // for each serial.
                const SerialEntry &e = ch.serials[i];
                if (e)
                    serial =
                        serialText(QByteArray(reinterpret_cast<const char *>(e->data()), kSerialBytes), 0);
                verdict = s.verdicts[i].text();
                // A duplicate shades the row even if its check is valid.
                bad = !s.verdicts[i].check.valid() || s.verdicts[i].duplicate();
            }
            QString reading;
            if (i < ch.readings.size()) {
                reading = readingText(ch.readings[i]);
                bad = bad || ch.readings[i].state != Reading::State::Temperature;
            }
            const QString note = ch.suspicious.value(p);
            // The place beside the number: "05 第5层".
            QString position = QStringLiteral("%1").arg(p, 2, 10, QLatin1Char('0'));
            if (const QString place = run.places.value(s.channel).value(p); !place.isEmpty())
                position += u' ' + place;
            h += row({position, serial, verdict, reading, note}, false, bad || !note.isEmpty());
        }
        h += QStringLiteral("</table>");
    }
    return h;
}

// Replaces the document's content. The layout keeps the device pointer, so the device has to
// outlive the document's use of it.
void setReportDocument(QTextDocument &doc, const CheckRun &run, QPaintDevice *device)
{
    QFont font(kReportFont);
    font.setPointSizeF(9);
    doc.setDefaultFont(font);
    // The document's own default margin would add to the page margins the device already has.
    doc.setDocumentMargin(0);
    // Laid out with the device's font metrics, not the screen's.
    doc.documentLayout()->setPaintDevice(device);
    doc.setHtml(reportHtml(run));

    // A line's baseline sits below its top by the tallest ascent of the faces on it, so a cell of
    // digits alone (the Latin face, shorter) would stand higher than its Chinese neighbours. A
    // fixed line height puts every baseline at four fifths of the line, whatever its faces.
    QTextCursor cursor(&doc);
    // One edit: the layout runs once at its end rather than after every block.
    cursor.beginEditBlock();
    // The walk takes in the blocks inside table cells too. Merging a format neither adds nor
    // removes blocks, so stepping on from the current one stays valid.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        qreal points = doc.defaultFont().pointSizeF();
        bool first = true;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const qreal p = it.fragment().charFormat().font().pointSizeF();
            // The first fragment replaces the default size, later ones can only raise it. A cell
            // all in 7 pt thus gets 7, where a plain maximum would stay at the default 9. A block
            // without fragments keeps the default, and sizes not given in points are passed over.
            if (p > 0)
                points = first ? p : std::max(points, p);
            first = false;
        }
        QFont cjk(kReportFont);
        // Measured in the CJK face even for a line of digits, so that equal sizes give equal
        // heights.
        cjk.setPointSizeF(points);
        // The layout scales a fixed line height from 96 dots per inch to the device's.
        const qreal height = QFontMetricsF(cjk, device).height() * 96.0 / device->logicalDpiY();
        QTextBlockFormat format;
        format.setLineHeight(height, QTextBlockFormat::FixedHeight);
        cursor.setPosition(b.position());
        // Merging sets the line height alone and keeps the block's other properties, such as the
        // centring of the headings.
        cursor.mergeBlockFormat(format);
    }
    cursor.endEditBlock();
}

// Returns false when the file cannot be opened or committed, with the reason in *error if the
// caller passed a pointer.
bool writeReportPdf(const QString &path, const CheckRun &run, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    {
        // The inner scope ends the writer before the commit below closes the file. The document is
        // declared after the writer and so is destroyed first, while the device its layout points
        // to still exists.
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 12), QPageLayout::Millimeter);
        // Has to be set before the layout, as both the line heights and the paint rectangle are
        // computed from it.
        writer.setResolution(300);
        writer.setTitle(CommissioningReport::tr("调试验收报告 %1").arg(run.endpoint));
        writer.setCreator(QStringLiteral("kx90n ") + run.toolVersion);
        QTextDocument doc;
        setReportDocument(doc, run, &writer);
        paintPages(writer, doc);
    }
    // The new file takes the old one's place here; a write that failed earlier also makes the
    // commit fail, and the old file then stays.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace kx
