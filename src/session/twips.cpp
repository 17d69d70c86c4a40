#include "session/twips.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <cmath>

namespace kx {

double pixelsPerTwip()
{
    static const double ppt = [] {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
        return (dpi > 0 ? dpi : 96.0) / 1440.0;
    }();
    return ppt;
}

int tw(double twips) { return int(std::lround(twips * pixelsPerTwip())); }

QRect twRect(double x, double y, double w, double h) { return QRect(tw(x), tw(y), tw(w), tw(h)); }

QGroupBox *makeFrame(QWidget *parent, const char *name, const QString &caption, QRect geometry)
{
    auto *frame = new QGroupBox(caption, parent);
    frame->setObjectName(QLatin1String(name));
    frame->setGeometry(geometry);
    return frame;
}

QLabel *makeLabel(QWidget *parent, const QString &text, QRect geometry, const char *name)
{
    auto *label = new QLabel(text, parent);
    if (name)
        label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

QLineEdit *makeBox(QWidget *parent, const char *name, const QString &text, QRect geometry,
                   const QString &accessibleName, bool centred)
{
    auto *box = new QLineEdit(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(geometry);
    box->setAccessibleName(accessibleName);
    if (centred)
        box->setAlignment(Qt::AlignCenter);
    return box;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, QRect geometry)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    button->setAccessibleName(caption);
    button->setAutoDefault(false);
    return button;
}

} // namespace kx
