/*
 * Builds the settings page as a tree of widgets and leaves pointers to its boxes and buttons in
 * the MainForm it is given. The upper frame is filled from a small table of rows, the lower one
 * piece by piece. Its address sentence is measured first and the two boxes and the button are then
 * placed from the measured widths, so a translated sentence of another length still fits. The
 * boxes start with fixed texts; no setting is read and no click is connected here.
 */
#include "config/configpage.h"

#include "session/mainform.h"
#include "session/twips.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace kx {

namespace {
// A label whose one run of blanks is drawn at a chosen width, so that a box can stand in it.
class GapLabel : public QLabel {
public:
    // The bounds of the gap are found once, here, as indexes into the text, so a later setText
    // would leave them pointing into the old one. For "a b  c d" the run of two blanks gives
    // m_gapFrom 3 and m_gapTo 5, and the single blanks stay part of the words.
    GapLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
    {
        // The gap is the first run of two or more blanks, so that words on either side may hold
        // single blanks of their own; a text without such a run has its first blank as the gap.
        const QString t = text;
        m_gapFrom = int(t.indexOf(QLatin1String("  ")));
        if (m_gapFrom < 0)
            m_gapFrom = int(t.indexOf(u' '));
        m_gapTo = m_gapFrom;
        // The test for a negative index keeps t[m_gapTo] from being read when the text holds no
        // blank.
        while (m_gapTo >= 0 && m_gapTo < t.size() && t[m_gapTo] == u' ')
            ++m_gapTo;
    }
    // The width, in pixels, takes the place of the blanks' own width. It asks for no repaint, so
    // it is set before the label is shown.
    void setGapWidth(int px) { m_gap = px; }
    // Offset of the gap from the label's left edge, measured in the label's present font; boxes
    // placed from it do not follow a later font change.
    int gapStart() const { return fontMetrics().horizontalAdvance(text().left(m_gapFrom)); }
    int sentenceWidth() const
    {
        // The blanks themselves do not count: 60 pixels of words, a gap of 50 and 40 pixels of
        // words make 150.
        return gapStart() + m_gap + fontMetrics().horizontalAdvance(text().mid(m_gapTo));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_gapFrom < 0)
            return;
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        const QRect r = rect();
        p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, text().left(m_gapFrom));
        // The second half starts at the same sum that sentenceWidth() builds on, so the drawing
        // agrees with the boxes placed from it.
        p.drawText(r.adjusted(gapStart() + m_gap, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text().mid(m_gapTo));
    }

private:
    int m_gapFrom = -1;
    int m_gapTo = -1;
    int m_gap = 0;
};
} // namespace

// The page is returned without a parent, so the caller has to give it one or delete it. The
// pointers stored in f are good only as long as the page lives.
QWidget *buildConfigPage(MainForm &f)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pageInstrument"));

    f.Frame17 = makeFrame(page, "Frame17", QCoreApplication::translate("kx::ConfigPage", "模块设置"),
                          twRect(100, 60, 15000, 3000));
    // box is the address of the form's member, so that the loop can store the new widget there. A
    // null explanation means a row without a note.
    struct Row {
        QLineEdit **box;
        const char *name;
        const char *label;
        const char *explanation;
    };
    // The texts are only marked for translation here and translated in the loop. The order
    // matters: the index sets the height of a row, and index 3 gets the starting text 40.
    const Row rows[] = {
        {&f.txtDoADDress, "txtDoADDress", QT_TRANSLATE_NOOP("kx::ConfigPage", "默认操作设备地址"), nullptr},
        {&f.txtModuleNum, "txtModuleNum", QT_TRANSLATE_NOOP("kx::ConfigPage", "模块总数"),
         QT_TRANSLATE_NOOP("kx::ConfigPage",
                           "检测系统中存储的模块总数，本设置表示检测循环中，被检测到的模块总数")},
        {&f.txtChnnelNum, "txtChnnelNum", QT_TRANSLATE_NOOP("kx::ConfigPage", "通道数"),
         QT_TRANSLATE_NOOP("kx::ConfigPage", "每个模块包含通道数，KX80B共10通道，使用几通道，此处可输入几")},
        {&f.txtMaxofSensor, "txtMaxofSensor", QT_TRANSLATE_NOOP("kx::ConfigPage", "每个通道支持传感器数"),
         nullptr},
    };
    // The box tops are 400, 920, 1440 and 1960, so the last box ends at 2320, above the save
    // button at 2450. A fifth row would start at 2480 and run into that button, and the bound 4
    // would have to grow with the table.
    for (int i = 0; i < 4; ++i) {
        const double y = 400 + i * 520;
        const QString label = QCoreApplication::translate("kx::ConfigPage", rows[i].label);
        makeLabel(f.Frame17, label, twRect(200, y + 60, 2900, 300));
        *rows[i].box = makeBox(f.Frame17, rows[i].name, i == 3 ? QStringLiteral("40") : QStringLiteral("1"),
                               twRect(3150, y, 1200, 360), label);
        if (rows[i].explanation)
            makeLabel(f.Frame17, QCoreApplication::translate("kx::ConfigPage", rows[i].explanation),
                      twRect(4550, y + 60, 10300, 300));
    }
    f.cmdSaveSet =
        makeButton(f.Frame17, "cmdSaveSet", QCoreApplication::translate("kx::ConfigPage", "保存设置"),
                   twRect(3150, 2450, 1600, 420));

    f.Frame12 = makeFrame(page, "Frame12",
                          QCoreApplication::translate("kx::ConfigPage", "设备ID修改操作(子功能号0x0B )"),
                          twRect(100, 3200, 15000, 2300));
    const QString current = QCoreApplication::translate("kx::ConfigPage", "当前地址：");
    makeLabel(f.Frame12, current, twRect(200, 460, 1400, 300));
    f.txtCurrentAdd =
        makeBox(f.Frame12, "txtCurrentAdd", QStringLiteral("0"), twRect(1600, 400, 1000, 360), current, true);
    f.cmdReadAdd =
        makeButton(f.Frame12, "cmdReadAdd", QCoreApplication::translate("kx::ConfigPage", "读取地址"),
                   twRect(2900, 370, 1500, 420));
    makeLabel(f.Frame12,
              QCoreApplication::translate("kx::ConfigPage", "设备地址的值范围为1-249,250为通配地址"),
              twRect(200, 950, 8000, 300));
    // The label runs under both boxes so that the row reads: change address <old> to <new>;
    // its run of blanks is drawn as wide as the first box.
    auto *rowLabel =
        new GapLabel(QCoreApplication::translate("kx::ConfigPage", "将地址      改为"), f.Frame12);
    // The label is made before the boxes, so these later siblings lie above it and take the clicks
    // where they overlap.
    rowLabel->setGeometry(twRect(200, 1520, 4000, 300));
    const int boxWidth = tw(600);
    // The gap is the box and 60 units on either side: 60 + 600 + 60 = 720.
    rowLabel->setGapWidth(boxWidth + tw(120));
    const int boxTop = tw(1460);
    const int firstX = rowLabel->x() + rowLabel->gapStart() + tw(60);
    // sentenceWidth() includes the gap, so setGapWidth has to come first; otherwise this box would
    // sit too far left, over the words.
    const int secondX = rowLabel->x() + rowLabel->sentenceWidth() + tw(60);
    f.txtSetID[0] =
        makeBox(f.Frame12, "txtSetID_0", QStringLiteral("1"), QRect(firstX, boxTop, boxWidth, tw(360)),
                QCoreApplication::translate("kx::ConfigPage", "将地址"), true);
    f.txtSetID[1] =
        makeBox(f.Frame12, "txtSetID_1", QStringLiteral("1"), QRect(secondX, boxTop, boxWidth, tw(360)),
                QCoreApplication::translate("kx::ConfigPage", "改为"), true);
    // Placed from the second box, so the button moves along when the sentence is longer or
    // shorter.
    f.cmdChangeID =
        makeButton(f.Frame12, "cmdChangeID", QCoreApplication::translate("kx::ConfigPage", "修改"),
                   QRect(secondX + boxWidth + tw(300), boxTop - tw(30), tw(1200), tw(420)));
    return page;
}

} // namespace kx
