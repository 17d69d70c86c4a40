#pragma once
// The rows of the page "站点总览": one per module, kept when it goes away and continued when it
// dials back in from the same IP with the same device address.

#include "protocol/readings.h"
#include "rules/moduleid.h"
#include "rules/sitenames.h"

#include <QAbstractTableModel>
#include <QMap>
#include <optional>
#include <vector>

namespace kx {

// What the overview keeps of a channel's latest reply: its temperatures summed up, not the
// readings (a module of 1,600 sensors would hold 19 KB of them for five figures).
struct ChannelFigures {
    int count = 0;               // temperatures
    int lowest = 0, highest = 0; // hundredths
    qint64 sum = 0;              // hundredths
    int hotPosition = 0;         // the first position that read `highest`
    static ChannelFigures of(const QList<Reading> &readings);
};

struct SiteRow {
    enum class State { Online, NoAnswer, Gone };
    quint32 ipv4 = 0;
    std::optional<int> address; // learned from the module, or from a reply's byte 0
    QString endpoint;           // of the current or last connection
    quint64 connection = 0;     // 0 once gone
    State state = State::Online;
    qint64 sinceMs = 0; // when the state began
    qint64 lastReadMs = 0;
    QMap<int, ChannelFigures> channels; // the latest reply of every channel read
    std::optional<int> alarms;          // active alarms, once someone counts them
    quint64 timeouts = 0;
    quint64 crcFailures = 0;

    std::optional<ModuleId> id() const;
    struct Summary {
        int count = 0; // temperatures
        double lowest = 0, highest = 0, mean = 0;
        int hotChannel = 0, hotPosition = 0;
    };
    Summary summary() const;
};

QString siteStateText(SiteRow::State state);

class SiteModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        Name,
        Address,
        Ip,
        State,
        Since,
        LastRead,
        ChannelsRead,
        Lowest,
        Highest,
        Mean,
        Hottest,
        Alarms,
        Timeouts,
        CrcFailures,
        ColumnCount
    };

    explicit SiteModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setNames(const SiteNames &names);
    const SiteNames &names() const { return m_names; }

    // Changes go through these, so that the view follows.
    int addConnection(quint64 connection, const QString &endpoint, quint32 ipv4, qint64 nowMs);
    // The module on the connection has this address: a row of the same IP and address that went
    // away continues with it, and the connection's new row goes.
    void setAddress(quint64 connection, int address);
    void setState(quint64 connection, SiteRow::State state, qint64 nowMs);
    void closed(quint64 connection, qint64 nowMs);
    void readings(quint64 connection, int channel, const QList<Reading> &readings, qint64 timeMs);
    void countTimeout(quint64 connection);
    void countCrcFailure(quint64 connection);
    void setAlarmCount(const ModuleId &module, int count);

    const std::vector<SiteRow> &rows() const { return m_rows; }
    int rowOfConnection(quint64 connection) const;
    // The text of a cell as the page shows it.
    QString cellText(int row, Column column) const;

private:
    void changed(int row);
    std::vector<SiteRow> m_rows;
    SiteNames m_names;
};

} // namespace kx
