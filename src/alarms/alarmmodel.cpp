/*
 * Decides which alarms a list shows and how each row looks. AlarmFilter::accepts picks the alarms,
 * and AlarmModel holds a finished list handed over whole by setAlarms, working out texts and
 * colours on demand in data(). The model neither sorts nor filters, so the row order is the
 * caller's. Names come from a SiteNames that the model points to but does not own, and the colours
 * come from free functions built on one urgency scale of 1 to 3.
 */
#include "alarms/alarmmodel.h"

#include <QDateTime>
#include <QFont>
#include <cmath>

namespace kx {

// Tests one criterion after another and rejects at the first that fails, so all criteria that are
// set must hold together. The label lookups come last and are skipped for alarms already rejected.
bool AlarmFilter::accepts(const Alarm &a, const SiteNames &names) const
{
    if (kind && a.key.kind != *kind)
        return false;
    // The numbers are positions in the page's state list, which AlarmPage::filter() passes
    // straight through, so the two orders must stay in step. State 2 looks at conditionActive
    // rather than at the state, so a shelved alarm whose condition still holds passes it.
    switch (state) {
    case 1:
        if (a.state != AlarmState::ActiveUnacknowledged && a.state != AlarmState::ClearedUnacknowledged)
            return false;
        break;
    case 2:
        if (!a.conditionActive)
            return false;
        break;
    case 3:
        if (a.state != AlarmState::ActiveAcknowledged)
            return false;
        break;
    case 4:
        if (a.state != AlarmState::Shelved)
            return false;
        break;
    default:
        break;
    }
    if (module && !(a.key.module == *module))
        return false;
    if (!text.isEmpty()) {
        const ModuleId &m = a.key.module;
        // Joined with spaces into one string, so a search may run across neighbouring names: with
        // channel label A1 and position label B2, the text "1 b" matches. A name stored in the
        // alarm wins over the looked-up label, as in data().
        const QString place = (a.moduleName.isEmpty() ? names.moduleLabel(m) : a.moduleName) + u' ' + m.key() +
                              u' ' + names.channelLabel(m, a.key.channel) + u' ' +
                              names.positionLabel(m, a.key.channel, a.key.position);
        if (!place.contains(text, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

int alarmUrgency(AlarmKind kind)
{
    switch (kind) {
    case AlarmKind::HighHigh:
    case AlarmKind::CommLoss:
        return 3;
    case AlarmKind::High:
    case AlarmKind::Rise24h:
        return 2;
    default:
        return 1;
    }
}

namespace {

QColor urgencyColour(int urgency)
{
    switch (urgency) {
    case 3:
        return QColor(255, 0, 0);
    case 2:
        return QColor(255, 140, 0);
    default:
        return QColor(230, 200, 0);
    }
}

} // namespace

QColor alarmBackground(const Alarm &a)
{
    // Tested before the state, so a suppressed alarm is grey even while active and unacknowledged.
    // alarmForeground starts with the same test; the two must agree, or grey text would land on a
    // coloured row.
    if (a.state == AlarmState::Shelved || a.suppressed)
        return QColor(235, 235, 235);
    const QColor c = urgencyColour(alarmUrgency(a.key.kind));
    switch (a.state) {
    case AlarmState::ActiveUnacknowledged:
        return c;
    case AlarmState::ActiveAcknowledged:
        // Keeps the hue and sets saturation to 50 of 255 at full brightness: red (255, 0, 0)
        // becomes about (255, 205, 205).
        return QColor::fromHsv(c.hsvHue(), 50, 255);
    default:
        return QColor(255, 255, 255);
    }
}

QColor alarmForeground(const Alarm &a)
{
    if (a.state == AlarmState::Shelved || a.suppressed)
        return QColor(128, 128, 128);
    if (a.state == AlarmState::ActiveUnacknowledged)
        return alarmUrgency(a.key.kind) == 3 ? QColor(255, 255, 255) : QColor(0, 0, 0);
    // darker(130) divides the brightness by 1.3, so a red of 255 comes out near 196 and the text
    // stays legible on white.
    if (a.state == AlarmState::ClearedUnacknowledged)
        return urgencyColour(alarmUrgency(a.key.kind)).darker(130);
    return QColor(0, 0, 0);
}

AlarmModel::AlarmModel(QObject *parent) : QAbstractTableModel(parent) {}

// The reset makes attached views drop their selection, which is why AlarmPage::refresh saves the
// selected keys first. names is kept as a bare pointer and read whenever a view asks for data, so
// it must stay alive until the next call here replaces it. With null, data() falls back to keys
// and numbers.
void AlarmModel::setAlarms(QList<Alarm> alarms, const SiteNames *names)
{
    beginResetModel();
    m_alarms = std::move(alarms);
    m_names = names;
    endResetModel();
}

// Finds an alarm by its key because rows move with each setAlarms. Returns -1 when it is not in
// the list, for example because the filter now hides it.
int AlarmModel::rowOf(const AlarmKey &key) const
{
    for (qsizetype k = 0; k < m_alarms.size(); ++k) {
        if (m_alarms[k].key == key)
            return int(k);
    }
    return -1;
}

int AlarmModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_alarms.size());
}

int AlarmModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString AlarmModel::valueText(const Alarm &a)
{
    // For a lost connection the value is in minutes and is rounded down, so 7.9 reads 7. Two kinds
    // show a word instead of a number; for the rest, NaN or infinity leaves the cell empty.
    switch (a.key.kind) {
    case AlarmKind::CommLoss:
        return tr("%1分钟").arg(int(std::floor(a.value)));
    case AlarmKind::SensorLost:
        return tr("未接");
    case AlarmKind::Unrecognised:
        return tr("未识");
    default:
        return std::isfinite(a.value) ? QString::number(a.value, 'f', 2) : QString();
    }
}

QString AlarmModel::limitText(const Alarm &a)
{
    switch (a.key.kind) {
    case AlarmKind::CommLoss:
        return tr("%1分钟").arg(int(a.limit));
    case AlarmKind::SensorLost:
    case AlarmKind::Unrecognised:
        return QString();
    default:
        return std::isfinite(a.limit) ? QString::number(a.limit, 'f', 2) : QString();
    }
}

QString AlarmModel::stateText(const Alarm &a)
{
    QString text = alarmStateText(a.state);
    if (a.state == AlarmState::Shelved && a.shelvedUntilMs > 0)
        text += tr("至%1").arg(QDateTime::fromMSecsSinceEpoch(a.shelvedUntilMs).toString(QStringLiteral("HH:mm")));
    if (a.state == AlarmState::ActiveAcknowledged && !a.acknowledgedBy.isEmpty())
        text += tr("（%1）").arg(a.acknowledgedBy);
    if (a.suppressed)
        text += tr("（通信中断）");
    return text;
}

QVariant AlarmModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_alarms.size())
        return {};
    const Alarm &a = m_alarms[index.row()];
    const ModuleId &m = a.key.module;
    // A lost connection concerns the whole module, so its channel and position cells stay empty.
    const bool commLoss = a.key.kind == AlarmKind::CommLoss;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (index.column()) {
        case Raised:
            return QDateTime::fromMSecsSinceEpoch(a.raisedMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case Module:
            return a.moduleName.isEmpty() ? (m_names ? m_names->moduleLabel(m) : m.key()) : a.moduleName;
        case Channel:
            return commLoss ? QString() : m_names ? m_names->channelLabel(m, a.key.channel) : QString::number(a.key.channel);
        case Position:
            return commLoss ? QString()
                   : m_names ? m_names->positionLabel(m, a.key.channel, a.key.position)
                             : QString::number(a.key.position);
        case Value:
            return valueText(a);
        case Limit:
            return limitText(a);
        case Kind:
            return alarmKindText(a.key.kind);
        case State:
            return stateText(a);
        default:
            return {};
        }
    case Qt::ToolTipRole:
        if (index.column() == Module)
            return m.key();
        if (a.state == AlarmState::ActiveAcknowledged)
            return tr("%1 确认于 %2")
                .arg(a.acknowledgedBy, QDateTime::fromMSecsSinceEpoch(a.acknowledgedMs)
                                           .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        if (a.state == AlarmState::Shelved)
            return tr("%1 搁置至 %2")
                .arg(a.shelvedBy, QDateTime::fromMSecsSinceEpoch(a.shelvedUntilMs)
                                      .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        return {};
    case Qt::BackgroundRole:
        return alarmBackground(a);
    case Qt::ForegroundRole:
        return alarmForeground(a);
    case Qt::FontRole:
        if (a.state == AlarmState::ActiveUnacknowledged || a.state == AlarmState::ClearedUnacknowledged) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == Value || index.column() == Limit)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant AlarmModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // One entry per Column value, in the same order, since the section number indexes this array
    // directly. QT_TR_NOOP only marks the words for translation; tr() looks them up at each call.
    static const char *const kHeaders[] = {QT_TR_NOOP("报警时间"), QT_TR_NOOP("模块"), QT_TR_NOOP("通道"),
                                           QT_TR_NOOP("位置"),     QT_TR_NOOP("数值"), QT_TR_NOOP("限值"),
                                           QT_TR_NOOP("类型"),     QT_TR_NOOP("状态")};
    return section >= 0 && section < ColumnCount ? QVariant(tr(kHeaders[section])) : QVariant();
}

} // namespace kx
