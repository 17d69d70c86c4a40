#include "acquisition/acquisitionpage.h"

#include "acquisition/gridlayout.h"

#include "session/mainform.h"
#include "session/twips.h"
#include "session/valuebox.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace kx {

namespace {

// The application's font, made smaller where needed until a reading like "-25.12" fits a
// frameless box of the given width (its text keeps 2 pixels of margin on each side).
QFont valueFont(const QFont &base, int boxWidth)
{
    QFont font = base;
    const double largest = base.pointSizeF() > 0 ? base.pointSizeF() : 9.0;
    for (double pt = largest; pt >= 6.0; pt -= 0.5) {
        font.setPointSizeF(pt);
        if (QFontMetrics(font).horizontalAdvance(QStringLiteral("-00.00")) <= boxWidth - 4)
            break;
    }
    return font;
}

} // namespace

QWidget *buildAcquisitionPage(MainForm &f)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pageQuery"));

    f.Frame10 = makeFrame(page, "Frame10", QStringLiteral("MODBUS设置"), twRect(100, 60, 10400, 1080));
    struct BoxSpec {
        QLineEdit **box;
        const char *name;
        const char *label;
        const char *text;
    };
    const BoxSpec boxes[] = {
        {&f.txtStationID, "txtStationID", "设备地址", "2"},   {&f.txtFunID, "txtFunID", "功 能 码", "3"},
        {&f.txtStartID, "txtStartID", "超始地址", "1"},       {&f.txtChannel, "txtChannel", "通道号", "1"},
        {&f.txtDataLength, "txtDataLength", "数据长度", "2"},
    };
    for (int i = 0; i < 5; ++i) {
        const double x = 150 + i * 2050;
        const QString label = QString::fromUtf8(boxes[i].label);
        makeLabel(f.Frame10, label, twRect(x, 460, 1000, 300));
        *boxes[i].box = makeBox(f.Frame10, boxes[i].name, QString::fromUtf8(boxes[i].text),
                                twRect(x + 1000, 400, 850, 360), label, true);
    }

    f.Frame5 = makeFrame(page, "Frame5", QStringLiteral("单通道操作"), twRect(10650, 60, 6900, 1080));
    makeLabel(f.Frame5, QStringLiteral("定时时长(ms)"), twRect(150, 460, 1500, 300));
    f.txtTimerSet[0] = makeBox(f.Frame5, "txtTimerSet_0", QStringLiteral("1000"),
                               twRect(1650, 400, 1000, 360), QStringLiteral("定时时长(ms)"), true);
    f.cmdDoonce = makeButton(f.Frame5, "cmdDoonce", QStringLiteral("单次"), twRect(2850, 370, 1250, 420));
    f.cmdOneM = makeButton(f.Frame5, "cmdOneM", QStringLiteral("循环"), twRect(4200, 370, 1250, 420));
    f.cmdStopOnce = makeButton(f.Frame5, "cmdStopOnce", QStringLiteral("停止"), twRect(5550, 370, 1250, 420));

    f.Frame18 = makeFrame(page, "Frame18", QStringLiteral("多通道操作"), twRect(17700, 60, 6900, 1080));
    makeLabel(f.Frame18, QStringLiteral("定时时长(ms)"), twRect(150, 460, 1500, 300));
    f.txtTimerSet[1] = makeBox(f.Frame18, "txtTimerSet_1", QStringLiteral("3000"),
                               twRect(1650, 400, 1000, 360), QStringLiteral("定时时长(ms)"), true);
    f.cmdOnceDo1 = makeButton(f.Frame18, "cmdOnceDo1", QStringLiteral("单次"), twRect(2850, 370, 1250, 420));
    f.CmdReadDataCircle =
        makeButton(f.Frame18, "CmdReadDataCircle", QStringLiteral("循 坏"), twRect(4200, 370, 1250, 420));
    f.cmdStopCircle =
        makeButton(f.Frame18, "cmdStopCircle", QStringLiteral("停止"), twRect(5550, 370, 1250, 420));

    auto *grid = new QFrame(page);
    grid->setObjectName(QStringLiteral("Frame3"));
    grid->setFrameShape(QFrame::StyledPanel);
    grid->move(tw(50), tw(1200));
    f.Frame3 = grid;

    // The ten value groups with element 0 of their box and label arrays; the grid builder
    // places them and adds the other elements at start-up.
    QPalette boxColours = grid->palette();
    boxColours.setColor(QPalette::Text, QColor(0, 0, 0));
    const QFont cellFont = valueFont(grid->font(), tw(kBoxWidth));
    for (int i = 0; i < kGroupCount; ++i) {
        const int g = i + 1;
        QGroupBox *frame =
            makeFrame(grid, "", QStringLiteral("温度组%1").arg(g),
                      twRect(100 + i * 1450, kFrameTop, kDesignFrameWidth, kDesignFrameHeight));
        frame->setObjectName(QStringLiteral("FrameShow_%1").arg(i));
        f.FrameShow[size_t(i)] = frame;
        // Boxes and labels stand in a layer that covers the frame: it carries their font and
        // colours once for all of them, and leaves the caption in the frame's own font.
        auto *cells = new QWidget(frame);
        cells->setObjectName(QStringLiteral("FrameShow_%1_cells").arg(i));
        cells->setGeometry(frame->rect());
        cells->setFont(cellFont);
        cells->setPalette(boxColours);

        auto *label = new PositionLabel(g <= 2 ? QStringLiteral("1") : QStringLiteral("1#"), cells);
        label->setObjectName(QStringLiteral("lblValue%1_0").arg(g));
        label->setGeometry(twRect(40, 360, firstLabelWidth(g), kLabelSize));
        f.lblValue[size_t(i)] = {label};

        auto *box = new ValueBox(QStringLiteral("0"), cells);
        box->setObjectName(QStringLiteral("txtValue%1_0").arg(g));
        box->setAccessibleName(QStringLiteral("温度组%1 1").arg(g));
        box->setGeometry(twRect(320, 360, kBoxWidth, kBoxHeight));
        // A white cell without a border: the box is too narrow for a border and "-25.12".
        // It paints its whole rectangle, so nothing beneath it is painted again when it changes.
        f.txtValue[size_t(i)] = {box};
    }
    return page;
}

} // namespace kx
