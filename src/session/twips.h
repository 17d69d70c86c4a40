#pragma once
// Window geometry is designed in twips (1/1440 inch); 15 twips are one pixel at 96 dpi.

#include <QRect>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kx {

// Pixels per twip at the primary screen's logical DPI.
double pixelsPerTwip();
int tw(double twips);
QRect twRect(double x, double y, double w, double h);

// Controls placed at twip positions, named and given an accessible name.
QGroupBox *makeFrame(QWidget *parent, const char *name, const QString &caption, QRect geometry);
QLabel *makeLabel(QWidget *parent, const QString &text, QRect geometry, const char *name = nullptr);
QLineEdit *makeBox(QWidget *parent, const char *name, const QString &text, QRect geometry,
                   const QString &accessibleName, bool centred = false);
QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, QRect geometry);

} // namespace kx
