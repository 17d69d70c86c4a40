#pragma once
// The alarm engine: readings, suspect marks and times in, alarm transitions out. No window, no
// socket, no clock of its own: the tool's page and kx90n-bridge feed it and act on what it
// returns. docs/alarms.md describes the behaviour.
//
// An alarm is one (module, channel, position, kind); CommLoss has channel and position 0. Its
// life, as alarm management has it:
//
//   raised ──► ActiveUnacknowledged ──ack──► ActiveAcknowledged ──clear──► (gone)
//                    │clear                        ▲ raised again
//                    ▼                             │
//              ClearedUnacknowledged ──ack──► (gone)
//   any state ──shelve──► Shelved ──until passes or unshelve──► the state its condition calls for
//
// A limit is raised after delayReadings consecutive readings past it and clears only below the
// limit minus the deadband. Suspect readings neither raise, clear nor count. While a module's
// CommLoss is active its sensor alarms are suppressed: not counted, not notified.

#include "protocol/readings.h"
#include "rules/alarmrules.h"
#include "rules/moduleid.h"
#include "rules/sitenames.h"
#include "rules/texttable.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kx {

enum class AlarmState : uint8_t {
    Normal, // cleared and acknowledged: the alarm is gone
    ActiveUnacknowledged,
    ActiveAcknowledged,
    ClearedUnacknowledged,
    Shelved,
};
// "未确认", "已确认", "已恢复未确认", "已搁置", "已结束".
QString alarmStateText(AlarmState s);

struct AlarmKey {
    ModuleId module;
    int channel = 0;  // from 1; 0 for CommLoss
    int position = 0; // from 1; 0 for CommLoss
    AlarmKind kind = AlarmKind::High;
    bool operator==(const AlarmKey &) const = default;
};
size_t qHash(const AlarmKey &k, size_t seed = 0);

struct Alarm {
    AlarmKey key;
    quint64 id = 0;     // new for each raise from Normal
    QString moduleName; // from the names, when raised
    AlarmState state = AlarmState::Normal;
    bool conditionActive = false; // the reading is past the limit (kept while shelved too)
    bool suppressed = false;      // its module's CommLoss is active
    double value =
        0; // °C at the last transition; minutes without a reply for CommLoss; NaN for a sensor state
    double limit = 0; // °C the value crossed (for Rise24h: the reading a day before plus rise24h)
    qint64 raisedMs = 0;
    qint64 changedMs = 0;
    QString acknowledgedBy;
    qint64 acknowledgedMs = 0;
    qint64 shelvedUntilMs = 0;
    QString shelvedBy;
    quint64 group = 0; // the notification group of its raise
};

struct AlarmEvent {
    enum class Type : uint8_t { Raised, Cleared, Acknowledged, Shelved, Unshelved };
    Type type = Type::Raised;
    qint64 timeMs = 0;
    Alarm alarm;          // as it is after the transition
    QString operatorName; // for Acknowledged, Shelved and an Unshelved asked for
    // Raised only: the first raise of a new notification group, and the size of the group so far.
    bool opensGroup = false;
    int groupSize = 0;
};
// "报警", "恢复", "确认", "搁置", "取消搁置".
QString alarmEventTypeText(AlarmEvent::Type t);
// "报警：高温、超高温", or empty for none.
QString alarmTooltipText(const QList<AlarmKind> &kinds);

// The temperatures of one channel's sensors nearest to targetMs within toleranceMs either side,
// not suspect, by position (index 0 unused); NaN where the history has none in that window (a gap)
// and for positions past the end. One query for a whole channel: it is asked for on the window
// thread.
using HistoryLookup = std::function<std::vector<double>(const ModuleId &module, int channel, qint64 targetMs,
                                                        qint64 toleranceMs)>;

class AlarmEngine {
    Q_DECLARE_TR_FUNCTIONS(kx::AlarmEngine)

public:
    static constexpr qint64 kRiseSpanMs = 24 * 3600 * 1000LL;
    static constexpr qint64 kRiseToleranceMs = 3600 * 1000LL;
    // How long the readings of a day before are used before they are looked up again.
    static constexpr qint64 kRiseRefreshMs = 10 * 60 * 1000LL;
    // Raises within this time of a group's first raise join that group: one notification.
    static constexpr qint64 kGroupWindowMs = 5000;
    static constexpr int kMaxPosition = 255;
    // The highest channel whose readings are checked (a reply names its channel in one byte).
    static constexpr int kMaxChannel = 8191;

    explicit AlarmEngine(AlarmRules rules = {}, SiteNames names = {}, HistoryLookup history = {});
    ~AlarmEngine();
    AlarmEngine(const AlarmEngine &) = delete;
    AlarmEngine &operator=(const AlarmEngine &) = delete;

    // New rules or names apply from the next reading on; alarms already raised stay until their
    // conditions clear under the new limits.
    void setRules(AlarmRules rules);
    void setNames(SiteNames names);
    void setHistory(HistoryLookup history);

    // A module that dialled in: CommLoss counts from here until its first whole reply.
    void moduleConnected(const ModuleId &module, qint64 timeMs);
    // One whole reply of a read of `channel`: positions 1.. as decoded, the positions judged
    // suspect. Counts as the module's reply for CommLoss.
    QList<AlarmEvent> evaluateReply(const ModuleId &module, int channel, qint64 timeMs,
                                    const QList<Reading> &readings, const QList<int> &suspectPositions = {});
    // CommLoss and the end of shelving; call it every few seconds.
    QList<AlarmEvent> tick(qint64 timeMs);
    // A position that read a temperature before this engine started (from the history), so that a
    // "未接" after a restart is a lost sensor.
    void noteSensorRead(const ModuleId &module, int channel, int position);

    std::optional<AlarmEvent> acknowledge(const AlarmKey &key, const QString &operatorName, qint64 timeMs);
    std::optional<AlarmEvent> shelve(const AlarmKey &key, qint64 untilMs, const QString &operatorName,
                                     qint64 timeMs);
    std::optional<AlarmEvent> unshelve(const AlarmKey &key, const QString &operatorName, qint64 timeMs);

    // Every alarm not Normal, newest raise first.
    QList<Alarm> alarms() const;
    // One alarm as it is now, or nullptr when it is Normal. The engine keeps its alarms in a
    // compact form of its own: the pointer is good until the next call of alarm() or the next
    // change of the engine, whichever comes first.
    const Alarm *alarm(const AlarmKey &key) const;
    // Unacknowledged, not shelved and not suppressed: what the counter on the main window shows.
    int unacknowledgedCount() const;
    // Not Normal.
    int count() const { return m_count; }
    // Not Normal, of one module (CommLoss included): the overview's count.
    int countOf(const ModuleId &module) const;
    // countOf of every module that has an alarm, in one pass.
    QHash<ModuleId, int> countsByModule() const;
    // The kinds whose condition stands at one position, High first: for the value box's tooltip.
    QList<AlarmKind> conditionsAt(const ModuleId &module, int channel, int position) const;
    // The engine's time: the latest time it was given; it never goes back.
    qint64 now() const { return m_nowMs; }

private:
    struct Sensor;
    struct Channel;
    struct Module;
    struct Packed;
    // An alarm as a whole. The engine keeps most alarms packed beside their channel's sensors
    // (Packed, 24 bytes: a flood holds tens of thousands); one whose figures do not fit there,
    // and CommLoss, is kept whole in m_wide. Its module's name is a number in m_texts, which holds
    // each distinct text once; who acknowledged or shelved it, and when, is kept apart (Handling)
    // for the few alarms an operator has touched.
    struct Stored {
        quint64 id = 0;
        double value = 0;
        double limit = 0;
        qint64 raisedMs = 0;
        qint64 changedMs = 0;
        quint64 group = 0;
        quint32 moduleName = 0; // 0: a null text
        AlarmState state = AlarmState::Normal;
        bool conditionActive = false;
        bool suppressed = false;
    };
    struct Handling {
        qint64 acknowledgedMs = 0;
        qint64 shelvedUntilMs = 0;
        quint32 acknowledgedBy = 0; // in m_texts
        quint32 shelvedBy = 0;
        bool isEmpty() const { return !acknowledgedMs && !shelvedUntilMs && !acknowledgedBy && !shelvedBy; }
    };
    // Keeps an alarm's Handling only while something is in it.
    void setHandling(const AlarmKey &key, const std::function<void(Handling &)> &change);
    Alarm alarmOf(const AlarmKey &key, const Stored &s) const;
    qint64 advance(qint64 timeMs);
    Module &module(const ModuleId &id);
    Channel &channel(Module &m, int channel);
    void refreshLimits(Module &m);
    void evaluateLevel(QList<AlarmEvent> &out, Module &m, int channel, int position, Sensor &s,
                       AlarmKind kind, double value, const std::optional<double> &limit, double deadband,
                       int delay);
    void evaluateState(QList<AlarmEvent> &out, Module &m, int channel, int position, Sensor &s,
                       AlarmKind kind, bool present, bool enabled, int delay);
    void raise(QList<AlarmEvent> &out, Module &m, const AlarmKey &key, double value, double limit);
    void clear(QList<AlarmEvent> &out, const AlarmKey &key, double value);
    void setSuppressed(const ModuleId &module, bool suppressed);
    // Every key the engine makes packs: addresses 0..255, channels 0..kMaxChannel, positions
    // 0..kMaxPosition. Another key names no alarm.
    static std::optional<quint64> packKey(const AlarmKey &key);
    static AlarmKey unpackKey(quint64 packed);
    // The engine's channel of a module, nullptr when it has none.
    Channel *findChannel(const ModuleId &module, int channel) const;
    // Where the packed alarm of a key is in its channel's row, or would go; *there: it is.
    static std::vector<Packed>::iterator packedAt(std::vector<Packed> &alarms, const AlarmKey &key,
                                                  bool *there);
    // The alarm at a key, or nothing when it is Normal.
    std::optional<Stored> load(const AlarmKey &key) const;
    // Keeps an alarm that is not Normal, where it fits: packed with its channel or whole.
    void put(const AlarmKey &key, const Stored &a);
    void erase(const AlarmKey &key);
    // f(key, alarm) for every alarm not Normal, in no order.
    void forEachAlarm(const std::function<void(const AlarmKey &, const Stored &)> &f) const;

    AlarmRules m_rules;
    SiteNames m_names;
    HistoryLookup m_history;
    quint64 m_generation = 1; // of rules and names, for the limits each channel keeps
    qint64 m_nowMs = 0;
    quint64 m_nextId = 1;
    quint64 m_group = 0;
    qint64 m_groupStartMs = 0;
    int m_groupSize = 0;
    QHash<ModuleId, std::shared_ptr<Module>> m_modules;
    // The alarms not kept packed with their channel, keyed by packKey.
    QHash<quint64, Stored> m_wide;
    int m_count = 0; // alarms not Normal, packed or whole
    // Packed alarms keep their raise as the time after this: the raise of the first one.
    bool m_packedBase = false;
    qint64 m_packedBaseMs = 0;
    // Alarms that wait for the operator (unacknowledged and not suppressed), kept as they change.
    int m_unacknowledged = 0;
    static bool asksOperator(const Stored &a);
    QHash<AlarmKey, Handling> m_handling;
    QSet<AlarmKey> m_shelved;
    // Every text an alarm has named, once; index 0 is the null text. Module names and operators
    // are few, so the list stays short whatever the number of alarms.
    TextTable m_texts;
    mutable Alarm m_looked; // what alarm() points to
};

} // namespace kx
