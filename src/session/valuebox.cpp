#include "session/valuebox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

namespace kx {

namespace {
// Screen readers get the box's text as its value, beside its name ("温度组3 12").
class ValueBoxAccessible : public QAccessibleWidget {
public:
    explicit ValueBoxAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value || t == QAccessible::Description)
            return static_cast<const ValueBox *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *valueBoxFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("kx::ValueBox") && object && object->isWidgetType())
        return new ValueBoxAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

void installFactoryOnce()
{
    static const bool installed = [] {
        QAccessible::installFactory(valueBoxFactory);
        return true;
    }();
    (void)installed;
}
} // namespace

ValueBox::ValueBox(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
{
    installFactoryOnce();
    // The whole rectangle is painted: nothing beneath is painted again when the text changes.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ValueBox::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, m_text);
        QAccessible::updateAccessibility(&event);
    }
}

QSize ValueBox::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("-25.12")) + 4, fontMetrics().height() + 2);
}

void ValueBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPalette &pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Base));
    p.setPen(pal.color(QPalette::Text));
    // A text wider than the cell shows its start, so the sign and leading digits stay visible.
    p.drawText(rect().adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}

PositionLabel::PositionLabel(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
{
    setAccessibleName(text);
}

void PositionLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    update();
}

void PositionLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}

} // namespace kx
