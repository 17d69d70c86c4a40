#pragma once
// Where the value grid puts its group frames, boxes and labels, in twips. The arithmetic is
// done in single precision, as the grid was designed.

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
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

namespace kx {

// The grid in pixels as the views paint it. Where the design geometry leaves every label and
// reading whole and uncovered in the fonts chosen, it is kept as it stands; where it does not
// (many columns in a narrow group, rows closer than a box is high), columns are widened and
// rows spread just enough, and the grid's content grows beyond Frame3, which then scrolls.
struct GridPixels {
    bool designGeometry = true; // the design's positions, unchanged
    QSize content;              // size of the grid's content inside Frame3
    std::vector<QRect> frames;  // the shown group frames, relative to the content
    QSize frame0Size;           // FrameShow(0) when no group is shown
    std::vector<QRect> boxes;   // relative to the group frame, the same in every group
    std::vector<QPoint> labels; // top left of each label, relative to the group frame
    int labelHeight = 0;
    int labelWidth = 0; // 0: each group keeps its design label width
};

struct GridFonts {
    QSize box;             // a value box, large enough for every reading
    int labelText = 0;     // the widest position label
    int captionHeight = 0; // a group frame's caption
    int scrollBar = 0;     // what a scroll bar takes from the other direction
};

// frame: Frame3's size in pixels; ppt: pixels per twip.
GridPixels placeGrid(QSize frame, double ppt, int channels, int sensors, const GridFonts &fonts);

} // namespace kx
