/*
 * Puts the traffic log and its per module counters before Qt views as two read-only tables. The
 * log's model keeps the sequence numbers of the entries that pass its filter, in rising order, and
 * reads their content from the store when a view asks. New and dropped entries reach the rows
 * through sync(), while a new filter or a reset builds the list afresh. The counters' model
 * likewise holds on to the row count it last announced until refresh() compares it with the
 * counters.
 */
#include "traffic/trafficmodel.h"

#include "traffic/trafficformat.h"

#include <QBrush>
#include <algorithm>
#include <iterator>
#include <cmath>

namespace kx {

// A negative module lets all through. Otherwise it is a table index, while records hold the index
// plus one: filter 0 matches records with 1. Entries without a module hold 0 and so fail any
// module filter.
bool TrafficFilter::accepts(const TrafficStore::Record &r) const
{
    if (module >= 0 && qint64(r.module) != module + 1)
        return false;
    if (direction == Direction::Sent && !isSent(r.type))
        return false;
    if (direction == Direction::Received && !isReceived(r.type))
        return false;
    return !problemsOnly || isProblem(r.type, r.replyVerdict());
}

TrafficModel::TrafficModel(const TrafficStore &store, QObject *parent)
    : QAbstractTableModel(parent)
    , m_store(store)
{
    // Starting at the oldest entry held lets the first sync() bring in what was recorded before
    // the model existed.
    m_seen = store.firstSeq();
}

// Must run between beginResetModel() and endResetModel(), as it replaces the rows without
// announcing them. A pending change is dropped, since the views read every row again.
void TrafficModel::rebuild()
{
    m_shown.clear();
    for (quint64 s = m_store.firstSeq(); s < m_store.endSeq(); ++s) {
        if (m_filter.accepts(m_store.record(s)))
            m_shown.push_back(s);
    }
    m_seen = m_store.endSeq();
    m_changed = 0;
}

void TrafficModel::setFilter(const TrafficFilter &filter)
{
    beginResetModel();
    m_filter = filter;
    rebuild();
    endResetModel();
}

void TrafficModel::reset()
{
    beginResetModel();
    rebuild();
    endResetModel();
}

// Removes first, then reports the changed row, then appends, so that each announced row number
// fits the list as it stands at that moment.
TrafficModel::Change TrafficModel::sync()
{
    Change change;
    const quint64 first = m_store.firstSeq();
    // The numbers rise, so dropped entries form the front of the list: with 3, 5, 8 shown and 5
    // now the oldest, one row goes.
    const auto gone = std::lower_bound(m_shown.begin(), m_shown.end(), first);
    change.removed = int(gone - m_shown.begin());
    if (change.removed > 0) {
        beginRemoveRows({}, 0, change.removed - 1);
        m_shown.erase(m_shown.begin(), gone);
        endRemoveRows();
    }
    if (m_changed) {
        // Looked up after the removal, which shifts rows; -1 means that the entry is filtered out
        // or gone.
        const int row = rowOf(m_changed - 1);
        if (row >= 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        m_changed = 0;
    }
    std::vector<quint64> fresh;
    // Entries may come and go between two calls. If 10 was next and the store now starts at 15,
    // reading 10 to 14 would ask for records it has dropped.
    for (quint64 s = std::max(m_seen, first); s < m_store.endSeq(); ++s) {
        if (m_filter.accepts(m_store.record(s)))
            fresh.push_back(s);
    }
    m_seen = m_store.endSeq();
    if (!fresh.empty()) {
        change.inserted = int(fresh.size());
        const int at = int(m_shown.size());
        beginInsertRows({}, at, at + change.inserted - 1);
        m_shown.insert(m_shown.end(), fresh.begin(), fresh.end());
        endInsertRows();
    }
    return change;
}

void TrafficModel::noteChanged(quint64 seq)
{
    // Only an entry already looked at can be on a row.
    if (seq < m_seen)
        m_changed = seq + 1;
}

// Binary search, which relies on the rising order; -1 if the entry has no row.
int TrafficModel::rowOf(quint64 seq) const
{
    const auto it = std::lower_bound(m_shown.begin(), m_shown.end(), seq);
    return it != m_shown.end() && *it == seq ? int(it - m_shown.begin()) : -1;
}

int TrafficModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int TrafficModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(TrafficColumn::Count);
}

// The namer is not asked about an empty endpoint, and an empty name leaves the endpoint without a
// trailing space.
QString trafficModuleLabel(const TrafficModuleNamer &namer, const QString &endpoint)
{
    const QString name = namer && !endpoint.isEmpty() ? namer(endpoint) : QString();
    return name.isEmpty() ? endpoint : endpoint + u' ' + name;
}

QVariant TrafficModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_shown.size()))
        return {};
    const quint64 seq = m_shown[size_t(index.row())];
    // The store can drop an entry before sync() takes its row away; until then the row reads as
    // blank.
    if (!m_store.holds(seq))
        return {};
    const auto column = TrafficColumn(index.column());
    switch (role) {
    case Qt::DisplayRole:
        if (column == TrafficColumn::Module && m_namer)
            return trafficModuleLabel(m_namer, m_store.entry(seq).module);
        return cellText(m_store.entry(seq), column);
    case Qt::ToolTipRole:
        return cellToolTip(m_store.entry(seq), column);
    case Qt::BackgroundRole: {
        // The record has all the colour needs, so no full entry is fetched.
        const TrafficStore::Record &r = m_store.record(seq);
        const TrafficHighlight h = highlightOf(r.type, r.replyVerdict());
        return h == TrafficHighlight::None ? QVariant() : QVariant(QBrush(highlightColour(h)));
    }
    case Qt::TextAlignmentRole:
        if (column == TrafficColumn::Length || column == TrafficColumn::Latency)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (column == TrafficColumn::Direction)
            return int(Qt::AlignCenter);
        return {};
    default:
        return {};
    }
}

QVariant TrafficModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const QStringList titles = trafficColumnTitles();
    return section >= 0 && section < titles.size() ? QVariant(titles[section]) : QVariant();
}

TrafficCountersModel::TrafficCountersModel(const TrafficStore &store, const TrafficCounters &counters,
                                           QObject *parent)
    : QAbstractTableModel(parent)
    , m_store(store)
    , m_counters(counters)
{
}

void TrafficCountersModel::refresh()
{
    const int rows = int(m_counters.modules().size()) + (m_counters.hasOthers() ? 1 : 0);
    // Folding can take modules from anywhere in the list, so a smaller count resets the whole
    // table. Folding the first of three modules leaves two and the shared row, again three rows:
    // then the dataChanged below covers those that moved up.
    if (rows < m_rows) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
    if (m_rows > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, Count - 1));
}

int TrafficCountersModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TrafficCountersModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Count;
}

QVariant TrafficCountersModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    if (role == Qt::TextAlignmentRole && index.column() != Module)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    // The row after the modules' own: those whose entries have all left the log and that are
    // no longer connected, together.
    const bool others = size_t(index.row()) >= m_counters.modules().size();
    // The 0 is a filler for the shared row, whose label and counts do not use it.
    const quint32 module = others ? 0 : m_counters.modules()[size_t(index.row())];
    const ModuleCounters &c = others ? m_counters.others() : m_counters.of(module);
    switch (index.column()) {
    case Module:
        return others ? tr("其他") : trafficModuleLabel(m_namer, m_store.moduleName(module));
    case FramesSent:
        return QString::number(c.framesSent);
    case Replies:
        return QString::number(c.replies);
    case Timeouts:
        return QString::number(c.timeouts);
    case CrcFailures:
        return QString::number(c.crcFailures);
    case OtherModule:
        return QString::number(c.otherModule);
    case MedianLatency: {
        const auto m = c.medianLatencyMs();
        // A median of whole milliseconds ends in .0 or .5, so one decimal is enough: 12 reads "12"
        // and 12.5 reads "12.5".
        return m ? QString::number(*m, 'f', std::floor(*m) == *m ? 0 : 1) : QString();
    }
    case MaxLatency:
        // The maximum starts at -1, which shows as an empty cell until a latency is counted; 0 ms
        // is a real value.
        return c.maxLatencyMs >= 0 ? QString::number(c.maxLatencyMs) : QString();
    default:
        return {};
    }
}

QVariant TrafficCountersModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // In the order of the columns that data() switches on; tr() below translates them when asked.
    static const char *const titles[] = {QT_TR_NOOP("模块"),           QT_TR_NOOP("发送帧"),
                                         QT_TR_NOOP("回复"),           QT_TR_NOOP("超时"),
                                         QT_TR_NOOP("校验错误"),       QT_TR_NOOP("其他模块"),
                                         QT_TR_NOOP("延迟中位数(ms)"), QT_TR_NOOP("最大延迟(ms)")};
    return section >= 0 && section < int(std::size(titles)) ? QVariant(tr(titles[section])) : QVariant();
}

} // namespace kx
