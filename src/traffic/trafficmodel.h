#pragma once
// The table of the traffic log page over the store, with its filter, and the table of the per
// module counters.

#include "traffic/trafficcounters.h"
#include "traffic/trafficstore.h"

#include <QAbstractTableModel>
#include <deque>
#include <functional>

namespace kx {

struct TrafficFilter {
    enum class Direction { All, Sent, Received };
    qint64 module = -1; // module table index, -1 for every module
    Direction direction = Direction::All;
    bool problemsOnly = false;
    bool accepts(const TrafficStore::Record &r) const;
};

// The module's name for an endpoint ("3号仓"), empty where none is known.
using TrafficModuleNamer = std::function<QString(const QString &endpoint)>;
// "192.168.1.20:4001 3号仓", or the endpoint alone.
QString trafficModuleLabel(const TrafficModuleNamer &namer, const QString &endpoint);

class TrafficModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TrafficModel(const TrafficStore &store, QObject *parent = nullptr);

    void setFilter(const TrafficFilter &filter);
    const TrafficFilter &filter() const { return m_filter; }
    void setModuleNamer(TrafficModuleNamer namer) { m_namer = std::move(namer); }

    // Takes in what the store gained and lost since the last call; rows that fell out of the
    // store leave at the top, new ones that pass the filter come at the bottom.
    struct Change {
        int removed = 0;
        int inserted = 0;
    };
    Change sync();
    // The entry took merged bytes after it was shown.
    void noteChanged(quint64 seq);
    // The store was cleared.
    void reset();

    quint64 seqAt(int row) const { return m_shown[size_t(row)]; }
    // The row that shows the entry, -1 when none does.
    int rowOf(quint64 seq) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void rebuild();

    const TrafficStore &m_store;
    TrafficFilter m_filter;
    TrafficModuleNamer m_namer;
    std::deque<quint64> m_shown; // entry numbers, ascending
    quint64 m_seen = 0;          // the store's entries before this one have been looked at
    quint64 m_changed = 0;       // 1 + an entry that changed since the last sync
};

class TrafficCountersModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        Module,
        FramesSent,
        Replies,
        Timeouts,
        CrcFailures,
        OtherModule,
        MedianLatency,
        MaxLatency,
        Count
    };
    TrafficCountersModel(const TrafficStore &store, const TrafficCounters &counters,
                         QObject *parent = nullptr);
    // The counters moved on: new modules are added, every figure is drawn again.
    void refresh();
    void setModuleNamer(TrafficModuleNamer namer) { m_namer = std::move(namer); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const TrafficStore &m_store;
    const TrafficCounters &m_counters;
    TrafficModuleNamer m_namer;
    int m_rows = 0;
};

} // namespace kx
