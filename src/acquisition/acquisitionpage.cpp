#include "acquisition/acquisitionpage.h"

#include "acquisition/gridlayout.h"
#include "acquisition/valuegrid.h"
#include "acquisition/valuegroupview.h"

#include "protocol/readings.h"
#include "session/mainform.h"
#include "session/twips.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>

#include <algorithm>
#include <memory>

namespace kx {

namespace {

// The widest texts the temperature decoder gives in this font: seven characters from -100.00
// to -255.35, here with the font's widest digit in every place after the first, and the two
// state texts in the interface's language.
QStringList widestReadings(const QFontMetrics &metrics)
{
    QChar widest = u'0';
    for (char16_t d = u'1'; d <= u'9'; ++d)
        if (metrics.horizontalAdvance(QChar(d)) > metrics.horizontalAdvance(widest))
            widest = QChar(d);
    const QString w(widest);
    return {QStringLiteral("-255.35"), QStringLiteral("-1") + w + w + u'.' + w + w,
            QStringLiteral("-2") + w + w + u'.' + w + w, stateDisplayText(Reading::State::NotConnected),
            stateDisplayText(Reading::State::NotRecognised)};
}

QString notReadYet()
{
    return QCoreApplication::translate("kx::AcquisitionPage", "尚未读数");
}

// Frame3's content: the frame's border, and above the groups the hint that nothing has been
// read yet, until the first read. Painted, not a label: the hint's going lays nothing out
// again.
class GridFrame : public QFrame {
public:
    GridFrame() { setFrameShape(QFrame::StyledPanel); }
    // False when the hint was gone already.
    bool endHint()
    {
        if (!m_hint)
            return false;
        m_hint = false;
        update(hintRect());
        return true;
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QFrame::paintEvent(event);
        if (!m_hint)
            return;
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(hintRect(), Qt::AlignLeft | Qt::AlignVCenter, notReadYet());
    }

private:
    QRect hintRect() const
    {
        return QRect(tw(100), 0, fontMetrics().horizontalAdvance(notReadYet()) + 4, tw(kFrameTop));
    }
    bool m_hint = true;
};

int widest(const QFontMetrics &metrics, const QStringList &texts)
{
    int w = 0;
    for (const QString &t : texts)
        w = std::max(w, metrics.horizontalAdvance(t));
    return w;
}

// A box and a label in the window's own font, which stays legible: where a reading does not
// fit the design's 500 x 270 twips in it, the box is made wider rather than the text smaller.
GridFonts gridFonts(const MainForm &f, int sensors)
{
    const QFontMetrics box(f.valueViews[0]->boxFont());
    const QFontMetrics label(f.valueViews[0]->labelFont());
    GridFonts fonts;
    fonts.box = QSize(std::max(tw(kBoxWidth), widest(box, widestReadings(box)) + 2 * kBoxTextMargin),
                      std::max(tw(kBoxHeight), box.height()));
    QStringList labels{QStringLiteral("1#")};
    for (int k = 1; k < std::max(sensors, 1); ++k)
        labels << QString::number(k + 1);
    fonts.labelText = widest(label, labels);
    fonts.captionHeight = QFontMetrics(f.FrameShow[0]->font()).height();
    fonts.scrollBar = f.Frame3->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, f.Frame3);
    return fonts;
}

} // namespace

QWidget *buildAcquisitionPage(MainForm &f)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pageQuery"));

    f.Frame10 = makeFrame(page, "Frame10", QCoreApplication::translate("kx::AcquisitionPage", "MODBUS设置"),
                          twRect(100, 60, 10400, 1080));
    struct BoxSpec {
        QLineEdit **box;
        const char *name;
        const char *label;
        const char *text;
    };
    const BoxSpec boxes[] = {
        {&f.txtStationID, "txtStationID", QT_TRANSLATE_NOOP("kx::AcquisitionPage", "设备地址"), "2"},
        {&f.txtFunID, "txtFunID", QT_TRANSLATE_NOOP("kx::AcquisitionPage", "功 能 码"), "3"},
        {&f.txtStartID, "txtStartID", QT_TRANSLATE_NOOP("kx::AcquisitionPage", "超始地址"), "1"},
        {&f.txtChannel, "txtChannel", QT_TRANSLATE_NOOP("kx::AcquisitionPage", "通道号"), "1"},
        {&f.txtDataLength, "txtDataLength", QT_TRANSLATE_NOOP("kx::AcquisitionPage", "数据长度"), "2"},
    };
    for (int i = 0; i < 5; ++i) {
        const double x = 150 + i * 2050;
        const QString label = QCoreApplication::translate("kx::AcquisitionPage", boxes[i].label);
        makeLabel(f.Frame10, label, twRect(x, 460, 1000, 300));
        *boxes[i].box = makeBox(f.Frame10, boxes[i].name, QString::fromUtf8(boxes[i].text),
                                twRect(x + 1000, 400, 850, 360), label, true);
    }

    const QString interval = QCoreApplication::translate("kx::AcquisitionPage", "定时时长(ms)");
    const QString once = QCoreApplication::translate("kx::AcquisitionPage", "单次");
    const QString stop = QCoreApplication::translate("kx::AcquisitionPage", "停止");
    f.Frame5 = makeFrame(page, "Frame5", QCoreApplication::translate("kx::AcquisitionPage", "单通道操作"),
                         twRect(10650, 60, 6900, 1080));
    makeLabel(f.Frame5, interval, twRect(150, 460, 1500, 300));
    f.txtTimerSet[0] = makeBox(f.Frame5, "txtTimerSet_0", QStringLiteral("1000"),
                               twRect(1650, 400, 1000, 360), interval, true);
    f.cmdDoonce = makeButton(f.Frame5, "cmdDoonce", once, twRect(2850, 370, 1250, 420));
    f.cmdOneM = makeButton(f.Frame5, "cmdOneM", QCoreApplication::translate("kx::AcquisitionPage", "循环"),
                           twRect(4200, 370, 1250, 420));
    f.cmdStopOnce = makeButton(f.Frame5, "cmdStopOnce", stop, twRect(5550, 370, 1250, 420));

    f.Frame18 = makeFrame(page, "Frame18", QCoreApplication::translate("kx::AcquisitionPage", "多通道操作"),
                          twRect(17700, 60, 6900, 1080));
    makeLabel(f.Frame18, interval, twRect(150, 460, 1500, 300));
    f.txtTimerSet[1] = makeBox(f.Frame18, "txtTimerSet_1", QStringLiteral("3000"),
                               twRect(1650, 400, 1000, 360), interval, true);
    f.cmdOnceDo1 = makeButton(f.Frame18, "cmdOnceDo1", once, twRect(2850, 370, 1250, 420));
    f.CmdReadDataCircle =
        makeButton(f.Frame18, "CmdReadDataCircle",
                   QCoreApplication::translate("kx::AcquisitionPage", "循 坏"), twRect(4200, 370, 1250, 420));
    f.cmdStopCircle = makeButton(f.Frame18, "cmdStopCircle", stop, twRect(5550, 370, 1250, 420));

    // Frame3 scrolls where the grid needs more room than the screen gives it; where it does not,
    // its content is exactly the frame, border and all.
    auto *area = new QScrollArea(page);
    area->setObjectName(QStringLiteral("Frame3"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->move(tw(50), tw(1200));
    auto *grid = new GridFrame;
    grid->setObjectName(QStringLiteral("Frame3Content"));
    grid->setFrameShape(QFrame::StyledPanel);
    area->setWidget(grid);
    f.Frame3 = area;
    // Until the first read every box shows its initial "0": the frame says it has read nothing.
    area->setAccessibleDescription(notReadYet());

    // The ten value groups with element 0 of their box and label arrays; the grid builder
    // places them and adds the other elements at start-up.
    f.grid = new ValueGrid(page);
    // Box texts and labels in the window's font: legible, and the same size as every other text.
    auto boxTexts = std::make_shared<StaticTextCache>(page->font());
    auto labelTexts = std::make_shared<StaticTextCache>(page->font());
    auto designCells = std::make_shared<ValueGridCells>();
    designCells->boxes = {twRect(320, 360, kBoxWidth, kBoxHeight)};
    designCells->labels = {QPoint(tw(40), tw(360))};
    for (int i = 0; i < kGroupCount; ++i) {
        const int g = i + 1;
        const QString caption = QCoreApplication::translate("kx::AcquisitionPage", "温度组%1").arg(g);
        auto *frame = new ValueGroupFrame(caption, grid);
        frame->setObjectName(QStringLiteral("FrameShow_%1").arg(i));
        frame->setGeometry(twRect(100 + i * 1450, kFrameTop, kDesignFrameWidth, kDesignFrameHeight));
        f.FrameShow[size_t(i)] = frame;
        // Boxes and labels are painted by one view that covers the frame; the caption stays
        // the frame's own. The boxes are white cells without a border: a border would not
        // leave room for "-255.35".
        auto *view = new ValueGroupView(*f.grid, g, frame);
        view->setObjectName(QStringLiteral("FrameShow_%1_values").arg(i));
        view->setAccessibleName(caption);
        view->setGeometry(frame->rect());
        view->setTextCaches(boxTexts, labelTexts);
        view->setCells(designCells, QSize(tw(firstLabelWidth(g)), tw(kLabelSize)));
        f.valueViews[size_t(i)] = view;
    }
    QObject::connect(f.grid, &ValueGrid::cellsChanged, grid, [grid, area] {
        if (grid->endHint())
            area->setAccessibleDescription(QString());
    });
    return page;
}

void layOutValueGrid(MainForm &f, int channels, int sensors)
{
    const int s = std::max(sensors, 0);
    const GridFonts fonts = gridFonts(f, s);
    const GridPixels g = placeGrid(f.Frame3->size(), pixelsPerTwip(), channels, s, fonts);

    for (QGroupBox *frame : f.FrameShow)
        frame->hide();
    QGroupBox *frame0 = f.FrameShow[0];
    frame0->resize(g.frames.empty() ? g.frame0Size.width() : frame0->width(), g.frame0Size.height());
    for (size_t i = 0; i < g.frames.size(); ++i) {
        f.FrameShow[i]->setGeometry(g.frames[i]);
        f.FrameShow[i]->show();
    }
    if (auto *area = qobject_cast<QScrollArea *>(f.Frame3))
        area->widget()->setMinimumSize(g.content);

    // Every group, shown or not, gets its boxes and labels; all stand where group 1's do.
    f.grid->setPositions(std::max(s, 1));
    f.grid->setShownGroups(int(g.frames.size()));
    auto cells = std::make_shared<ValueGridCells>();
    cells->boxes = g.boxes;
    cells->labels = g.labels;
    QRect cellArea;
    for (const QRect &box : cells->boxes)
        cellArea |= box;
    const size_t shown = g.frames.size();
    for (size_t i = 0; i < size_t(kGroupCount); ++i) {
        ValueGroupView *view = f.valueViews[i];
        const int labelWidth = g.labelWidth > 0 ? g.labelWidth : tw(firstLabelWidth(int(i) + 1));
        view->setGeometry(f.FrameShow[i]->rect());
        view->setCells(cells, QSize(labelWidth, g.labelHeight));
        if (auto *frame = qobject_cast<ValueGroupFrame *>(f.FrameShow[i]))
            frame->setKeptArea(cellArea);
        // The arrow keys go on into the shown groups beside.
        view->setNeighbours(i > 0 && i < shown ? f.valueViews[i - 1] : nullptr,
                            i + 1 < shown ? f.valueViews[i + 1] : nullptr);
    }
}

} // namespace kx
