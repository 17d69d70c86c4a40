#pragma once
// A value box of the grid: one line of text in a white cell, coloured through the palette.
// The grid holds up to 1,600 of them and a reply rewrites up to 160, so the box is as light
// as a widget can be: it keeps its text and paints it, nothing else. The operator reads the
// boxes; nothing is typed into them.

#include <QString>
#include <QWidget>

namespace kx {

class ValueBox : public QWidget {
    Q_OBJECT
public:
    explicit ValueBox(const QString &text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void clear() { setText(QString()); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

// A position label of the grid ("1", "1#", "35"): text painted on the group's background.
class PositionLabel : public QWidget {
    Q_OBJECT
public:
    explicit PositionLabel(const QString &text, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    void setText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

} // namespace kx
