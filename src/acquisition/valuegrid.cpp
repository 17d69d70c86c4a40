/*
 * Keeps the boxes and labels of the value groups and reports changed boxes through cellsChanged. A
 * read runs through three writers: clearGroup turns boxes red and empty, setTexts puts readings in
 * black, and endWait stamps the boxes still waiting. Each writer collects the positions it really
 * alters and emits one signal for them, or none if nothing changed. Writers ignore a group out of
 * range, while the cell readers throw; setPositions and setShownGroups emit nothing.
 */
#include "acquisition/valuegrid.h"

#include <algorithm>
#include <stdexcept>

namespace kx {

namespace {
constexpr QRgb kBlackRgb = 0xFF000000;
constexpr QRgb kRedRgb = 0xFFFF0000;

void checkCell(int group, int k, int positions)
{
    // Must run before the cell is indexed: group 0 would otherwise wrap to a huge index in
    // size_t(group - 1).
    if (group < 1 || group > kGroupCount || k < 0 || k >= positions)
        throw std::out_of_range("value grid cell");
}
} // namespace

bool ValueBoxCell::awaitingReading() const
{
    return m_text.isEmpty() && m_colour == kRedRgb && m_timedOut.isEmpty();
}

ValueGrid::ValueGrid(QObject *parent)
    : QObject(parent)
{
    // Gives every group box 0 at once, so positions() is at least 1 from here on.
    setPositions(1);
}

void ValueGrid::setPositions(int count)
{
    count = std::max(count, 1);
    for (int i = 0; i < kGroupCount; ++i) {
        auto &boxes = m_boxes[size_t(i)];
        auto &labels = m_labels[size_t(i)];
        const int g = i + 1;
        boxes.reserve(size_t(count));
        labels.reserve(size_t(count));
        // Starts at the present size, so existing boxes keep their contents and a smaller count
        // changes nothing. Going from 1 to 3 adds boxes 1 and 2 with labels "2" and "3".
        for (int k = int(boxes.size()); k < count; ++k) {
            ValueBoxCell box;
            box.m_text = QStringLiteral("0");
            boxes.push_back(std::move(box));
            PositionLabelCell label;
            // Label 0 keeps its design caption: "1" in groups 1 and 2, "1#" in the others.
            label.m_text = k > 0    ? QString::number(k + 1)
                           : g <= 2 ? QStringLiteral("1")
                                    : QStringLiteral("1#");
            labels.push_back(std::move(label));
        }
    }
}

void ValueGrid::setShownGroups(int n)
{
    m_shown = std::clamp(n, 0, kGroupCount);
}

const ValueBoxCell &ValueGrid::txtValue(int group, int k) const
{
    checkCell(group, k, positions());
    return m_boxes[size_t(group - 1)][size_t(k)];
}

const PositionLabelCell &ValueGrid::lblValue(int group, int k) const
{
    checkCell(group, k, positions());
    return m_labels[size_t(group - 1)][size_t(k)];
}

std::vector<ValueBoxCell> *ValueGrid::boxesOf(int group)
{
    if (group < 1 || group > kGroupCount)
        return nullptr;
    return &m_boxes[size_t(group - 1)];
}

void ValueGrid::setTexts(int group, const QStringList &texts)
{
    auto *boxes = boxesOf(group);
    if (!boxes)
        return;
    // A list shorter than the group leaves the remaining boxes as they are, still waiting if they
    // were.
    const qsizetype count = std::min<qsizetype>(texts.size(), qsizetype(boxes->size()));
    QList<int> changed;
    for (qsizetype k = 0; k < count; ++k) {
        ValueBoxCell &box = (*boxes)[size_t(k)];
        // Equal text is not enough to skip: a red box given the same text must still turn black.
        if (box.m_text == texts[k] && box.m_colour == kBlackRgb && box.m_timedOut.isEmpty())
            continue;
        box.m_text = texts[k];
        box.m_colour = kBlackRgb;
        box.m_timedOut.clear();
        changed.append(int(k));
    }
    if (!changed.isEmpty())
        emitChanged(group, changed);
}

void ValueGrid::clearGroup(int group, int count)
{
    auto *boxes = boxesOf(group);
    if (!boxes)
        return;
    count = std::clamp(count, 0, int(boxes->size()));
    QList<int> changed;
    for (int k = 0; k < count; ++k) {
        ValueBoxCell &box = (*boxes)[size_t(k)];
        // A timed-out box is red and empty too, but it is not skipped, because its mark has to go
        // for it to count as waiting again.
        if (box.m_text.isEmpty() && box.m_colour == kRedRgb && box.m_timedOut.isEmpty())
            continue;
        box.m_text.clear();
        box.m_colour = kRedRgb;
        box.m_timedOut.clear();
        changed.append(k);
    }
    if (!changed.isEmpty())
        emitChanged(group, changed);
}

void ValueGrid::markRed(int group, int count)
{
    auto *boxes = boxesOf(group);
    if (!boxes)
        return;
    count = std::clamp(count, 0, int(boxes->size()));
    QList<int> changed;
    for (int k = 0; k < count; ++k) {
        ValueBoxCell &box = (*boxes)[size_t(k)];
        if (box.m_colour == kRedRgb)
            continue;
        box.m_colour = kRedRgb;
        changed.append(k);
    }
    if (!changed.isEmpty())
        emitChanged(group, changed);
}

void ValueGrid::setToolTip(int group, int k, const QString &text)
{
    auto *boxes = boxesOf(group);
    if (!boxes || k < 0 || k >= int(boxes->size()))
        return;
    ValueBoxCell &box = (*boxes)[size_t(k)];
    if (box.m_toolTip == text)
        return;
    box.m_toolTip = text;
    emitChanged(group, {k});
}

} // namespace kx

namespace kx {

void ValueGrid::endWait(int group, const QTime &at)
{
    auto *boxes = boxesOf(group);
    if (!boxes)
        return;
    const QString text = tr("读数超时 %1").arg(at.toString(QStringLiteral("HH:mm:ss")));
    QList<int> changed;
    for (int k = 0; k < int(boxes->size()); ++k) {
        ValueBoxCell &box = (*boxes)[size_t(k)];
        // Boxes with a reading and boxes already stamped are passed over, so a second call keeps
        // the first time shown.
        if (!box.awaitingReading())
            continue;
        box.m_timedOut = text;
        changed.append(k);
    }
    if (!changed.isEmpty())
        emitChanged(group, changed);
}

void ValueGrid::emitChanged(int group, const QList<int> &positions)
{
    // Set before the signal, so a slot that asks touched() already gets true.
    m_touched = true;
    emit cellsChanged(group, positions);
}

} // namespace kx
