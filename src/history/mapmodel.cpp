/*
 * Turns a flat list of readings into a table of channels by positions and colours it by
 * temperature. setReadings() rebuilds the cells and the scale together within one model reset, and
 * data() then answers from them through cell(). Channels and positions count from 1 in the
 * readings, while rows, columns and cells count from 0.
 */
#include "history/mapmodel.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace kx {

// On a scale from 20 to 30, 25 gives f = 0.5 and hue 120, green. An empty or reversed scale gives
// the same middle colour.
QColor temperatureColour(double celsius, double lo, double hi)
{
    double f = hi > lo ? (celsius - lo) / (hi - lo) : 0.5;
    // std::clamp would let a NaN through, so it is caught first.
    if (!std::isfinite(f))
        f = 0.5;
    f = std::clamp(f, 0.0, 1.0);
    // Hue 240 (blue) down to 0 (red), full saturation, a little below full value so that the
    // black text stays readable on the yellow and cyan in the middle.
    return QColor::fromHsvF(float((1.0 - f) * 240.0 / 360.0), 0.85f, 0.95f);
}

TemperatureMapModel::TemperatureMapModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void TemperatureMapModel::setReadings(const QList<StoredReading> &latest, int channels, int positions)
{
    // Views must not read between the change of the dimensions and the refilled cells; the reset
    // brackets both.
    beginResetModel();
    int c = std::max(channels, 0);
    int p = std::max(positions, 0);
    // The table's size must be final before any cell is placed, because the number of positions
    // enters each index.
    for (const StoredReading &r : latest) {
        c = std::max(c, r.channel);
        p = std::max(p, r.position);
    }
    m_channels = c;
    m_positions = p;
    // Default readings have position 0, which cell() takes as "no reading".
    m_cells.assign(size_t(c) * size_t(p), StoredReading{});
    m_temperatures = 0;
    double lo = 0, hi = 0;
    for (const StoredReading &r : latest) {
        if (r.channel < 1 || r.position < 1)
            continue;
        // With 3 positions, channel 2 position 1 lands at 1 * 3 + 0 = 3. Of two readings for one
        // cell the later in the list stays.
        m_cells[size_t(r.channel - 1) * size_t(p) + size_t(r.position - 1)] = r;
        if (r.state != Reading::State::Temperature)
            continue;
        const double t = r.celsius();
        // The first temperature sets both ends, so the initial zeros do not stretch the scale.
        lo = m_temperatures == 0 ? t : std::min(lo, t);
        hi = m_temperatures == 0 ? t : std::max(hi, t);
        ++m_temperatures;
    }
    // Widens a narrow scale around its middle, so that tiny differences do not span blue to red:
    // 21.2 and 21.6 give 20.9 to 21.9. Without temperatures the ends become -0.5 and 0.5.
    if (hi - lo < 1.0) {
        const double mid = (lo + hi) / 2;
        lo = mid - 0.5;
        hi = mid + 0.5;
    }
    m_low = lo;
    m_high = hi;
    endResetModel();
}

int TemperatureMapModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_positions;
}

int TemperatureMapModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_channels;
}

const StoredReading *TemperatureMapModel::cell(int row, int column) const
{
    // An invalid index has row and column -1 and ends here too.
    if (row < 0 || column < 0 || row >= m_positions || column >= m_channels)
        return nullptr;
    const StoredReading &r = m_cells[size_t(column) * size_t(m_positions) + size_t(row)];
    return r.position == 0 ? nullptr : &r;
}

QVariant TemperatureMapModel::data(const QModelIndex &index, int role) const
{
    const StoredReading *r = cell(index.row(), index.column());
    // A cell without a reading still has a background and a tooltip; other roles get an invalid
    // value.
    if (!r) {
        if (role == Qt::BackgroundRole)
            return kMapNoReading;
        if (role == Qt::ToolTipRole)
            return tr("通道%1 %2#\n无读数").arg(index.column() + 1).arg(index.row() + 1);
        return {};
    }
    const bool temperature = r->state == Reading::State::Temperature;
    switch (role) {
    case Qt::DisplayRole:
        return temperature ? hundredthsText(r->hundredths) : stateDisplayText(r->state);
    case Qt::BackgroundRole:
        if (r->state == Reading::State::NotConnected)
            return kMapNotConnected;
        if (r->state == Reading::State::NotRecognised)
            return kMapNotRecognised;
        return temperatureColour(r->celsius(), m_low, m_high);
    case Qt::ToolTipRole: {
        QString t = tr("通道%1 %2#\n").arg(r->channel).arg(r->position);
        t += temperature ? tr("温度：%1 ℃\n").arg(hundredthsText(r->hundredths))
                         : tr("状态：%1\n").arg(stateDisplayText(r->state));
        t += tr("时间：%1").arg(
            QDateTime::fromMSecsSinceEpoch(r->timeMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        if (r->suspect != Suspicion::None)
            t += tr("\n可疑：%1").arg(suspicionName(r->suspect));
        return t;
    }
    case StateRole:
        return int(r->state);
    case SuspectRole:
        return int(r->suspect);
    case TimeRole:
        return r->timeMs;
    case CelsiusRole:
        // Invalid rather than 0 for the other states, since 0 is a real temperature.
        return temperature ? QVariant(r->celsius()) : QVariant();
    default:
        return {};
    }
}

QVariant TemperatureMapModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // The labels are keyed from 1, the sections from 0.
    if (orientation == Qt::Horizontal)
        return m_channelLabels.value(section + 1, tr("通道%1").arg(section + 1));
    return m_positionLabels.value(section + 1, QStringLiteral("%1#").arg(section + 1));
}

void TemperatureMapModel::setLabels(const QHash<int, QString> &channels, const QHash<int, QString> &positions)
{
    m_channelLabels = channels;
    m_positionLabels = positions;
}

} // namespace kx
