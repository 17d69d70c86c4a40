/*
 * Works out where the value grid's group frames, boxes and labels stand, first in twips and then
 * in pixels. layoutGrid fills a GridGeometry, whose box and label derive a cell's position from
 * the column width and row pitch. placeGrid rounds that geometry to pixels and keeps it if
 * readable accepts it or there are no sensors; otherwise it measures columns and rows again from
 * the font sizes. No state lasts between calls.
 */
#include "acquisition/gridlayout.h"

#include <algorithm>
#include <cmath>

namespace kx {

GridGeometry layoutGrid(float frameWidth, float frameHeight, int channels, int sensors)
{
    const int n = std::clamp(channels, 0, 10);
    const int s = std::max(sensors, 0);
    GridGeometry g;
    g.groupHeight = frameHeight - 350.0f;
    g.frame0Width = kDesignFrameWidth;
    // The n + 1 gaps share 1000 twips and the frames share the rest. For frameWidth 11000 and n =
    // 4, W is 2500 and G is 200, so the frames start at 200, 2900, 5600 and 8300 and the last ends
    // one gap before the edge.
    const float W = n > 0 ? (frameWidth - 1000.0f) / float(n) : 0.0f;
    const float G = 1000.0f / float(n + 1);
    float left = 0;
    for (int i = 0; i < n; ++i) {
        left = i == 0 ? G : left + W + G;
        g.frames.emplace_back(left, kFrameTop, W, g.groupHeight);
        if (i == 0)
            g.frame0Width = W;
    }
    g.rows = s >= kRowsPerColumn ? kRowsPerColumn : s;
    // One pitch stays free above the first row and one below the last row's top. With s = 0 the
    // pitch is the whole groupHeight, which puts box 0 at the bottom edge.
    g.rowPitch = g.groupHeight / float(g.rows + 1);
    // Rounds up: 34 sensors need one column, 35 need two. The minimum of 1 keeps the next division
    // valid for s = 0.
    g.columns = std::max(1, (s + kRowsPerColumn - 1) / kRowsPerColumn);
    g.columnWidth = g.frame0Width / float(g.columns);
    return g;
}

QPointF GridGeometry::box(int k) const
{
    const int j = k / kRowsPerColumn;
    const int q = k % kRowsPerColumn;
    const float x = float(j) * columnWidth + 320.0f;
    const float y = float(q + 1) * rowPitch;
    return {x, y};
}

QPointF GridGeometry::label(int k) const
{
    const QPointF b = box(k);
    return {b.x() - 280.0, b.y()};
}

float firstLabelWidth(int group)
{
    if (group == 1)
        return 250.0f;
    if (group == 10)
        return 375.0f;
    return kLabelSize;
}

} // namespace kx

namespace kx {

namespace {

int px(double twips, double ppt)
{
    return int(std::lround(twips * ppt));
}

// Whether every box stands whole inside its frame below the caption, no two boxes meet and no
// label's text runs into a box.
bool readable(const GridPixels &g, QSize frame, const GridFonts &fonts)
{
    const QRect inside(1, fonts.captionHeight, frame.width() - 2, frame.height() - fonts.captionHeight - 1);
    const size_t n = g.boxes.size();
    for (size_t k = 0; k < n; ++k) {
        const QRect &box = g.boxes[k];
        const QRect text(g.labels[k], QSize(fonts.labelText, g.labelHeight));
        if (!inside.contains(box) || text.left() < 1)
            return false;
        for (size_t other = 0; other < n; ++other) {
            const QRect &b = g.boxes[other];
            if (b.intersects(text) || (other > k && b.intersects(box)))
                return false;
        }
    }
    return true;
}

} // namespace

GridPixels placeGrid(QSize frame, double ppt, int channels, int sensors, const GridFonts &fonts)
{
    const int n = std::clamp(channels, 0, 10);
    const int s = std::max(sensors, 0);
    const int count = std::max(s, 1);
    const auto design = [&](QSize f) {
        const GridGeometry geo = layoutGrid(float(f.width() / ppt), float(f.height() / ppt), n, s);
        GridPixels g;
        for (const QRectF &r : geo.frames)
            g.frames.push_back(
                QRect(px(r.x(), ppt), px(r.y(), ppt), px(r.width(), ppt), px(r.height(), ppt)));
        g.frame0Size = QSize(px(geo.frame0Width, ppt), px(geo.groupHeight, ppt));
        g.labelHeight = px(kLabelSize, ppt);
        for (int k = 0; k < count; ++k) {
            const QPointF b = geo.box(k);
            const QPointF l = geo.label(k);
            g.boxes.emplace_back(QPoint(px(b.x(), ppt), px(b.y(), ppt)), fonts.box);
            g.labels.emplace_back(px(l.x(), ppt), px(l.y(), ppt));
        }
        g.content = f;
        return std::make_pair(g, geo);
    };
    auto [parts, geo] = design(frame);
    const QSize group0 = parts.frames.empty() ? parts.frame0Size : parts.frames[0].size();
    // No sensors (a hand-edited file): the one box stands where the design puts it, at the
    // group's bottom edge.
    if (s == 0 || readable(parts, group0, fonts))
        return parts;

    // Columns as wide as a label and a box need, rows as far apart as a box is high; what
    // the design gives more of stays.
    const int rows = std::max(geo.rows, 1);
    const int columns = geo.columns;
    const int labelGap = 2;
    const int labelOffset = std::max(px(280, ppt), fonts.labelText + labelGap);
    // 40 twips is the design's left margin of a label, 320 - 280.
    const int firstBox = px(40, ppt) + labelOffset;
    const int boxW = fonts.box.width();
    const int boxH = fonts.box.height();
    // For a 30 pixel label text, a 50 pixel box and 280 twips rounding to 19 pixels, labelOffset
    // is 32 and a column at least 86 wide, which leaves 4 pixels between a box and the next label.
    const int columnW = std::max(int(geo.columnWidth * ppt), labelOffset + boxW + 4);
    const int groupW = std::max(group0.width(), firstBox + (columns - 1) * columnW + boxW + 4);
    const int gap = px(1000.0 / (n + 1), ppt);
    const int top = px(kFrameTop, ppt);
    const int bottomMargin = frame.height() - top - group0.height();
    const int contentW = gap + n * (groupW + gap);
    // A grid wider than Frame3 has a scroll bar below it: the rows fit above that.
    QSize room = frame;
    if (contentW > frame.width())
        room.rheight() -= fonts.scrollBar;
    // The lower height changes the design pitch, so the geometry is computed again; contentW does
    // not depend on the height.
    const GridGeometry roomGeo = design(room).second;
    const double designPitch = roomGeo.rowPitch * ppt;
    // The first row starts one pitch down, so a pitch of at least the caption's height keeps it
    // clear of the caption.
    const double pitch = std::max(designPitch, double(std::max(boxH + 2, fonts.captionHeight)));
    const int groupH = std::max(room.height() - top - bottomMargin, int(std::ceil((rows + 1) * pitch)) + 2);

    GridPixels g;
    g.designGeometry = false;
    g.labelHeight = std::max(boxH, px(kLabelSize, ppt));
    g.labelWidth = fonts.labelText;
    for (int i = 0; i < n; ++i)
        g.frames.emplace_back(gap + i * (groupW + gap), top, groupW, groupH);
    g.frame0Size = QSize(groupW, groupH);
    for (int k = 0; k < count; ++k) {
        const int j = k / kRowsPerColumn;
        const int q = s == 0 ? 0 : k % kRowsPerColumn;
        const int x = firstBox + j * columnW;
        // Rounds each product rather than the pitch, so rounding errors do not add up down the
        // column.
        const int y = int(std::lround((q + 1) * pitch));
        g.boxes.emplace_back(QPoint(x, y), fonts.box);
        g.labels.emplace_back(x - labelOffset, y);
    }
    // The least the content needs; it fills Frame3 where Frame3 is larger.
    g.content = QSize(contentW, top + groupH + bottomMargin);
    return g;
}

} // namespace kx
