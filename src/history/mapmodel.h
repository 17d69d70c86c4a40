#pragma once
// The temperature map: the newest reading of every channel and position of one module, channels
// as columns and positions down them, as the cables hang. Temperatures are coloured on a scale
// from the lowest to the highest one shown; "未接" and "未识" have colours of their own, outside
// the scale.

#include "history/historytypes.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QColor>
#include <QList>
#include <vector>

namespace kx {

inline const QColor kMapNoReading(255, 255, 255);
inline const QColor kMapNotConnected(216, 216, 216);
inline const QColor kMapNotRecognised(112, 112, 112);

// Blue at lo through cyan, green and yellow to red at hi; values outside are held at the ends.
QColor temperatureColour(double celsius, double lo, double hi);

class TemperatureMapModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        StateRole = Qt::UserRole + 1, // Reading::State as int; invalid where no reading came
        SuspectRole,                  // Suspicion as int
        TimeRole,                     // milliseconds since the epoch
        CelsiusRole,                  // double, for a temperature
    };

    explicit TemperatureMapModel(QObject *parent = nullptr);

    // The headers: "通道2 东1缆" by channel, "5# 第5层" by position; the numbers alone elsewhere.
    void setLabels(const QHash<int, QString> &channels, const QHash<int, QString> &positions);
    // At least `channels` columns and `positions` rows, more where the readings go further.
    void setReadings(const QList<StoredReading> &latest, int channels = 0, int positions = 0);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The scale's ends: the lowest and highest temperature shown (a degree apart at least).
    double low() const { return m_low; }
    double high() const { return m_high; }
    bool hasTemperatures() const { return m_temperatures > 0; }

private:
    const StoredReading *cell(int row, int column) const;

    int m_channels = 0;
    int m_positions = 0;
    // m_cells[column * m_positions + row]; position 0 marks a cell without a reading.
    std::vector<StoredReading> m_cells;
    double m_low = 0;
    double m_high = 1;
    int m_temperatures = 0;
    QHash<int, QString> m_channelLabels, m_positionLabels;
};

} // namespace kx
