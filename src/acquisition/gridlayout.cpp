#include "acquisition/gridlayout.h"

#include <algorithm>

namespace kx {

GridGeometry layoutGrid(float frameWidth, float frameHeight, int channels, int sensors)
{
    const int n = std::clamp(channels, 0, 10);
    const int s = std::max(sensors, 0);
    GridGeometry g;
    g.groupHeight = frameHeight - 350.0f;
    g.frame0Width = kDesignFrameWidth;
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
    g.rowPitch = g.groupHeight / float(g.rows + 1);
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
