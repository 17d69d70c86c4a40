#pragma once

class QWidget;

namespace kx {
struct MainForm;

// Page "传感器设置": the status window and the four serial-number groups.
QWidget *buildSerialsPage(MainForm &form);
} // namespace kx
