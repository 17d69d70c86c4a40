#pragma once

class QWidget;

namespace kx {
struct MainForm;

// Page "数据查询": the frame boxes, the two read groups and the empty value-grid frame.
QWidget *buildAcquisitionPage(MainForm &form);
} // namespace kx
