#pragma once

class QWidget;

namespace kx {
struct MainForm;

// Page "仪器设置": the module settings and the address change.
QWidget *buildConfigPage(MainForm &form);
} // namespace kx
