/*
 * Paints one value group as a single widget, handles its keys, mouse, menu and tool tips, and
 * presents its boxes to screen readers as separate cells. Texts and colours come from ValueGrid,
 * rectangles from setCells and laid-out texts from the caches; until cells and caches are set
 * nothing is painted. A change in the grid reaches onCellsChanged, which schedules repaints and,
 * while accessibility is active, sends events that name a box by its child index.
 * GroupViewAccessible resolves that index to a BoxAccessible. ValueGroupFrame keeps a picture of
 * its own drawing, so repaints inside the kept area skip the style.
 */
#include "acquisition/valuegroupview.h"

#include "acquisition/gridlayout.h"
#include "acquisition/valuegrid.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionGroupBox>
#include <QStylePainter>
#include <QToolTip>

#include <map>

namespace kx {

namespace {

const char *const kAwaitingReading = QT_TRANSLATE_NOOP("kx::ValueGroupView", "等待读数");
// More distinct readings than this and the cache starts afresh.
constexpr qsizetype kCachedTexts = 4096;

// One value box for screen readers, made only when one asks for it. Its reading is its text,
// read-only: what a screen reader reads of a cell, over the accessibility bus too.
class BoxAccessible : public QAccessibleInterface, public QAccessibleTextInterface {
public:
    BoxAccessible(ValueGroupView *view, int k)
        : m_view(view)
        , m_k(k)
    {
    }
    // A screen reader may hold this object after the view is gone; the QPointer is then null and
    // the answers below fall back to empty values.
    bool isValid() const override { return m_view && m_k < m_view->grid().positions(); }
    // A box has no QObject of its own, so events about it are sent on the view with the box as
    // child.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        const ValueBoxCell &box = m_view->grid().txtValue(m_view->group(), m_k);
        switch (t) {
        case QAccessible::Name:
            return m_view->accessibleBoxName(m_k);
        case QAccessible::Value:
            return box.text();
        case QAccessible::Description:
            // The hint covers the time of waiting. After that toolTip() gives the timeout text if
            // there is one, else the box's own tip.
            return box.awaitingReading() ? ValueGroupView::tr(kAwaitingReading) : box.toolTip();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!m_view)
            return {};
        const QRect r = m_view->boxRect(m_k);
        return QRect(m_view->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.readOnly = true;
        s.focusable = true;
        s.invisible = !m_view->isVisible();
        s.focused = m_view->hasFocus() && m_view->currentBox() == m_k;
        // Must follow the same condition as the busy event in onCellsChanged, or a reader would
        // hear of a change that the state does not show.
        s.busy = m_view->grid().txtValue(m_view->group(), m_k).awaitingReading();
        return s;
    }
    QColor foregroundColor() const override
    {
        return isValid() ? m_view->grid().txtValue(m_view->group(), m_k).colour() : QColor();
    }
    QColor backgroundColor() const override
    {
        return m_view ? m_view->palette().color(QPalette::Base) : QColor();
    }
    int index() const { return m_k; }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Qt finds the text interface through this call. The static_cast matters because the class
        // has two bases and the pointer to the second one differs from this.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return nullptr;
    }

    // QAccessibleTextInterface: the reading, no caret, no selection.
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        const QString t = reading();
        startOffset = std::clamp(startOffset, 0, int(t.size()));
        // A negative end means the end of the text, and an end before the start is raised to it.
        // For "23.5", offsets 1 and -1 give "3.5", while 3 and 1 give an empty string.
        endOffset = endOffset < 0 ? int(t.size()) : std::clamp(endOffset, startOffset, int(t.size()));
        return t.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(reading().size()); }
    QRect characterRect(int offset) const override
    {
        const QString t = reading();
        if (!m_view || offset < 0 || offset >= t.size())
            return {};
        const QFontMetrics metrics(m_view->boxFont());
        const QRect box = rect();
        // Has to match drawCellText, which starts the text at the same margin; the advance of the
        // characters before offset gives the left edge.
        const int x = box.left() + kBoxTextMargin + metrics.horizontalAdvance(t.left(offset));
        return QRect(x, box.top(), metrics.horizontalAdvance(t.at(offset)), box.height());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        // Tries the characters from the left; a point in the margin or right of the text belongs
        // to none and gives -1.
        for (int i = 0; i < characterCount(); ++i)
            if (characterRect(i).contains(point))
                return i;
        return -1;
    }
    void scrollToSubstring(int, int) override {}
    // Reports the whole reading as one run without attributes.
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    QString reading() const
    {
        return isValid() ? m_view->grid().txtValue(m_view->group(), m_k).text() : QString();
    }

    QPointer<ValueGroupView> m_view;
    const int m_k;
};

// The group view for screen readers: its boxes are its children, in position order.
class GroupViewAccessible : public QAccessibleWidget {
public:
    explicit GroupViewAccessible(ValueGroupView *view)
        : QAccessibleWidget(view, QAccessible::Grouping)
    {
    }
    ~GroupViewAccessible() override
    {
        // The boxes were registered without a QObject, so Qt does not delete them along with the
        // widget; this object has to do it by id.
        for (const auto &[k, id] : m_children)
            QAccessible::deleteAccessibleInterface(id);
    }
    ValueGroupView *view() const { return static_cast<ValueGroupView *>(widget()); }
    // Counts the grid's positions, not the view's laid-out boxes, so a box without a place in the
    // layout can still be read.
    int childCount() const override { return view()->grid().positions(); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Each box is made on first request and registered once. Later requests return the same
        // interface, so its id stays the same for as long as the group's interface lives.
        const auto it = m_children.find(index);
        if (it != m_children.end())
            return QAccessible::accessibleInterface(it->second);
        auto *box = new BoxAccessible(view(), index);
        m_children[index] = QAccessible::registerAccessibleInterface(box);
        return box;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // The role and parent checks come before the cast below, which is valid only for a
        // BoxAccessible made by this group.
        if (!child || child->role() != QAccessible::Cell || child->parent() != this)
            return -1;
        return static_cast<const BoxAccessible *>(child)->index();
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const int k = view()->boxAt(view()->mapFromGlobal(QPoint(x, y)));
        return k >= 0 ? child(k) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        // The widget holds the keyboard focus, but readers are pointed to the current box within
        // it.
        return view()->hasFocus() ? child(view()->currentBox()) : nullptr;
    }

private:
    mutable std::map<int, QAccessible::Id> m_children;
};

QAccessibleInterface *groupViewFactory(const QString &className, QObject *object)
{
    // Qt offers the factory other classes as well; a null result leaves those to other factories.
    if (className == QLatin1String("kx::ValueGroupView") && object && object->isWidgetType())
        return new GroupViewAccessible(static_cast<ValueGroupView *>(object));
    return nullptr;
}

void installFactoryOnce()
{
    // The initializer of a function's static runs once, so the first view built installs the
    // factory for all of them.
    static const bool installed = [] {
        QAccessible::installFactory(groupViewFactory);
        return true;
    }();
    (void)installed;
}

void drawCellText(QPainter &p, StaticTextCache &cache, const QString &text, const QRect &r, int margin,
                  bool clip = true)
{
    if (text.isEmpty())
        return;
    const QStaticText &laidOut = cache.text(text);
    const QSizeF size = laidOut.size();
    // Centres the text vertically: a text 15 high in a cell 18 high starts 1.5 below the top. The
    // text keeps the left margin whatever its width.
    const QPointF at(r.left() + margin, r.top() + (r.height() - size.height()) / 2.0);
    // A text wider than its cell shows its start, cut at the cell's edge.
    if (clip && size.width() > r.width() - margin) {
        // The clip must not outlive this text, or the next cell would be cut by it too; restore
        // brings back the former clip.
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
        p.drawStaticText(at, laidOut);
        p.restore();
    } else {
        p.drawStaticText(at, laidOut);
    }
}

} // namespace

void ValueGroupFrame::setKeptArea(const QRect &area)
{
    // The old picture was drawn for another area, so it is dropped; an empty area makes paintEvent
    // draw the group box in the normal way.
    m_keptArea = area;
    m_picture = QPixmap();
}

void ValueGroupFrame::paintEvent(QPaintEvent *event)
{
    const QRect area = m_keptArea & rect();
    // The picture holds just the kept area. An update that reaches beyond it, even by a pixel, is
    // drawn in full by the base class.
    if (area.isEmpty() || !area.contains(event->region().boundingRect())) {
        QGroupBox::paintEvent(event);
        return;
    }
    const qreal dpr = devicePixelRatioF();
    // A change of title or a move to a screen with another pixel ratio does not pass through the
    // handlers that drop the picture, so both are compared here.
    if (m_picture.isNull() || m_pictureArea != area || m_picture.devicePixelRatio() != dpr ||
        m_pictureTitle != title()) {
        // Sized in device pixels: an area of 100 x 200 at a ratio of 1.5 needs 150 x 300. Setting
        // the ratio afterwards lets the drawing go on in widget coordinates.
        m_picture = QPixmap(area.size() * dpr);
        m_picture.setDevicePixelRatio(dpr);
        m_picture.fill(Qt::transparent);
        QStylePainter painter(&m_picture, this);
        // Moves the area's top left to the picture's origin, so the style can draw the whole frame
        // at its usual place and only the area lands in the picture.
        painter.translate(-area.topLeft());
        // A painter on a pixmap does not start with the widget's font and pen, so both are set by
        // hand.
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_GroupBox, option);
        m_pictureArea = area;
        m_pictureTitle = title();
    }
    QPainter p(this);
    p.drawPixmap(area.topLeft(), m_picture);
}

void ValueGroupFrame::changeEvent(QEvent *event)
{
    // Colours, font, style, enabled and active state: drawn afresh at the next paint.
    m_picture = QPixmap();
    QGroupBox::changeEvent(event);
}

void ValueGroupFrame::resizeEvent(QResizeEvent *event)
{
    m_picture = QPixmap();
    QGroupBox::resizeEvent(event);
}

StaticTextCache::StaticTextCache(const QFont &font)
    : m_font(font)
{
}

const QStaticText &StaticTextCache::text(const QString &text)
{
    auto it = m_texts.find(text);
    if (it != m_texts.end())
        return *it;
    // Checked on a miss only, so finding a known text never empties the cache. Clearing ends the
    // life of references returned earlier: use one before asking for the next text.
    if (m_texts.size() >= kCachedTexts)
        m_texts.clear();
    QStaticText laidOut(text);
    // Without this Qt would guess the format, and a text that looks like markup could be drawn as
    // rich text.
    laidOut.setTextFormat(Qt::PlainText);
    // Laid out for m_font without a transform. The painter needs the same font to draw it as
    // prepared, which is why paintEvent takes its fonts from the caches.
    laidOut.prepare(QTransform(), m_font);
    return *m_texts.insert(text, laidOut);
}

ValueGroupView::ValueGroupView(ValueGrid &grid, int group, QWidget *parent)
    : QWidget(parent)
    , m_grid(grid)
    , m_group(group)
{
    installFactoryOnce();
    setFocusPolicy(Qt::StrongFocus);
    // The grid sends changes of every group to each view; onCellsChanged drops those of other
    // groups.
    connect(&m_grid, &ValueGrid::cellsChanged, this, &ValueGroupView::onCellsChanged);
}

ValueGroupView::~ValueGroupView() = default;

void ValueGroupView::setCells(std::shared_ptr<const ValueGridCells> cells, QSize labelSize)
{
    m_cells = std::move(cells);
    m_labelSize = labelSize;
    // Keeps the current box inside a smaller layout: with 34 boxes left, box 100 becomes 33. With
    // no boxes it becomes 0.
    m_current = std::clamp(m_current, 0, std::max(0, boxCount() - 1));
    update();
}

void ValueGroupView::setTextCaches(std::shared_ptr<StaticTextCache> boxTexts,
                                   std::shared_ptr<StaticTextCache> labelTexts)
{
    m_boxTexts = std::move(boxTexts);
    m_labelTexts = std::move(labelTexts);
    update();
}

int ValueGroupView::boxCount() const
{
    // The two sizes can differ, since the grid never removes boxes while a new layout may hold
    // fewer. An index below this count is valid in both.
    return m_cells ? std::min(int(m_cells->boxes.size()), m_grid.positions()) : 0;
}

QRect ValueGroupView::boxRect(int k) const
{
    return k >= 0 && k < boxCount() ? m_cells->boxes[size_t(k)] : QRect();
}

QRect ValueGroupView::labelRect(int k) const
{
    return k >= 0 && k < boxCount() ? QRect(m_cells->labels[size_t(k)], m_labelSize) : QRect();
}

int ValueGroupView::boxAt(QPoint pos) const
{
    // Boxes of a later column are painted over an earlier one where they overlap.
    for (int k = boxCount() - 1; k >= 0; --k)
        if (m_cells->boxes[size_t(k)].contains(pos))
            return k;
    return -1;
}

QString ValueGroupView::accessibleBoxName(int k) const
{
    return tr("温度组%1 %2", "a value box: group, position").arg(m_group).arg(k + 1);
}

void ValueGroupView::setCurrentBox(int k)
{
    // Callers such as keyPressEvent pass k - 1 or k + 1 unchecked and rely on this test to stay
    // put at either end.
    if (k < 0 || k >= boxCount() || k == m_current)
        return;
    // The highlight is drawn only with focus, so without it neither box looks different and no
    // repaint is needed.
    if (hasFocus()) {
        update(boxRect(m_current));
        update(boxRect(k));
    }
    m_current = k;
    if (hasFocus())
        announceFocus();
}

void ValueGroupView::setNeighbours(ValueGroupView *left, ValueGroupView *right)
{
    // Either may be null, which ends Left or Right movement on that side.
    m_left = left;
    m_right = right;
}

void ValueGroupView::copyBox(int k) const
{
    if (k < 0 || k >= m_grid.positions())
        return;
    QGuiApplication::clipboard()->setText(m_grid.txtValue(m_group, k).text());
}

void ValueGroupView::announceFocus()
{
    if (!QAccessible::isActive() || boxCount() == 0)
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    // The child index is the box's position, which GroupViewAccessible::child turns into the box.
    event.setChild(m_current);
    QAccessible::updateAccessibility(&event);
}

void ValueGroupView::onCellsChanged(int group, const QList<int> &positions)
{
    if (group != m_group)
        return;
    // One update for each run of boxes that stand one below the other: a region made of a
    // hundred and sixty separate boxes costs more to build than the few columns they stand in.
    const int n = boxCount();
    QRect run;
    // Start value that no position can follow: with -1, box 0 would count as the successor of a
    // box and be compared with the empty run.
    int previous = -2;
    for (int k : positions) {
        if (k < 0 || k >= n)
            continue;
        const QRect &box = m_cells->boxes[size_t(k)];
        // A run ends at a gap in the positions or at a new column. Positions 0 to 67 in two
        // columns of 34 give two updates, and 0, 1, 5 give two as well.
        const bool below = k == previous + 1 && box.left() == run.left() && box.width() == run.width() &&
                           box.top() >= run.top();
        if (below) {
            run |= box;
        } else {
            if (run.isValid())
                update(run);
            run = box;
        }
        previous = k;
    }
    if (run.isValid())
        update(run);
    if (!QAccessible::isActive())
        return;
    if (m_awaiting.size() < size_t(m_grid.positions()))
        m_awaiting.resize(size_t(m_grid.positions()), false);
    // What readers were last told for each box. It starts with "0", the text a new box has in the
    // grid, so the first change reports the right old text.
    if (m_heard.size() < size_t(m_grid.positions()))
        m_heard.resize(size_t(m_grid.positions()), QStringLiteral("0"));
    // Unlike the repaint above, this covers positions without a laid-out box. For a box showing
    // "23.5", clearGroup leads to a text change to empty and a busy event; the reading "24.1" then
    // leads to a text change and a second busy event.
    for (int k : positions) {
        const ValueBoxCell &box = m_grid.txtValue(m_group, k);
        // A new reading replaces the box's whole text; over the accessibility bus this is the
        // cell's text-changed (delete, then insert).
        QString &heard = m_heard[size_t(k)];
        // A change of colour alone, as from markRed on a box with a reading, sends no text event.
        if (heard != box.text()) {
            QAccessibleTextUpdateEvent changed(this, 0, heard, box.text());
            changed.setChild(k);
            QAccessible::updateAccessibility(&changed);
            heard = box.text();
        }
        const bool awaiting = box.awaitingReading();
        // Sent only when waiting starts or ends. A timeout ends it as well, so the description
        // event then makes the timeout text known.
        if (awaiting != m_awaiting[size_t(k)]) {
            m_awaiting[size_t(k)] = awaiting;
            QAccessible::State states;
            states.busy = true;
            QAccessibleStateChangeEvent state(this, states);
            state.setChild(k);
            QAccessible::updateAccessibility(&state);
            // "等待读数" while it waits, then the tool tip ("读数超时 ..." or none).
            QAccessibleEvent description(this, QAccessible::DescriptionChanged);
            description.setChild(k);
            QAccessible::updateAccessibility(&description);
        }
    }
}

void ValueGroupView::paintEvent(QPaintEvent *event)
{
    const int n = boxCount();
    if (n == 0 || !m_boxTexts || !m_labelTexts)
        return;
    const QRegion &region = event->region();
    const QRect bounds = region.boundingRect();
    QPainter p(this);
    const QPalette &pal = palette();
    // Labels first: where narrow columns make a label and a box overlap, the box covers it.
    p.setFont(m_labelTexts->font());
    p.setPen(pal.color(QPalette::WindowText));
    for (int k = 0; k < n; ++k) {
        const QRect r = labelRect(k);
        // The bounding rectangle is the cheap test and rules out most cells of a small update; the
        // region test settles the rest.
        if (r.intersects(bounds) && region.intersects(r))
            // The layout leaves a label's text room up to its box, even where the text is wider
            // than the label itself ("1#" beside a narrow design label).
            drawCellText(p, *m_labelTexts, m_grid.lblValue(m_group, k).text(), r, 0, false);
    }
    p.setFont(m_boxTexts->font());
    const QColor base = pal.color(QPalette::Base);
    const bool focused = hasFocus();
    // Painted in ascending order, so the later of two overlapping boxes lies on top; boxAt
    // searches downwards to hit the same one.
    for (int k = 0; k < n; ++k) {
        const QRect &r = m_cells->boxes[size_t(k)];
        if (!r.intersects(bounds) || !region.intersects(r))
            continue;
        const ValueBoxCell &box = m_grid.txtValue(m_group, k);
        // Covers whatever label text reaches under the box before the reading is drawn.
        p.fillRect(r, base);
        // Red and empty is both "not read yet" and "no reply": a light hatch while the read
        // waits, a grey tint once its wait ended without a reading.
        if (box.awaitingReading())
            p.fillRect(r, QBrush(QColor(170, 170, 170), Qt::BDiagPattern));
        else if (box.timedOut())
            p.fillRect(r, QColor(210, 210, 210));
        p.setPen(box.colour());
        drawCellText(p, *m_boxTexts, box.text(), r, kBoxTextMargin);
        if (focused && k == m_current) {
            p.setPen(pal.color(QPalette::Highlight));
            // A one pixel pen draws the right and bottom lines one pixel outside the rectangle, so
            // it is made smaller to keep the mark inside the box's repaint area.
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
}

void ValueGroupView::moveInto(int row, bool fromLeft)
{
    const int n = boxCount();
    if (n == 0)
        return;
    int k = std::min(row, n - 1);
    if (!fromLeft) {
        // Entering from the right: the last column that has this row.
        const int columns = (n + kRowsPerColumn - 1) / kRowsPerColumn;
        // With 40 boxes, row 3 gives 37 in the second column. Row 10 gives 44, which does not
        // exist, and the loop steps back a column to 10.
        k = (columns - 1) * kRowsPerColumn + row;
        while (k >= n)
            k -= kRowsPerColumn;
        // If no column has the row, the loop ends below zero and box 0 is taken.
        k = std::max(k, 0);
    }
    // Done before the focus moves: a view without focus announces nothing here, and focusInEvent
    // then announces the new box once.
    setCurrentBox(k);
    setFocus(Qt::OtherFocusReason);
}

void ValueGroupView::keyPressEvent(QKeyEvent *event)
{
    const int n = boxCount();
    const int k = m_current;
    // Tested before the switch because the copy keys depend on the platform.
    if (event->matches(QKeySequence::Copy)) {
        copyBox(k);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
        // Positions run on from column to column, so Up from box 34 goes to 33, the bottom of the
        // column before.
        setCurrentBox(k - 1);
        break;
    case Qt::Key_Down:
        setCurrentBox(k + 1);
        break;
    case Qt::Key_Left:
        // Box 40 moves to 6 in the same group. From box 6 there is no column to the left, so the
        // left neighbour is entered at row 6.
        if (k >= kRowsPerColumn)
            setCurrentBox(k - kRowsPerColumn);
        else if (m_left)
            m_left->moveInto(k % kRowsPerColumn, false);
        break;
    case Qt::Key_Right:
        // With 40 boxes, box 3 moves to 37, but box 10 has no box 44 beside it and goes on to row
        // 10 of the right neighbour.
        if (k + kRowsPerColumn < n)
            setCurrentBox(k + kRowsPerColumn);
        else if (m_right)
            m_right->moveInto(k % kRowsPerColumn, true);
        break;
    case Qt::Key_Home:
        setCurrentBox(0);
        break;
    case Qt::Key_End:
        setCurrentBox(n - 1);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // The key counts as used even when the current box stayed where it was.
    event->accept();
}

void ValueGroupView::mousePressEvent(QMouseEvent *event)
{
    const int k = boxAt(event->position().toPoint());
    if (k < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    setCurrentBox(k);
    event->accept();
}

void ValueGroupView::contextMenuEvent(QContextMenuEvent *event)
{
    // A menu opened from the keyboard has no box under a pointer, so it applies to the current box
    // and, below, opens at that box's lower left corner.
    const int k = event->reason() == QContextMenuEvent::Mouse ? boxAt(event->pos()) : m_current;
    if (k < 0 || k >= boxCount()) {
        event->ignore();
        return;
    }
    setFocus(Qt::PopupFocusReason);
    setCurrentBox(k);
    QMenu menu(this);
    QAction *copy = menu.addAction(tr("复制"));
    copy->setShortcut(QKeySequence::Copy);
    // Readings can arrive while the menu is open. copyBox fetches the text when the action is
    // chosen, so the clipboard gets the reading of that moment.
    connect(copy, &QAction::triggered, this, [this, k] { copyBox(k); });
    const QPoint at = event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                                  : mapToGlobal(boxRect(k).bottomLeft());
    menu.exec(at);
}

void ValueGroupView::focusInEvent(QFocusEvent *)
{
    // Only the current box shows the focus; the rest of the group needs no repaint.
    update(boxRect(m_current));
    announceFocus();
}

void ValueGroupView::focusOutEvent(QFocusEvent *)
{
    // Removes the highlight, which paintEvent draws only while the view has focus.
    update(boxRect(m_current));
}

bool ValueGroupView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int k = boxAt(help->pos());
        const QString tip = k >= 0 ? m_grid.txtValue(m_group, k).toolTip() : QString();
        if (tip.isEmpty()) {
            // Takes away a tip left from another box when the pointer rests on a gap or on a box
            // without one.
            QToolTip::hideText();
            event->ignore();
        } else {
            // The box's rectangle is passed along so that the tip closes once the pointer leaves
            // the box, though the widget is the same.
            QToolTip::showText(help->globalPos(), tip, this, boxRect(k));
        }
        return true;
    }
    return QWidget::event(event);
}

} // namespace kx
