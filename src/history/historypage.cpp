/*
 * Builds the history page and the two custom views on it, a trend chart and a temperature map.
 * TrendView turns mouse, wheel and key input into new axis ranges. Each range change comes back
 * through followRanges, which redoes the ticks and drops the readout, and viewChanged tells
 * listeners that the user moved the view. TemperatureMapView keeps no readings of its own: it asks
 * its model for them by role while painting, and repaints when the model signals a change.
 * buildHistoryPage creates the controls, stores their pointers in HistoryForm and leaves
 * connecting them to actions to the caller.
 */
#include "history/historypage.h"

#include "history/mapmodel.h"
#include "history/trendscale.h"

#include <QChart>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeAxis>
#include <QDateTimeEdit>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QToolTip>
#include <QVBoxLayout>
#include <QXYSeries>
#include <QResizeEvent>
#include <QValueAxis>
#include <cmath>

namespace kx {

// The chart belongs to the view, the axes to the chart once they are added, and both labels are
// children of the view, so nothing here needs deleting by hand.
TrendView::TrendView(QWidget *parent)
    : QChartView(new QChart, parent)
    , m_time(new QDateTimeAxis)
    , m_value(new QValueAxis)
    , m_hint(new QLabel(tr("选择模块、通道和位置，然后点击“查询”"), this))
    , m_readout(new QLabel(this))
{
    QChart *c = chart();
    c->legend()->setAlignment(Qt::AlignBottom);
    c->setMargins(QMargins(4, 4, 4, 4));
    m_time->setFormat(QStringLiteral("MM-dd HH:mm"));
    m_time->setTitleText(tr("时间"));
    // A small count to begin with; placeOverlays raises it once the width of the plot is known.
    m_time->setTickCount(2);
    m_value->setTitleText(tr("温度（℃）"));
    m_value->setLabelFormat(QStringLiteral("%.1f"));
    c->addAxis(m_time, Qt::AlignBottom);
    c->addAxis(m_value, Qt::AlignLeft);
    setRubberBand(QChartView::RectangleRubberBand);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events come only while a button is held, and the readout under a free
    // pointer would never appear.
    setMouseTracking(true);
    m_hint->setObjectName(QStringLiteral("lblHisTrendHint"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_readout->setObjectName(QStringLiteral("lblHisReadout"));
    m_readout->setAccessibleName(tr("读数"));
    m_readout->setStyleSheet(QStringLiteral("QLabel { background: rgba(255, 255, 225, 230); color: black; "
                                            "border: 1px solid #808080; padding: 2px 4px; }"));
    m_readout->hide();
    setAccessibleDescription(m_hint->text());
    // Zooming, scrolling and ranges set from outside all end in these two signals, so the ticks
    // are kept right in one place.
    connect(m_value, &QValueAxis::rangeChanged, this, &TrendView::followRanges);
    connect(m_time, &QDateTimeAxis::rangeChanged, this, &TrendView::followRanges);
    connect(c, &QChart::plotAreaChanged, this, &TrendView::placeOverlays);
    // Sets up the ticks for the initial ranges, before any signal has come. It uses m_readout, so
    // it must run after the labels exist.
    followRanges();
}

void TrendView::followRanges()
{
    // Temperature ticks at round steps from 0, with as many decimals as the step needs.
    const double step = roundTickStep(m_value->max() - m_value->min(), 8);
    m_value->setTickType(QValueAxis::TicksDynamic);
    m_value->setTickAnchor(0.0);
    m_value->setTickInterval(step);
    // The power of ten gives the decimals: step 0.5 has -log10 of 0.30, rounded up to 1; step 0.05
    // has 1.30, giving 2. The 1e-9 keeps a step of 0.1 at 1 decimal when the logarithm comes out a
    // hair above 1. More than 3 are not shown.
    const int decimals = step >= 1 ? 0 : std::min(3, int(std::ceil(-std::log10(step) - 1e-9)));
    m_value->setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
    const qint64 span = m_time->min().msecsTo(m_time->max());
    // The label format depends on the span in milliseconds, so it is chosen again after every
    // zoom.
    m_time->setFormat(timeAxisFormat(span));
    if (m_readout->isVisible())
        m_readout->hide();
    // The readout and its circle belong to the pointer's place in the old ranges; after a change
    // another point may lie under the pointer.
    m_marked.reset();
}

// Shows or hides the hint over the plot. The accessible description follows it, so a screen reader
// doesn't hear the instruction once the hint is gone.
void TrendView::setEmptyHintShown(bool shown)
{
    m_hint->setVisible(shown);
    setAccessibleDescription(shown ? m_hint->text() : QString());
    if (shown) {
        m_readout->hide();
        m_marked.reset();
    }
    placeOverlays();
}

bool TrendView::emptyHintShown() const
{
    // Asks for the explicit hidden flag rather than isVisible(), which would also be false while
    // the page itself is not on screen.
    return !m_hint->isHidden();
}

// Puts the hint and the readout over the plot and fits the number of time ticks to its width. Runs
// on each resize and whenever the chart moves its plot area.
void TrendView::placeOverlays()
{
    // The plot area is in chart coordinates; it goes through the scene to reach those of the view.
    const QRect area = mapFromScene(chart()->mapToScene(chart()->plotArea())).boundingRect();
    // Before the first layout, or in a very narrow view, the plot is no use as a frame for the
    // text, so the hint takes the whole widget.
    const QRect hint = area.isValid() && area.width() > 100 ? area : rect();
    m_hint->setGeometry(hint.adjusted(8, 8, -8, -8));
    m_readout->move(std::max(area.left() + 6, 0), std::max(area.top() + 6, 0));
    // Time labels where they have room: more ticks than the width takes leave the axis unlabelled.
    const int ticks = std::clamp(int(chart()->plotArea().width() / 120) + 1, 2, 9);
    // A new tick count can make the chart lay itself out again and report a changed plot area,
    // which leads back here; setting it only when it differs ends that circle. One tick per 120
    // pixels plus one: 600 pixels give 6, and 1400 would give 12 but are held to 9.
    if (m_time->tickCount() != ticks)
        m_time->setTickCount(ticks);
}

void TrendView::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    placeOverlays();
}

// Finds the point closest to a viewport position by pixel distance, looking through every visible
// XY series. The result has a null series when the pointer is off the plot, an axis has no span,
// or no point is near enough.
TrendView::Nearest TrendView::nearestPoint(QPointF at) const
{
    Nearest best;
    const QRectF area = chart()->plotArea();
    const QPointF p = chart()->mapFromScene(mapToScene(at.toPoint()));
    // A point on the plot's edge is still found from just outside it.
    if (!area.adjusted(-6, -6, 6, 6).contains(p))
        return best;
    const double tMin = double(m_time->min().toMSecsSinceEpoch());
    const double tSpan = double(m_time->max().toMSecsSinceEpoch()) - tMin;
    const double vSpan = m_value->max() - m_value->min();
    if (tSpan <= 0 || vSpan <= 0)
        return best;
    // Pixels per millisecond and pixels per degree, so that distances in time and temperature can
    // be compared. One hour across 1200 pixels gives 1/3000 pixel per millisecond: a reading 60 s
    // away is 20 pixels away.
    const double sx = area.width() / tSpan, sy = area.height() / vSpan;
    // Measured from the bottom left corner, because values grow upwards and pixel rows downwards.
    const double px = p.x() - area.left(), py = area.bottom() - p.y();
    // The search radius, 40 pixels, is kept squared so that no root is needed. The comparison is
    // strict: of two equally near points the one met first wins.
    double bestD = 40.0 * 40.0;
    for (QAbstractSeries *a : chart()->series()) {
        const auto *xy = qobject_cast<const QXYSeries *>(a);
        if (!xy || !xy->isVisible())
            continue;
        for (const QPointF &pt : xy->points()) {
            const double dx = (pt.x() - tMin) * sx - px;
            const double dy = (pt.y() - m_value->min()) * sy - py;
            const double d = dx * dx + dy * dy;
            if (d < bestD) {
                bestD = d;
                best = {xy, pt};
            }
        }
    }
    return best;
}

// The text for a position: series name, local time and value with two decimals; empty when
// nearestPoint finds nothing.
QString TrendView::readoutAt(QPointF at) const
{
    const Nearest n = nearestPoint(at);
    if (!n.series)
        return {};
    return QStringLiteral("%1  %2  %3 ℃")
        .arg(n.series->name(),
             QDateTime::fromMSecsSinceEpoch(qint64(n.point.x())).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
             QString::number(n.point.y(), 'f', 2));
}

QString TrendView::readoutText() const
{
    // Also empty while the view is not on screen, as isVisible() takes the parents into account.
    return m_readout->isVisible() ? m_readout->text() : QString();
}

// Updates label and marker together, so that the circle drawn by drawForeground is on the point
// the text describes.
void TrendView::showReadout(QPointF at)
{
    const Nearest n = nearestPoint(at);
    const QString text = readoutAt(at);
    if (text.isEmpty()) {
        m_readout->hide();
        m_marked.reset();
    } else {
        m_readout->setText(text);
        // The label is in no layout, so it has to be sized to each new text itself.
        m_readout->adjustSize();
        placeOverlays();
        m_readout->show();
        m_marked = n.point;
    }
    // The circle is painted, not a widget, so moving or removing it needs a repaint of the
    // viewport.
    viewport()->update();
}

void TrendView::leaveEvent(QEvent *event)
{
    m_readout->hide();
    m_marked.reset();
    viewport()->update();
    QChartView::leaveEvent(event);
}

// Draws the circle around the marked point on top of the chart. The mark is kept in axis values
// and turned into a scene position at each paint.
void TrendView::drawForeground(QPainter *painter, const QRectF &rect)
{
    QChartView::drawForeground(painter, rect);
    if (!m_marked || chart()->series().isEmpty())
        return;
    // Any series can do the conversion as long as all of them share the same pair of axes; the
    // first one is taken.
    const QPointF at = chart()->mapToScene(chart()->mapToPosition(*m_marked, chart()->series().first()));
    painter->save();
    painter->setPen(QPen(Qt::black, 1.5));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(at, 5, 5);
    painter->restore();
}

// Zooms by handing the chart a rectangle that is to fill the plot. A factor below 1 zooms in;
// above 1 the rectangle is larger than the plot, which zooms out. An axis not named in which keeps
// its full extent and so its range.
void TrendView::zoomAround(QPointF at, double factor, Qt::Orientations which)
{
    const QRectF area = chart()->plotArea();
    const QPointF p = chart()->mapFromScene(mapToScene(at.toPoint()));
    QRectF r = area;
    if (which & Qt::Horizontal) {
        // Keeps the value under the pointer in place. With the plot from 50 to 1050, the pointer
        // at 300 and factor 0.8, the rectangle runs from 100 to 900, and the pointer is a quarter
        // of the way along before and after. The left edge goes first, since setLeft alone would
        // also change the width.
        r.setLeft(p.x() - (p.x() - area.left()) * factor);
        r.setWidth(area.width() * factor);
    }
    if (which & Qt::Vertical) {
        r.setTop(p.y() - (p.y() - area.top()) * factor);
        r.setHeight(area.height() * factor);
    }
    chart()->zoomIn(r);
    emit viewChanged();
}

// Positive dx moves the view to later times and positive dy to higher temperatures.
void TrendView::pan(double dx, double dy)
{
    chart()->scroll(dx, dy);
    emit viewChanged();
}

void TrendView::wheelEvent(QWheelEvent *event)
{
    const int steps = event->angleDelta().y();
    // Purely sideways scrolling has no vertical delta; it is left to the parent.
    if (steps == 0) {
        event->ignore();
        return;
    }
    // One notch is 120 units: up gives 0.8, down 1.25, and so one undoes the other. Finer devices
    // send smaller deltas and get a proportionate part, 30 units about 0.95.
    const double factor = std::pow(0.8, steps / 120.0);
    zoomAround(event->position(), factor,
               event->modifiers() & Qt::ControlModifier ? Qt::Vertical : Qt::Horizontal);
    event->accept();
}

void TrendView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton ||
        (event->button() == Qt::LeftButton && event->modifiers() & Qt::ShiftModifier)) {
        // The press is not passed to the base class, so no rubber band starts while the view is
        // dragged.
        m_panning = true;
        m_panFrom = event->position();
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

void TrendView::mouseMoveEvent(QMouseEvent *event)
{
    // With a button held the user is dragging, either a rubber band or the view, and the readout
    // stays as it is.
    if (event->buttons() == Qt::NoButton)
        showReadout(event->position());
    if (m_panning) {
        const QPointF d = event->position() - m_panFrom;
        // Taking the new position as the start makes each move scroll by the latest step instead
        // of the whole way since the press.
        m_panFrom = event->position();
        // The view moves against the pointer so that the curve follows it: dragging right shows
        // earlier times. This scrolls the chart directly, not through pan(), so viewChanged comes
        // once on release and not for every move.
        chart()->scroll(-d.x(), d.y());
        event->accept();
        return;
    }
    QChartView::mouseMoveEvent(event);
}

void TrendView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_panning) {
        m_panning = false;
        emit viewChanged();
        event->accept();
        return;
    }
    // The base class zooms in when a left-button rubber band is let go and out on the right
    // button. The signal therefore has to follow its call; it also comes after a plain click that
    // changed nothing.
    const bool zooms = event->button() == Qt::LeftButton || event->button() == Qt::RightButton;
    QChartView::mouseReleaseEvent(event);
    if (zooms)
        emit viewChanged();
}

void TrendView::keyPressEvent(QKeyEvent *event)
{
    const QRectF area = chart()->plotArea();
    // An arrow key moves the view by a tenth of the plot.
    const double step = area.width() / 10;
    switch (event->key()) {
    case Qt::Key_Left:
        pan(-step, 0);
        break;
    case Qt::Key_Right:
        pan(step, 0);
        break;
    case Qt::Key_Up:
        pan(0, area.height() / 10);
        break;
    case Qt::Key_Down:
        pan(0, -area.height() / 10);
        break;
    case Qt::Key_Plus:
    // On many keyboards plus is the shifted equals key, so both zoom in.
    case Qt::Key_Equal:
        // zoomAround expects a viewport position, so the plot's centre is converted from chart
        // coordinates first. Factors 0.8 and 1.25 cancel each other.
        zoomAround(mapFromScene(chart()->mapToScene(area.center())), 0.8, Qt::Horizontal);
        break;
    case Qt::Key_Minus:
        zoomAround(mapFromScene(chart()->mapToScene(area.center())), 1.25, Qt::Horizontal);
        break;
    default:
        QChartView::keyPressEvent(event);
        return;
    }
    event->accept();
}

namespace {

constexpr int kHeaderHeight = 16;
constexpr int kRowLabelWidth = 34;
constexpr int kScaleWidth = 70;

} // namespace

// The model is used but not owned, and has to live as long as the view paints.
TemperatureMapView::TemperatureMapView(TemperatureMapModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setMouseTracking(true);
    // The empty qOverload picks the update() without arguments, which repaints the whole widget;
    // the arguments of the signals are dropped.
    connect(model, &QAbstractItemModel::modelReset, this, qOverload<>(&QWidget::update));
    connect(model, &QAbstractItemModel::dataChanged, this, qOverload<>(&QWidget::update));
}

QRect TemperatureMapView::cellArea() const
{
    return rect().adjusted(kRowLabelWidth, kHeaderHeight, -kScaleWidth, -2);
}

QRect TemperatureMapView::scaleArea() const
{
    const QRect r = rect();
    // At least 120 pixels less than the widget, which leaves room for the two legend entries
    // below. A widget 300 high gets a scale from 16 to 195, with the legend boxes starting at 205
    // and 225.
    return QRect(r.right() - kScaleWidth + 12, r.top() + kHeaderHeight, 18, std::max(r.height() - 120, 40));
}

QRect TemperatureMapView::cellRect(int row, int column) const
{
    const QRect a = cellArea();
    const int rows = m_model->rowCount();
    const int columns = m_model->columnCount();
    if (rows <= 0 || columns <= 0)
        return {};
    const double w = double(a.width()) / columns;
    const double h = double(a.height()) / rows;
    // Both edges are rounded down from the same formula, so a cell ends where the next begins: 100
    // pixels in 3 columns give edges 0, 33, 66 and 100, without gaps.
    const int x0 = a.left() + int(std::floor(column * w));
    const int x1 = a.left() + int(std::floor((column + 1) * w));
    const int y0 = a.top() + int(std::floor(row * h));
    const int y1 = a.top() + int(std::floor((row + 1) * h));
    // With more cells than pixels the difference can be 0; one pixel keeps the cell visible.
    return QRect(x0, y0, std::max(x1 - x0, 1), std::max(y1 - y0, 1));
}

// The model index under a point; invalid over the labels, the scale and an empty map.
QModelIndex TemperatureMapView::indexAt(QPoint p) const
{
    const QRect a = cellArea();
    const int rows = m_model->rowCount();
    const int columns = m_model->columnCount();
    if (rows <= 0 || columns <= 0 || !a.contains(p))
        return {};
    // Multiplied before dividing, as all of it is integer arithmetic: 50 pixels into 100 with 4
    // columns is 200 / 100, column 2.
    const int column = std::min(int((p.x() - a.left()) * columns / std::max(a.width(), 1)), columns - 1);
    const int row = std::min(int((p.y() - a.top()) * rows / std::max(a.height(), 1)), rows - 1);
    return m_model->index(row, column);
}

bool TemperatureMapView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex i = indexAt(help->pos());
        // Passing the cell's rectangle makes the tooltip go away when the pointer leaves that
        // cell, so the next one can show its own text.
        if (i.isValid())
            QToolTip::showText(help->globalPos(), i.data(Qt::ToolTipRole).toString(), this,
                               cellRect(i.row(), i.column()));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// Paints in layers: per cell the background, hatching, suspect corner and text, then the row
// labels, the scale and the legend. Later layers cover earlier ones.
void TemperatureMapView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const int rows = m_model->rowCount();
    const int columns = m_model->columnCount();
    if (rows <= 0 || columns <= 0) {
        p.drawText(rect(), Qt::AlignCenter, tr("无读数"));
        return;
    }
    QFont small = font();
    small.setPixelSize(11);
    p.setFont(small);
    const QRect a = cellArea();
    const QFontMetrics fm(small);
    const QRect probe = cellRect(0, 0);
    // Decided once for the whole map from the first cell, measured against a wide sample text, so
    // that either all cells carry numbers or none does.
    const bool withText =
        probe.height() >= fm.height() && probe.width() >= fm.horizontalAdvance(QStringLiteral("-00.00"));
    for (int c = 0; c < columns; ++c) {
        const QRect top = cellRect(0, c);
        // Set again for each column, because the cells of the previous one changed the pen.
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRect(top.left(), 0, top.width(), kHeaderHeight), Qt::AlignCenter, QString::number(c + 1));
        for (int r = 0; r < rows; ++r) {
            const QRect cell = cellRect(r, c);
            const QModelIndex i = m_model->index(r, c);
            const QColor bg = i.data(Qt::BackgroundRole).value<QColor>();
            p.fillRect(cell, bg);
            const QVariant state = i.data(TemperatureMapModel::StateRole);
            if (state.isValid() && state.toInt() == int(Reading::State::NotConnected))
                p.fillRect(cell, QBrush(QColor(150, 150, 150), Qt::BDiagPattern));
            if (i.data(TemperatureMapModel::SuspectRole).toInt() != 0) {
                // The corner mark is 8 pixels at most and shrinks with the cell.
                const int s = std::min({cell.width(), cell.height(), 8});
                const QPoint tr = cell.topRight();
                const QPoint corner[] = {tr, tr - QPoint(s, 0), tr + QPoint(0, s)};
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::black);
                p.drawPolygon(corner, 3);
            }
            if (withText) {
                p.setPen(readableTextOn(bg));
                p.drawText(cell, Qt::AlignCenter, i.data(Qt::DisplayRole).toString());
            }
        }
    }
    // Position labels where they fit, at round numbers when not every one does.
    const double rowHeight = double(a.height()) / rows;
    // Takes the first step whose rows together are as high as the text. Rows of 6 pixels and text
    // of 14 fail at 1 and 2 (6 and 12) and pass at 5 (30), giving labels 1#, 5#, 10# and so on. If
    // none fits, 50 remains.
    int every = 1;
    for (int step : {1, 2, 5, 10, 20, 50}) {
        every = step;
        if (rowHeight * step >= fm.height())
            break;
    }
    // The cells may have left the pen off or in a text colour chosen for their background.
    p.setPen(palette().color(QPalette::WindowText));
    for (int r = 0; r < rows; ++r) {
        if ((r + 1) % every != 0 && r != 0)
            continue;
        const QRect cell = cellRect(r, 0);
        p.drawText(QRect(0, cell.center().y() - fm.height() / 2, kRowLabelWidth - 4, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1#").arg(r + 1));
    }
    // The colour scale: the highest temperature at the top.
    const QRect s = scaleArea();
    QLinearGradient g(s.topLeft(), s.bottomLeft());
    // Nine stops sampled from the same colour function on a range of 0 to 1, with Qt blending
    // between them. Offset 0 is the top and gets the colour of 1.0.
    for (int k = 0; k <= 8; ++k)
        g.setColorAt(k / 8.0, temperatureColour(1.0 - k / 8.0, 0.0, 1.0));
    p.fillRect(s, g);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawRect(s.adjusted(0, 0, -1, -1));
    const int labelX = s.right() + 3;
    const int labelW = width() - labelX;
    // Without temperatures there is no range to write beside the scale. Otherwise five values run
    // downwards: 20 to 40 gives 40, 35, 30, 25 and 20.
    if (m_model->hasTemperatures()) {
        for (int k = 0; k <= 4; ++k) {
            const double v = m_model->high() - (m_model->high() - m_model->low()) * k / 4.0;
            const int y = s.top() + s.height() * k / 4;
            p.drawText(QRect(labelX, y - fm.height() / 2, labelW, fm.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, QString::number(v, 'f', 1));
        }
    }
    const struct {
        QColor colour;
        Qt::BrushStyle pattern;
        QString text;
    } states[] = {{kMapNotConnected, Qt::BDiagPattern, tr("未接", "map legend, about 35 pixels wide")},
                  {kMapNotRecognised, Qt::NoBrush, tr("未识", "map legend, about 35 pixels wide")}};
    int y = s.bottom() + 10;
    for (const auto &st : states) {
        const QRect sw(s.left(), y, s.width(), 14);
        p.fillRect(sw, st.colour);
        if (st.pattern != Qt::NoBrush)
            p.fillRect(sw, QBrush(QColor(150, 150, 150), st.pattern));
        p.drawRect(sw.adjusted(0, 0, -1, -1));
        p.drawText(QRect(labelX, y, labelW, 14), Qt::AlignLeft | Qt::AlignVCenter, st.text);
        y += 20;
    }
}

namespace {

// Makes a label tied to its control. It has no parent until a layout takes it over.
QLabel *labelFor(const QString &text, QWidget *buddy)
{
    auto *l = new QLabel(text);
    l->setBuddy(buddy);
    return l;
}

QPushButton *button(const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(caption);
    return b;
}

} // namespace

// Returns the page without a parent: the caller has to place or delete it. The layouts make every
// control a descendant of the page, so the pointers in f are valid just as long as the page lives.
QWidget *buildHistoryPage(HistoryForm &f)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pageHistory"));
    f.page = page;

    f.cboHisModule = new QComboBox;
    f.cboHisModule->setObjectName(QStringLiteral("cboHisModule"));
    f.cboHisModule->setAccessibleName(QCoreApplication::translate("kx::HistoryPage", "模块"));
    f.cboHisModule->setMinimumContentsLength(22);
    f.cboHisRange = new QComboBox;
    f.cboHisRange->setObjectName(QStringLiteral("cboHisRange"));
    f.cboHisRange->setAccessibleName(QCoreApplication::translate("kx::HistoryPage", "时间范围"));
    // The first entry put into an empty combo box becomes current, so the page starts with the
    // last hour.
    f.cboHisRange->addItems({QCoreApplication::translate("kx::HistoryPage", "最近1小时"), QCoreApplication::translate("kx::HistoryPage", "最近1天"),
                             QCoreApplication::translate("kx::HistoryPage", "最近1周"), QCoreApplication::translate("kx::HistoryPage", "自定义")});
    f.dtpHisFrom = new QDateTimeEdit;
    f.dtpHisFrom->setObjectName(QStringLiteral("dtpHisFrom"));
    f.dtpHisFrom->setAccessibleName(QCoreApplication::translate("kx::HistoryPage", "从"));
    f.dtpHisTo = new QDateTimeEdit;
    f.dtpHisTo->setObjectName(QStringLiteral("dtpHisTo"));
    f.dtpHisTo->setAccessibleName(QCoreApplication::translate("kx::HistoryPage", "到"));
    for (QDateTimeEdit *e : {f.dtpHisFrom, f.dtpHisTo}) {
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        e->setCalendarPopup(true);
        // Off at first, matching that starting range, which needs no dates of its own.
        e->setEnabled(false);
    }
    f.cmdHisQuery = button("cmdHisQuery", QCoreApplication::translate("kx::HistoryPage", "查询"));
    f.cmdHisReset = button("cmdHisReset", QCoreApplication::translate("kx::HistoryPage", "复位"));
    f.cmdHisExport = button("cmdHisExport", QCoreApplication::translate("kx::HistoryPage", "导出CSV"));
    f.chkHisWide = new QCheckBox(QCoreApplication::translate("kx::HistoryPage", "每次读取一行"));
    f.chkHisWide->setObjectName(QStringLiteral("chkHisWide"));
    f.chkHisWide->setAccessibleName(QCoreApplication::translate("kx::HistoryPage", "每次读取一行"));
    f.chkHisWide->setToolTip(QCoreApplication::translate("kx::HistoryPage", "导出时每次读取一行，每个位置一列"));
    f.lblHisState = new QLabel;
    f.lblHisState->setObjectName(QStringLiteral("lblHisState"));
    f.lblHisState->setAccessibleName(QCoreApplication::translate("kx::HistoryPage", "历史数据状态"));

    auto *bar = new QHBoxLayout;
    bar->addWidget(labelFor(QCoreApplication::translate("kx::HistoryPage", "模块"), f.cboHisModule));
    bar->addWidget(f.cboHisModule);
    bar->addSpacing(12);
    bar->addWidget(labelFor(QCoreApplication::translate("kx::HistoryPage", "时间范围"), f.cboHisRange));
    bar->addWidget(f.cboHisRange);
    bar->addWidget(labelFor(QCoreApplication::translate("kx::HistoryPage", "从"), f.dtpHisFrom));
    bar->addWidget(f.dtpHisFrom);
    bar->addWidget(labelFor(QCoreApplication::translate("kx::HistoryPage", "到"), f.dtpHisTo));
    bar->addWidget(f.dtpHisTo);
    bar->addSpacing(12);
    bar->addWidget(f.cmdHisQuery);
    bar->addWidget(f.cmdHisReset);
    bar->addWidget(f.cmdHisExport);
    bar->addWidget(f.chkHisWide);
    bar->addSpacing(12);
    bar->addWidget(f.lblHisState, 1);

    f.lstHisChannel = new QListWidget;
    f.lstHisChannel->setObjectName(QStringLiteral("lstHisChannel"));
    f.lstHisChannel->setAccessibleName(QCoreApplication::translate("kx::HistoryPage", "通道"));
    f.lstHisPosition = new QListWidget;
    f.lstHisPosition->setObjectName(QStringLiteral("lstHisPosition"));
    f.lstHisPosition->setAccessibleName(QCoreApplication::translate("kx::HistoryPage", "位置"));
    for (QListWidget *l : {f.lstHisChannel, f.lstHisPosition}) {
        // Several channels and positions can be chosen together with Ctrl or Shift.
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->setFixedWidth(110);
    }
    // Limits the channels so that the position list, which has the stretch, gets the remaining
    // height.
    f.lstHisChannel->setMaximumHeight(200);
    auto *choice = new QVBoxLayout;
    choice->addWidget(labelFor(QCoreApplication::translate("kx::HistoryPage", "通道"), f.lstHisChannel));
    choice->addWidget(f.lstHisChannel);
    choice->addWidget(labelFor(QCoreApplication::translate("kx::HistoryPage", "位置"), f.lstHisPosition));
    choice->addWidget(f.lstHisPosition, 1);

    f.chtHisTrend = new TrendView;
    f.chtHisTrend->setObjectName(QStringLiteral("chtHisTrend"));
    f.chtHisTrend->setAccessibleName(QCoreApplication::translate("kx::HistoryPage", "趋势图"));
    // Owned by the page rather than by the view that shows it.
    f.mapModel = new TemperatureMapModel(page);
    f.picHisMap = new TemperatureMapView(f.mapModel);
    f.picHisMap->setObjectName(QStringLiteral("picHisMap"));
    f.picHisMap->setAccessibleName(QCoreApplication::translate("kx::HistoryPage", "温度分布图"));

    auto *mapBox = new QWidget;
    auto *mapLayout = new QVBoxLayout(mapBox);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    mapLayout->addWidget(new QLabel(QCoreApplication::translate("kx::HistoryPage", "温度分布（各通道最新读数）")));
    mapLayout->addWidget(f.picHisMap, 1);

    auto *split = new QSplitter(Qt::Horizontal);
    split->setObjectName(QStringLiteral("splHistory"));
    split->addWidget(f.chtHisTrend);
    split->addWidget(mapBox);
    // The stretch factors share out later changes of width; setSizes below gives the starting
    // proportion. Of 420 pixels the map's labels and scale take 34 and 70, leaving 316 for cells.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    // The chart takes what the map (a column of cells per channel) leaves.
    split->setSizes({1400, 420});
    // Neither side can be dragged down to nothing, so chart and map both stay reachable.
    split->setChildrenCollapsible(false);

    auto *body = new QHBoxLayout;
    body->addLayout(choice);
    body->addWidget(split, 1);

    auto *all = new QVBoxLayout(page);
    all->addLayout(bar);
    all->addLayout(body, 1);
    return page;
}

} // namespace kx
