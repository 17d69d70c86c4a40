#pragma once
// The bridge's alarms: the alarm engine fed with every channel read, its raises and clears
// published on "<prefix>/<module>/alarm", and each module's active alarms retained on
// "<prefix>/<module>/alarms" (a JSON array, "[]" when none), so that a dashboard that connects
// late sees them at once. The rules come from the file alarmsFile= names.
//
// Nobody acknowledges or shelves here: that is the operator's, in the tool. The readings of
// about a day before, for rise24h, are the bridge's own: one sample of each channel every
// kSampleMs, kept in memory for a day and an hour; after a start nothing rises until a day
// has passed.

#include "rules/alarmengine.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <limits>

namespace kx {

class BridgeLog;
class MqttPublisher;

class AlarmPublisher : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 5000;
    static constexpr qint64 kSampleMs = 15 * 60 * 1000LL;

    AlarmPublisher(MqttPublisher &publisher, BridgeLog &log, QObject *parent = nullptr);

    // Reads the rules (a bad line is logged with its number, the rest is taken) and starts the
    // checks. False with *error when the file cannot be read.
    // "[module NAME]" goes by the names file's names, with the bridge's [names] before them.
    bool start(const QString &rulesPath, const SiteNames &siteNames, const QHash<QString, QString> &moduleNames,
               QString *error);
    bool start(const QString &rulesPath, const QHash<QString, QString> &moduleNames, QString *error)
    {
        return start(rulesPath, SiteNames(), moduleNames, error);
    }
    bool isStarted() const { return m_started; }

    // The clock of the checks; the wall clock unless set (tests move it on).
    void setClock(std::function<qint64()> now) { m_clock = std::move(now); }
    qint64 now() const;

    // A module known under `topic` ("<prefix>/<module>") is on a connection: its silence counts
    // from here. Its first time in this run also publishes its active alarms (none, so far).
    void moduleOnline(const ModuleId &module, const QByteArray &topic);
    void channelRead(const ModuleId &module, int channel, const QList<Reading> &readings,
                     const QList<int> &suspectPositions);
    void tick();

    const AlarmEngine &engine() const { return m_engine; }

private:
    static constexpr qint16 kNone = std::numeric_limits<qint16>::min();
    struct Sample {
        qint64 timeMs = 0;
        std::vector<qint16> hundredths; // by position (index 0 unused); kNone: none
    };
    void handle(const QList<AlarmEvent> &events);
    void publishActive(const ModuleId &module);
    void remember(const ModuleId &module, int channel, qint64 timeMs, const QList<Reading> &readings,
                  const QList<int> &suspect);
    std::vector<double> dayBefore(const ModuleId &module, int channel, qint64 targetMs, qint64 toleranceMs) const;

    MqttPublisher &m_publisher;
    BridgeLog &m_log;
    AlarmEngine m_engine;
    AlarmRules m_rules; // the engine's, to keep samples only of channels whose rise is judged
    SiteNames m_names;
    std::function<qint64()> m_clock;
    QTimer m_tickTimer;
    bool m_started = false;
    QHash<ModuleId, QByteArray> m_topics;
    QHash<QPair<ModuleId, int>, std::deque<Sample>> m_samples;
};

} // namespace kx
