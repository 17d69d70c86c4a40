/*
 * Builds the JSON text of alarms by appending pieces to a QByteArray. alarmEventJson() and
 * alarmJson() share json() and differ in the time they hand it; activeAlarmsJson() filters and
 * sorts first, then joins the results of alarmJson().
 */
#include "rules/alarmjson.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace kx {

namespace {

void appendNumber(QByteArray &out, double v)
{
    // JSON has no form for NaN or infinity, so both become null.
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    // The 'f' format keeps exponents out: 36.2 gives "36.20".
    out += QByteArray::number(v, 'f', 2);
}

void appendPlace(QByteArray &out, int n)
{
    // Numbers count from 1; json() passes 0 for a CommLoss alarm to get null.
    if (n > 0)
        out += QByteArray::number(n);
    else
        out += "null";
}

QByteArray json(qint64 timeMs, const Alarm &a, bool active)
{
    const bool comm = a.key.kind == AlarmKind::CommLoss;
    QByteArray out;
    out.reserve(140);
    out += "{\"time\": \"";
    out += alarmTimeText(timeMs);
    out += "\", \"kind\": \"";
    out += alarmKindKey(a.key.kind).latin1();
    out += "\", \"channel\": ";
    appendPlace(out, comm ? 0 : a.key.channel);
    out += ", \"position\": ";
    appendPlace(out, comm ? 0 : a.key.position);
    out += ", \"value\": ";
    appendNumber(out, a.value);
    out += ", \"limit\": ";
    appendNumber(out, a.limit);
    out += ", \"state\": \"";
    out += active ? "active" : "cleared";
    out += "\"}";
    return out;
}

} // namespace

QByteArray alarmTimeText(qint64 msSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::UTC).toString(Qt::ISODateWithMs).toLatin1();
}

QByteArray alarmEventJson(const AlarmEvent &e)
{
    return json(e.timeMs, e.alarm, e.alarm.conditionActive);
}

QByteArray alarmJson(const Alarm &a)
{
    return json(a.raisedMs, a, a.conditionActive);
}

QByteArray activeAlarmsJson(const QList<Alarm> &alarms, const ModuleId &module)
{
    // The pointers lead into the caller's list, which outlives this call, so no Alarm is copied
    // for the sort.
    QList<const Alarm *> mine;
    for (const Alarm &a : alarms) {
        if (a.key.module == module && a.conditionActive)
            mine.append(&a);
    }
    std::sort(mine.begin(), mine.end(), [](const Alarm *a, const Alarm *b) {
        // Alarms raised in the same millisecond are ordered by id, so equal sets give equal text.
        return a->raisedMs != b->raisedMs ? a->raisedMs < b->raisedMs : a->id < b->id;
    });
    QByteArray out = "[";
    for (qsizetype i = 0; i < mine.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += alarmJson(*mine[i]);
    }
    out += ']';
    return out;
}

} // namespace kx
