#pragma once
// Where the value grid puts its group frames, boxes and labels, in twips. The arithmetic is
// done in single precision, as the grid was designed.

#include <QPointF>
#include <QRectF>
#include <vector>

namespace kx {

inline constexpr int kRowsPerColumn = 34;
// Design geometry of FrameShow(0); the later frames of the design stand beside it.
inline constexpr float kDesignFrameWidth = 1395.0f;
inline constexpr float kDesignFrameHeight = 10000.0f;
inline constexpr float kFrameTop = 240.0f;
inline constexpr float kBoxWidth = 500.0f;
inline constexpr float kBoxHeight = 270.0f;
inline constexpr float kLabelSize = 255.0f;

struct GridGeometry {
    float groupHeight = 0;      // H, the height of every shown frame and of FrameShow(0)
    std::vector<QRectF> frames; // the shown frames, group 1 first, relative to Frame3
    float frame0Width = 0; // width of FrameShow(0) after the layout (the design width when none is shown)
    int rows = 0;          // rows in use in a column
    float rowPitch = 0;    // P
    int columns = 1;       // M
    float columnWidth = 0; // K

    // Top left of box k and of label k, relative to the group frame.
    QPointF box(int k) const;
    QPointF label(int k) const;
};

// frameWidth, frameHeight: the size of Frame3; channels n and sensors s as the settings give
// them. n is held to 0..10 and s to 0 or more.
GridGeometry layoutGrid(float frameWidth, float frameHeight, int channels, int sensors);

// Width of label 0 of group g: 250 in group 1, 375 in group 10, 255 elsewhere.
float firstLabelWidth(int group);

} // namespace kx
