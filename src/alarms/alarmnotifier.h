#pragma once
// Desktop notifications of new alarms through the desktop's notification service
// (org.freedesktop.Notifications on the session bus). One notification per group of alarms
// raised together; the group's later raises update that notification in place.

#include "rules/alarmengine.h"
#include "rules/sitenames.h"

#include <QObject>
#include <QString>
#include <QTimer>

namespace kx {

class AlarmNotifier : public QObject {
    Q_OBJECT
public:
    // The group's notification is brought up to date at most this often.
    static constexpr int kUpdateMs = 1000;

    explicit AlarmNotifier(QObject *parent = nullptr);

    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }
    // Tells the service about raises: a raise that opens a group is a new notification.
    void raised(const AlarmEvent &event, const SiteNames &names);
    // Notifications sent so far (new ones and updates).
    int sent() const { return m_sent; }

    // The summary and body of a group's notification: one alarm by its place and value, several
    // by the first and their count.
    static QString summaryOf(const AlarmEvent &first, int groupSize);
    static QString bodyOf(const AlarmEvent &first, int groupSize, const SiteNames &names);

signals:
    // The service refused or is not there: once, for the page's state line.
    void unavailable(const QString &reason);

private:
    // The first alarm's words with the size of its group beside them.
    static QString withGroupSize(const QString &one, int groupSize);
    void send(bool update);

    bool m_enabled = true;
    bool m_toldUnavailable = false;
    quint64 m_group = 0;
    AlarmEvent m_first;
    QString m_body;
    int m_groupSize = 0;
    uint m_notificationId = 0; // the service's id of the group's notification; 0 while unknown
    bool m_waiting = false;    // a call is out; an update waits for its id
    bool m_dirty = false;
    int m_sent = 0;
    QTimer m_updateTimer;
};

} // namespace kx
