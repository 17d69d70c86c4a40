#pragma once

class QWidget;

namespace kx {
struct MainForm;

// Page "数据查询": the frame boxes, the two read groups and the empty value-grid frame.
QWidget *buildAcquisitionPage(MainForm &form);

// Lays the value grid out inside Frame3 for channels x sensors: at start-up, and again when the
// settings change while no read runs. Groups above channels stay hidden with their boxes.
void layOutValueGrid(MainForm &form, int channels, int sensors);
} // namespace kx
