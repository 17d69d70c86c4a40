#include "session/indicator.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace kx {

namespace {

// A screen reader finds one picture in the indicator: the one in front.
class IndicatorAccessible : public QAccessibleWidget {
public:
    explicit IndicatorAccessible(Indicator *indicator)
        : QAccessibleWidget(indicator, QAccessible::Indicator)
    {
    }
    Indicator *indicator() const { return static_cast<Indicator *>(widget()); }
    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(indicator()->image(indicator()->front()))
                          : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() == indicator()->image(indicator()->front()) ? 0 : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *front = child(0);
        return front && front->rect().contains(x, y) ? front : nullptr;
    }
};

QAccessibleInterface *indicatorFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("kx::Indicator") && object && object->isWidgetType())
        return new IndicatorAccessible(static_cast<Indicator *>(object));
    return nullptr;
}

QPixmap lamp(const QColor &colour, int size, qreal dpr)
{
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(size * 0.35, size * 0.35, size * 0.6);
    g.setColorAt(0, colour.lighter(170));
    g.setColorAt(1, colour.darker(115));
    p.setBrush(g);
    p.setPen(QPen(colour.darker(160), 1));
    p.drawEllipse(QRectF(1.5, 1.5, size - 3, size - 3));
    return pm;
}
} // namespace

Indicator::Indicator(QWidget *parent)
    : QWidget(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(indicatorFactory);
        return true;
    }();
    (void)factoryInstalled;
    setObjectName(QStringLiteral("Picture2"));
    const char *names[] = {"imgNotConnected", "ImgYellow", "imgConnected"};
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QLatin1String(names[i]));
        label->setToolTip(tr("数据采集通讯状态指示"));
        label->setAccessibleName(meaning(Image(i)));
        label->setAlignment(Qt::AlignCenter);
        m_images[size_t(i)] = label;
    }
    setToolTip(tr("数据采集通讯状态指示"));
    setAccessibleName(tr("数据采集通讯状态指示"));
    bringToFront(Image::Connected);
}

void Indicator::resizeEvent(QResizeEvent *)
{
    const int side = qMax(8, qMin(width(), height()));
    const QColor colours[] = {QColor(150, 150, 150), QColor(240, 200, 0), QColor(0, 180, 0)};
    for (size_t i = 0; i < 3; ++i) {
        m_images[i]->setGeometry(rect());
        m_images[i]->setPixmap(lamp(colours[i], side, devicePixelRatioF()));
    }
}

QString Indicator::meaning(Image image)
{
    switch (image) {
    case Image::NotConnected:
        return tr("未连接");
    case Image::Yellow:
        return tr("等待应答");
    case Image::Connected:
        break;
    }
    return tr("已连接");
}

void Indicator::bringToFront(Image image)
{
    const bool changed = image != m_front;
    m_images[size_t(image)]->raise();
    m_front = image;
    if (changed && QAccessible::isActive()) {
        QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reorder);
    }
    // A screen reader hears which picture is in front.
    const QString description = meaning(image);
    if (accessibleDescription() != description)
        setAccessibleDescription(description);
}

} // namespace kx
