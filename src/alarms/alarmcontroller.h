#pragma once
// The alarms of the tool: one AlarmEngine fed by every whole reply the Parts' reads show, its
// journal in history.sqlite, the counter's number, desktop notifications, a sound, and the
// value boxes' tooltips. It runs from start-up whether or not page "报警" was ever shown; the
// page only reads from it and asks it to acknowledge and shelve.

#include "alarms/alarmjournal.h"
#include "alarms/alarmnotifier.h"
#include "rules/alarmengine.h"
#include "rules/alarmrules.h"
#include "rules/sitenames.h"
#include "session/exchange.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kx {

class HistoryController;
class Session;
class SetupSettings;

struct AlarmSettings {
    bool notify = true; // "alarmNotify": a desktop notification for each new alarm or group
    bool sound = false; // "alarmSound": the desktop's bell with it
    static AlarmSettings read(const SetupSettings &setup, QStringList *problems);
};

class AlarmController : public QObject {
    Q_OBJECT
public:
    // CommLoss and the end of shelving are looked at this often.
    static constexpr int kTickMs = 5000;
    // Journal rows are handed to the journal's writer together after this long ...
    static constexpr int kJournalFlushMs = 200;
    // ... or once this many wait, so that a flood of alarms waits in bounded memory.
    static constexpr int kJournalFlushRows = 2048;

    explicit AlarmController(Session &session, QObject *parent = nullptr);
    ~AlarmController() override;

    // Reads alarms.ini (writing the defaults when it is missing) and names.ini from the settings
    // directory, opens the journal beside the history and starts the checks. What cannot be read
    // goes into *problems; the checks run on with the rest.
    void start(const QString &settingsDir, const AlarmSettings &settings, HistoryController *history,
               QStringList *problems);

    void setOperatorName(const QString &name) { m_operator = name; }
    const QString &operatorName() const { return m_operator; }
    // The clock of the checks and the journal; the wall clock unless set (tests move it on).
    void setClock(std::function<qint64()> now) { m_clock = std::move(now); }
    qint64 now() const;

    AlarmEngine &engine() { return m_engine; }
    const AlarmEngine &engine() const { return m_engine; }
    const SiteNames &names() const { return m_names; }
    // Names edited from the tool: they apply from the next reading on.
    void setNames(const SiteNames &names)
    {
        m_names = names;
        m_engine.setNames(names);
    }
    AlarmJournal &journal() { return m_journal; }
    // Journal rows not in the file yet: those still to be handed over and those with the writer.
    qsizetype journalWaiting() const
    {
        return m_unwritten.size() + (m_journalWriter ? m_journalWriter->waiting() : 0);
    }
    AlarmNotifier &notifier() { return m_notifier; }
    const AlarmSettings &settings() const { return m_settings; }
    // Why the journal or the notifications do not work; empty when they do.
    const QString &stateText() const { return m_state; }

    // By the logged-in operator, now; the number of alarms that changed.
    int acknowledge(const QList<AlarmKey> &keys);
    int shelve(const QList<AlarmKey> &keys, qint64 forMs);
    int unshelve(const QList<AlarmKey> &keys);

    void tick();
    // Writes everything that waits.
    void flushJournal();
    JournalExportResult exportJournal(const QString &path);

    // What the Parts' reads feed in; public for the benchmark.
    void onReadings(const ReadingsEvent &event);
    // The modules the patrol reads (empty once it stops): each falls silent for CommLoss when
    // no whole reply comes, whatever the command pages' polling does. One that hung up stays watched
    // after the patrol lets it go, until it answers again.
    void setPatrolled(const QList<ModuleId> &modules);

signals:
    // The list of alarms changed (a raise, clear, acknowledgement, shelving).
    void alarmsChanged();
    // Every transition, as the engine gave it (for tests and the benchmark).
    void transitions(const QList<AlarmEvent> &events);
    // byOperator: the change is the operator's own (an acknowledgement, a shelving).
    void unacknowledgedChanged(int count, bool byOperator);
    void stateChanged(const QString &text);

private:
    void handJournal();
    void journalFailed(const QString &reason);
    void handle(const QList<AlarmEvent> &events, bool byOperator = false);
    void setState(const QString &text);
    void updateTooltips(const ModuleId &id, int group, const QList<Reading> &readings);
    std::vector<double> dayBefore(const ModuleId &id, int channel, qint64 targetMs, qint64 toleranceMs);
    void seedFromHistory();
    bool polling() const;
    void onConnected(const QString &endpoint);
    void onClosed(const QString &endpoint);
    void keepIdleModulesHeard(qint64 now);

    Session &m_session;
    AlarmSettings m_settings;
    AlarmEngine m_engine;
    SiteNames m_names;
    AlarmJournal m_journal;
    AlarmNotifier m_notifier;
    HistoryController *m_history = nullptr;
    QString m_operator;
    QString m_state;
    std::function<qint64()> m_clock;
    QTimer m_tickTimer;
    QTimer m_journalTimer;
    JournalQueue m_unwritten;
    std::unique_ptr<JournalWriter> m_journalWriter;
    bool m_journalFailed = false;
    int m_lastCount = -1;

    // The alarm line each value box's tooltip carries.
    struct Tip {
        QString line;            // the alarm line written last time
        QList<AlarmKind> kinds;  // what it said
        QString left;            // the whole tooltip as it was left
    };
    std::array<std::vector<Tip>, 10> m_tips;
    // CommLoss in the tool: a module counts as lost when it falls silent while the Parts' polling
    // reads it. A module nobody polls (the operator reads another one, or none) is not silent.
    QSet<ModuleId> m_watched;
    QSet<ModuleId> m_patrolled;
    QSet<ModuleId> m_known;
    QHash<quint32, int> m_connected; // connections per IPv4 address
    QHash<ModuleId, qint64> m_historyIds;
    QHash<QPair<ModuleId, int>, int> m_positions; // positions of a channel's last reply
};

} // namespace kx
