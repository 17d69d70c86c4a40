#pragma once
// The JSON form of alarms that kx90n-bridge publishes: each transition on "<prefix>/<module>/alarm",
// the set of active alarms retained on "<prefix>/<module>/alarms". Field order and number form
// are fixed:
//   {"time": "2024-05-01T12:00:00.123Z", "kind": "high", "channel": 2, "position": 5,
//    "value": 36.20, "limit": 35.00, "state": "active"}
// "channel" and "position" are null for "commLoss", "value" and "limit" for a sensor state.

#include "rules/alarmengine.h"

#include <QByteArray>
#include <QList>

namespace kx {

// "2024-05-01T12:00:00.123Z"
QByteArray alarmTimeText(qint64 msSinceEpoch);

// One transition, stamped with its time; "state" says whether the condition is active after it.
QByteArray alarmEventJson(const AlarmEvent &event);
// One alarm as it stands, stamped with the time it was raised.
QByteArray alarmJson(const Alarm &alarm);
// The alarms of one module whose condition is active, as an array ("[]" when none), oldest first.
QByteArray activeAlarmsJson(const QList<Alarm> &alarms, const ModuleId &module);

// The transitions a bridge publishes: a raise and a clear. Acknowledging and shelving are the
// operator's, in the tool.
inline bool isPublishedTransition(const AlarmEvent &e)
{
    return e.type == AlarmEvent::Type::Raised || e.type == AlarmEvent::Type::Cleared;
}

} // namespace kx
