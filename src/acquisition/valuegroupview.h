#pragma once
// One value group of the grid as a single painted widget: it covers its group frame and
// paints the group's position labels and value boxes where the grid layout puts them. A
// change repaints the boxes that changed and nothing else. The operator reads the boxes and
// copies from them; nothing is typed into them.

#include <QFont>
#include <QGroupBox>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QStaticText>
#include <QWidget>
#include <memory>
#include <vector>

namespace kx {

class ValueGrid;

// The box text starts a pixel inside its white cell.
inline constexpr int kBoxTextMargin = 1;

// Laid-out texts in one font, shared by the views: a reply mostly repeats texts shown before,
// and the labels are the same in every group.
class StaticTextCache {
public:
    explicit StaticTextCache(const QFont &font);
    const QFont &font() const { return m_font; }
    const QStaticText &text(const QString &text);

private:
    QFont m_font;
    QHash<QString, QStaticText> m_texts;
};

// The frame of a value group (FrameShow_i). Its view lies over it and is not opaque, so every
// box that changes repaints the frame beneath it too: the frame keeps a picture of itself
// where the boxes stand, made at the first such repaint, and copies from it instead of
// drawing its border and caption again each time.
class ValueGroupFrame : public QGroupBox {
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;
    void setKeptArea(const QRect &area);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect m_keptArea;
    QPixmap m_picture;
    QRect m_pictureArea;
    QString m_pictureTitle;
};

// Where the boxes and labels of every group stand, in pixels relative to the group frame.
struct ValueGridCells {
    std::vector<QRect> boxes;
    std::vector<QPoint> labels; // top left; the size is the group's label size
};

class ValueGroupView : public QWidget {
    Q_OBJECT
public:
    ValueGroupView(ValueGrid &grid, int group, QWidget *parent = nullptr);
    ~ValueGroupView() override;

    int group() const { return m_group; }
    ValueGrid &grid() const { return m_grid; }

    void setCells(std::shared_ptr<const ValueGridCells> cells, QSize labelSize);
    // Box texts and position labels in the fonts of these caches.
    void setTextCaches(std::shared_ptr<StaticTextCache> boxTexts,
                       std::shared_ptr<StaticTextCache> labelTexts);
    const QFont &boxFont() const { return m_boxTexts->font(); }
    const QFont &labelFont() const { return m_labelTexts->font(); }
    QRect boxRect(int k) const;
    QRect labelRect(int k) const;
    // The box under a point of the view, -1 for none; where boxes overlap, the later one.
    int boxAt(QPoint pos) const;

    // The box that has the keyboard focus inside the view when the view has it.
    int currentBox() const { return m_current; }
    void setCurrentBox(int k);
    // The shown groups beside this one, for the arrow keys.
    void setNeighbours(ValueGroupView *left, ValueGroupView *right);
    // Puts the text of box k on the clipboard.
    void copyBox(int k) const;
    QString accessibleBoxName(int k) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;

private:
    void onCellsChanged(int group, const QList<int> &positions);
    int boxCount() const;
    void moveInto(int row, bool fromLeft);
    void announceFocus();

    ValueGrid &m_grid;
    const int m_group;
    std::shared_ptr<const ValueGridCells> m_cells;
    QSize m_labelSize;
    std::shared_ptr<StaticTextCache> m_boxTexts;
    std::shared_ptr<StaticTextCache> m_labelTexts;
    int m_current = 0;
    QPointer<ValueGroupView> m_left;
    QPointer<ValueGroupView> m_right;
    // Whether each box was waiting for its reading when a screen reader last heard of it.
    std::vector<bool> m_awaiting;
    // The text of each box when a screen reader last heard of it.
    std::vector<QString> m_heard;
};

} // namespace kx
