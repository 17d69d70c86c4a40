#pragma once
// The rows of page "报警": the alarms the filters let through, newest raise first.

#include "rules/alarmengine.h"
#include "rules/sitenames.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <optional>

namespace kx {

struct AlarmFilter {
    std::optional<AlarmKind> kind;
    // 0 all, 1 unacknowledged (active or cleared), 2 active, 3 acknowledged, 4 shelved
    int state = 0;
    std::optional<ModuleId> module;
    QString text; // part of the module's, channel's or position's label
    bool accepts(const Alarm &a, const SiteNames &names) const;
};

// How urgent an alarm is: 3 (超高温, 通信中断), 2 (高温, 温升过快), 1 (传感器丢失, 未识别).
int alarmUrgency(AlarmKind kind);
// The row's colours: unacknowledged alarms stand out by urgency, acknowledged ones are pale,
// cleared-unacknowledged ones keep the urgency's text colour on white, shelved and suppressed
// ones are grey.
QColor alarmBackground(const Alarm &a);
QColor alarmForeground(const Alarm &a);

class AlarmModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Raised, Module, Channel, Position, Value, Limit, Kind, State, ColumnCount };
    explicit AlarmModel(QObject *parent = nullptr);

    void setAlarms(QList<Alarm> alarms, const SiteNames *names);
    const QList<Alarm> &alarms() const { return m_alarms; }
    const Alarm &alarmAt(int row) const { return m_alarms[row]; }
    int rowOf(const AlarmKey &key) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static QString valueText(const Alarm &a);
    static QString limitText(const Alarm &a);
    static QString stateText(const Alarm &a);

private:
    QList<Alarm> m_alarms;
    const SiteNames *m_names = nullptr;
};

} // namespace kx
