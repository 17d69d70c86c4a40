#pragma once
// The content of the value grid: for each of the ten value groups, the text, colour and tool
// tip of every value box and the caption of every position label, and which groups the grid
// shows. The temperature handler, the clearing of a group before a read and the commands that
// mark group 1 write it; the group views paint it and tell screen readers about it.

#include "session/mainform.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <vector>

namespace kx {

class ValueBoxCell {
public:
    const QString &text() const { return m_text; }
    QColor colour() const { return QColor::fromRgb(m_colour); }
    // Shown when the pointer rests on the box; a screen reader hears it as the description.
    // A read whose wait ended without a reading for the box says so and when.
    const QString &toolTip() const { return m_timedOut.isEmpty() ? m_toolTip : m_timedOut; }
    // Red and empty: a read went out and no reading has come for this position yet.
    bool awaitingReading() const;
    // Red and empty after the read's wait ended: no reading came.
    bool timedOut() const { return !m_timedOut.isEmpty(); }

private:
    friend class ValueGrid;
    QString m_text;
    QRgb m_colour = 0xFF000000;
    QString m_toolTip;
    QString m_timedOut;
};

class PositionLabelCell {
public:
    const QString &text() const { return m_text; }

private:
    friend class ValueGrid;
    QString m_text;
};

class ValueGrid : public QObject {
    Q_OBJECT
public:
    // Every group starts with element 0 of its arrays: box "0" in black and label 0.
    explicit ValueGrid(QObject *parent = nullptr);

    // Boxes (and labels) per group, the same in every group, shown or not.
    int positions() const { return int(m_boxes[0].size()); }
    // Adds elements as copies of element 0's initial state ("0", black); never removes one.
    void setPositions(int count);
    // Groups 1..n are shown, the others hold their boxes unseen.
    int shownGroups() const { return m_shown; }
    void setShownGroups(int n);

    // Box k (from 0) of value group g (1..10) and its position label; a cell outside the grid
    // throws std::out_of_range.
    const ValueBoxCell &txtValue(int group, int k) const;
    const PositionLabelCell &lblValue(int group, int k) const;

    // Box k of the group from 0 on gets texts[k] in black; texts beyond the boxes are dropped,
    // a group outside 1..10 takes nothing.
    void setTexts(int group, const QStringList &texts);
    // The first count boxes turn red and empty: a read of the group is outstanding.
    void clearGroup(int group, int count);
    // The first count boxes turn red and keep their texts.
    void markRed(int group, int count);
    void setToolTip(int group, int k, const QString &text);
    // The wait of a read of the group is over: its boxes still red and empty had no reading
    // and say "读数超时 HH:MM:SS" with the time given.
    void endWait(int group, const QTime &at);
    // Whether any box has changed since start-up: before, every box shows its initial "0".
    bool touched() const { return m_touched; }

signals:
    // Boxes of the group whose text, colour or tool tip changed, in ascending order.
    void cellsChanged(int group, const QList<int> &positions);

private:
    std::vector<ValueBoxCell> *boxesOf(int group);
    void emitChanged(int group, const QList<int> &positions);

    std::array<std::vector<ValueBoxCell>, kGroupCount> m_boxes;
    std::array<std::vector<PositionLabelCell>, kGroupCount> m_labels;
    int m_shown = 0;
    bool m_touched = false;
};

} // namespace kx
