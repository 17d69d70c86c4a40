/*
 * Holds the rows of the site overview and presents them as a table. A live row is found by its
 * connection id; closed() sets the id to 0 but keeps the row, and when the same IP and address
 * return, setAddress() joins the new row to the old one. Readings are reduced to figures per
 * channel as they arrive, in whole hundredths of a degree, and summary() combines them when a cell
 * is drawn. Changes are announced through dataChanged or the row signals, which views and the
 * summary line rely on.
 */
#include "site/sitemodel.h"

#include "protocol/networks.h"

#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <algorithm>

namespace kx {

namespace {

// Zero or less stands for a time that has not come yet and gives an empty cell.
QString timeText(qint64 ms)
{
    return ms > 0 ? QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QString degrees(double celsius)
{
    return QString::number(celsius, 'f', 2);
}

} // namespace

// Without an address there is no module id; callers that need names all the same fall back to
// address 0 with the row's IP.
std::optional<ModuleId> SiteRow::id() const
{
    if (!address)
        return std::nullopt;
    return ModuleId{ipv4, *address};
}

// Only readings that are temperatures count; if there are none, count stays 0 and the other
// figures mean nothing. The strict comparison keeps the first of equal maxima: 2150, 2310, 2310 at
// positions 1, 2, 3 give lowest 2150, highest 2310, hotPosition 2, sum 6770 and count 3.
ChannelFigures ChannelFigures::of(const QList<Reading> &readings)
{
    ChannelFigures f;
    for (const Reading &r : readings) {
        if (r.state != Reading::State::Temperature)
            continue;
        if (f.count == 0 || r.hundredths < f.lowest)
            f.lowest = r.hundredths;
        if (f.count == 0 || r.hundredths > f.highest) {
            f.highest = r.hundredths;
            f.hotPosition = r.position;
        }
        f.sum += r.hundredths;
        ++f.count;
    }
    return f;
}

// With no temperature in any channel count stays 0, and callers have to test it before using the
// rest.
SiteRow::Summary SiteRow::summary() const
{
    Summary s;
    qint64 sum = 0;
    int lowest = 0, highest = 0;
    // Channels in order, so that the hottest place is the first one to read the highest.
    for (auto it = channels.begin(); it != channels.end(); ++it) {
        const ChannelFigures &f = it.value();
        if (f.count == 0)
            continue;
        if (s.count == 0 || f.lowest < lowest)
            lowest = f.lowest;
        if (s.count == 0 || f.highest > highest) {
            highest = f.highest;
            s.hotChannel = it.key();
            s.hotPosition = f.hotPosition;
        }
        sum += f.sum;
        s.count += f.count;
    }
    if (s.count > 0) {
        s.lowest = lowest / 100.0;
        s.highest = highest / 100.0;
        // Weighted by readings, not by channels: a channel with sum 4000 from 2 readings and one
        // with sum 9000 from 3 give 13000 / 100 / 5 = 26.00, where the mean of the two channel
        // means would be 25.00.
        s.mean = double(sum) / 100.0 / s.count;
    }
    return s;
}

QString siteStateText(SiteRow::State state)
{
    switch (state) {
    case SiteRow::State::Online:
        // A free function has no tr() of its own; the context names the model's class, so that
        // these texts are translated along with its other ones.
        return QCoreApplication::translate("kx::SiteModel", "在线");
    case SiteRow::State::NoAnswer:
        return QCoreApplication::translate("kx::SiteModel", "无应答");
    case SiteRow::State::Gone:
        return QCoreApplication::translate("kx::SiteModel", "已断开");
    }
    return {};
}

SiteModel::SiteModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int SiteModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SiteModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SiteModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The section number is the index, so the order has to follow the Column enum. QT_TR_NOOP only
    // marks the texts for translation; tr() below translates them when they are asked for.
    static const char *const headers[] = {
        QT_TR_NOOP("名称"),     QT_TR_NOOP("设备地址"), QT_TR_NOOP("IP"),
        QT_TR_NOOP("状态"),     QT_TR_NOOP("状态开始"), QT_TR_NOOP("最近读取"),
        QT_TR_NOOP("已读通道"), QT_TR_NOOP("最低温度"), QT_TR_NOOP("最高温度"),
        QT_TR_NOOP("平均温度"), QT_TR_NOOP("最热位置"), QT_TR_NOOP("报警"),
        QT_TR_NOOP("超时"),     QT_TR_NOOP("校验错误"),
    };
    return section >= 0 && section < int(std::size(headers)) ? QVariant(tr(headers[section])) : QVariant();
}

QString SiteModel::cellText(int row, Column column) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return {};
    const SiteRow &r = m_rows[size_t(row)];
    const std::optional<ModuleId> id = r.id();
    switch (column) {
    case Name:
        return id ? m_names.moduleLabel(*id) : m_names.moduleName(ModuleId{r.ipv4, 0});
    case Address:
        return r.address ? QString::number(*r.address) : QString();
    case Ip:
        return ipv4Text(r.ipv4);
    case State:
        return siteStateText(r.state);
    case Since:
        return timeText(r.sinceMs);
    case LastRead:
        return timeText(r.lastReadMs);
    case ChannelsRead:
        return r.channels.isEmpty() ? QString() : QString::number(r.channels.size());
    case Lowest:
    case Highest:
    case Mean:
    case Hottest: {
        const SiteRow::Summary s = r.summary();
        // A row without temperatures leaves all four cells empty instead of showing zeros.
        if (s.count == 0)
            return {};
        if (column == Lowest)
            return degrees(s.lowest);
        if (column == Highest)
            return degrees(s.highest);
        if (column == Mean)
            return degrees(s.mean);
        const ModuleId m = id.value_or(ModuleId{r.ipv4, 0});
        // Both labels go in with one arg() call, so a "%2" typed into a channel's name is not
        // taken for a placeholder.
        return tr("通道%1 位置%2")
            .arg(m_names.channelLabel(m, s.hotChannel), m_names.positionLabel(m, s.hotChannel, s.hotPosition));
    }
    case Alarms:
        // Empty means that the alarms have not been counted for this row, which is not the same as
        // "0".
        return r.alarms ? QString::number(*r.alarms) : QString();
    case Timeouts:
        return QString::number(r.timeouts);
    case CrcFailures:
        return QString::number(r.crcFailures);
    case ColumnCount:
        break;
    }
    return {};
}

QVariant SiteModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return cellText(index.row(), Column(index.column()));
    if (role == Qt::ForegroundRole && index.column() == State) {
        switch (m_rows[size_t(index.row())].state) {
        case SiteRow::State::Online:
            return QColor(0, 128, 0);
        case SiteRow::State::NoAnswer:
            return QColor(200, 120, 0);
        case SiteRow::State::Gone:
            return QColor(200, 0, 0);
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() != Name && index.column() != Hottest)
        return int(Qt::AlignCenter);
    return {};
}

void SiteModel::setNames(const SiteNames &names)
{
    // The rows stay the same ones: the operator's chosen row stays chosen.
    m_names = names;
    // The whole table is announced, as names appear in more than one column. With no rows,
    // index(-1, ...) would not be valid.
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int SiteModel::rowOfConnection(quint64 connection) const
{
    // closed() leaves 0 in the rows of gone modules; without this test, asking for 0 would find
    // the first of them.
    if (connection == 0)
        return -1;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].connection == connection)
            return int(i);
    return -1;
}

void SiteModel::changed(int row)
{
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int SiteModel::addConnection(quint64 connection, const QString &endpoint, quint32 ipv4, qint64 nowMs)
{
    // A connection from that IP that went away before it said who it was and read nothing is
    // taken to be this one's earlier try: a module that hangs up again and again keeps one row.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        const SiteRow &r = m_rows[size_t(i)];
        if (r.connection == 0 && r.ipv4 == ipv4 && !r.address && r.channels.isEmpty()) {
            beginRemoveRows({}, i, i);
            m_rows.erase(m_rows.begin() + i);
            endRemoveRows();
        }
    }
    // Taken after the removals above, which may have shortened the list.
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    SiteRow r;
    r.ipv4 = ipv4;
    r.endpoint = endpoint;
    r.connection = connection;
    r.sinceMs = nowMs;
    m_rows.push_back(std::move(r));
    endInsertRows();
    return row;
}

// Gives a row its address, or joins it to the row the same module left behind. A join removes the
// newer row, so row numbers obtained earlier, such as the one addConnection() returned, may no
// longer hold.
void SiteModel::setAddress(quint64 connection, int address)
{
    const int row = rowOfConnection(connection);
    if (row < 0)
        return;
    SiteRow &fresh = m_rows[size_t(row)];
    if (fresh.address == address)
        return;
    const auto before = std::find_if(m_rows.begin(), m_rows.end(), [&](const SiteRow &r) {
        return r.connection == 0 && r.ipv4 == fresh.ipv4 && r.address == address;
    });
    // Only a row that had no address so far is joined to an old one; a row whose address changes
    // keeps its place and takes the new address.
    if (before == m_rows.end() || fresh.address) {
        fresh.address = address;
        changed(row);
        return;
    }
    // The module came back: its old row goes on with this connection.
    before->connection = connection;
    before->endpoint = fresh.endpoint;
    before->state = fresh.state;
    before->sinceMs = fresh.sinceMs;
    before->timeouts += fresh.timeouts;
    before->crcFailures += fresh.crcFailures;
    for (auto it = fresh.channels.begin(); it != fresh.channels.end(); ++it)
        before->channels[it.key()] = it.value();
    before->lastReadMs = std::max(before->lastReadMs, fresh.lastReadMs);
    // Has to come before the erase, which may invalidate both the iterator before and the
    // reference fresh.
    changed(int(before - m_rows.begin()));
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void SiteModel::setState(quint64 connection, SiteRow::State state, qint64 nowMs)
{
    const int row = rowOfConnection(connection);
    // A repeated state returns here, so sinceMs stays the time at which the state began.
    if (row < 0 || m_rows[size_t(row)].state == state)
        return;
    m_rows[size_t(row)].state = state;
    m_rows[size_t(row)].sinceMs = nowMs;
    changed(row);
}

void SiteModel::closed(quint64 connection, qint64 nowMs)
{
    const int row = rowOfConnection(connection);
    if (row < 0)
        return;
    SiteRow &r = m_rows[size_t(row)];
    r.state = SiteRow::State::Gone;
    r.sinceMs = nowMs;
    // The address, figures and counts stay. From here on, late events for the old id find no row
    // and are ignored.
    r.connection = 0;
    changed(row);
}

void SiteModel::readings(quint64 connection, int channel, const QList<Reading> &readings, qint64 timeMs)
{
    const int row = rowOfConnection(connection);
    if (row < 0 || channel < 1)
        return;
    SiteRow &r = m_rows[size_t(row)];
    // Replaces the channel's earlier figures whole. A read without a single temperature still
    // counts as a channel read, with count 0.
    r.channels[channel] = ChannelFigures::of(readings);
    r.lastReadMs = timeMs;
    changed(row);
}

void SiteModel::countTimeout(quint64 connection)
{
    const int row = rowOfConnection(connection);
    if (row < 0)
        return;
    ++m_rows[size_t(row)].timeouts;
    changed(row);
}

void SiteModel::countCrcFailure(quint64 connection)
{
    const int row = rowOfConnection(connection);
    if (row < 0)
        return;
    ++m_rows[size_t(row)].crcFailures;
    changed(row);
}

void SiteModel::setAlarmCount(const ModuleId &module, int count)
{
    // Does not stop at the first match, as more than one row can have the same module id, for
    // example when a connected row's address changes to that of a gone one. Rows without an
    // address never match.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].id() == module) {
            m_rows[i].alarms = count;
            changed(int(i));
        }
    }
}

} // namespace kx
