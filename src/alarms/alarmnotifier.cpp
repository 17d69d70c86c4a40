/*
 * Turns raised alarms into desktop notifications over the D-Bus session bus, tracking one group of
 * alarms at a time. raised() sends at once for a new group; otherwise it records the larger count,
 * marks it dirty and lets the timer send the update. An update replaces the earlier notification
 * through the id the service returned. That id arrives asynchronously, so m_waiting holds updates
 * back until the reply, whose handler restarts the timer if something changed meanwhile.
 */
#include "alarms/alarmnotifier.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>
#include <cmath>

namespace kx {

namespace {

// Used in send() as both the bus name and the interface name.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// "3号仓 通道2 东1缆 位置5 第5层"
QString placeOf(const Alarm &a, const SiteNames &names)
{
    const ModuleId &m = a.key.module;
    const QString module = a.moduleName.isEmpty() ? names.moduleLabel(m) : a.moduleName;
    if (a.key.kind == AlarmKind::CommLoss)
        return module;
    // The arg() overload with several strings fills all markers in one pass, so a label that
    // itself contains "%2" is left intact.
    return QCoreApplication::translate("kx::AlarmNotifier", "%1 通道%2 位置%3")
        .arg(module, names.channelLabel(m, a.key.channel), names.positionLabel(m, a.key.channel, a.key.position));
}

QString valueOf(const Alarm &a)
{
    switch (a.key.kind) {
    case AlarmKind::CommLoss:
        return QCoreApplication::translate("kx::AlarmNotifier", "%1分钟无应答").arg(int(std::floor(a.value)));
    case AlarmKind::SensorLost:
        return QCoreApplication::translate("kx::AlarmNotifier", "未接");
    case AlarmKind::Unrecognised:
        return QCoreApplication::translate("kx::AlarmNotifier", "未识");
    default:
        return QCoreApplication::translate("kx::AlarmNotifier", "%1 °C（限值%2 °C）")
            .arg(a.value, 0, 'f', 2)
            .arg(a.limit, 0, 'f', 2);
    }
}

} // namespace

AlarmNotifier::AlarmNotifier(QObject *parent) : QObject(parent)
{
    m_updateTimer.setSingleShot(true);
    m_updateTimer.setInterval(kUpdateMs);
    // While a call is out this sends nothing and leaves m_dirty set, so the reply handler can
    // start the timer again.
    connect(&m_updateTimer, &QTimer::timeout, this, [this] {
        if (m_dirty && !m_waiting)
            send(true);
    });
}

QString AlarmNotifier::summaryOf(const AlarmEvent &first, int groupSize)
{
    if (groupSize > 1)
        return tr("%1条新报警").arg(groupSize);
    return tr("报警：%1").arg(alarmKindText(first.alarm.key.kind));
}

QString AlarmNotifier::bodyOf(const AlarmEvent &first, int groupSize, const SiteNames &names)
{
    return withGroupSize(QStringLiteral("%1 %2 %3")
                             .arg(alarmKindText(first.alarm.key.kind), placeOf(first.alarm, names),
                                  valueOf(first.alarm)),
                         groupSize);
}

QString AlarmNotifier::withGroupSize(const QString &one, int groupSize)
{
    return groupSize > 1 ? tr("%1 等%2条").arg(one, QString::number(groupSize)) : one;
}

void AlarmNotifier::raised(const AlarmEvent &e, const SiteNames &names)
{
    if (!m_enabled || e.type != AlarmEvent::Type::Raised)
        return;
    if (e.opensGroup || e.alarm.group != m_group) {
        m_group = e.alarm.group;
        m_first = e;
        m_groupSize = std::max(1, e.groupSize);
        // Without this the new group would replace the previous group's notification.
        m_notificationId = 0;
        // The first alarm's words; the group's count joins them when the notification goes out.
        m_body = bodyOf(e, 1, names);
        m_dirty = true;
        // A new group is a new notification, even while the last group's call is out.
        m_waiting = false;
        send(false);
        return;
    }
    m_groupSize = std::max(m_groupSize, e.groupSize);
    m_dirty = true;
    // A running timer is not restarted; otherwise a steady stream of raises would keep pushing the
    // update back.
    if (!m_updateTimer.isActive())
        m_updateTimer.start();
}

void AlarmNotifier::send(bool update)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // The flag is shared with the failed-reply branch below and is not reset, so unavailable
        // is emitted at most once per notifier.
        if (!m_toldUnavailable) {
            m_toldUnavailable = true;
            emit unavailable(tr("没有桌面会话总线，不发桌面通知"));
        }
        return;
    }
    const bool urgent = m_first.alarm.key.kind == AlarmKind::HighHigh ||
                        m_first.alarm.key.kind == AlarmKind::CommLoss || m_groupSize > 1;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    QVariantMap hints;
    // urgency: 1 normal, 2 critical (a critical one stays until the operator closes it)
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(urgent ? 2 : 1)));
    hints.insert(QStringLiteral("category"), QStringLiteral("device.error"));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("kx90n"));
    // D-Bus arguments are typed: the id must be an unsigned 32-bit number and the urgency a byte,
    // hence the casts. Id 0 asks for a new notification, which is also what an update gets if the
    // group's first call failed. The final -1 leaves the display time to the service.
    call << QStringLiteral("KX90N") << uint(update ? m_notificationId : 0) << QStringLiteral("dialog-warning")
         << summaryOf(m_first, m_groupSize)
         << withGroupSize(m_body, m_groupSize) << QStringList()
         << hints << int(-1);
    // Cleared when the call goes out, not when it is answered, so a raise arriving in between sets
    // it again and is not lost.
    m_dirty = false;
    m_waiting = true;
    ++m_sent;
    const quint64 group = m_group;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, group] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        // A late reply for an earlier group must not store its id, or the current group's updates
        // would overwrite that older notification.
        if (group != m_group)
            return;
        m_waiting = false;
        // A failed call is not retried by itself; the group's next raise starts the timer again.
        if (reply.isError()) {
            if (!m_toldUnavailable) {
                m_toldUnavailable = true;
                emit unavailable(tr("桌面通知失败：%1").arg(reply.error().message()));
            }
            return;
        }
        m_notificationId = reply.value();
        if (m_dirty && !m_updateTimer.isActive())
            m_updateTimer.start();
    });
}

} // namespace kx
