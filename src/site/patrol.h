#pragma once
// The patrol "巡检": every patrolSeconds, a round that reads every configured channel of every
// connected module whose address is known, all modules at once with one request in flight each.
// Its replies go where the command pages' reads go (history, overview); a module that fails is a
// state in its row and is read again in the next round. It never opens a message box. Whether it
// runs is kept in patrol.state in the settings directory and restored at start-up.

#include "poll/roundpoller.h"
#include "rules/moduleid.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>

namespace kx {

class Session;
class SiteModel;

inline constexpr int kDefaultPatrolSeconds = 600;
inline constexpr int kShortestPatrolSeconds = 10;
inline const QString kPatrolStateFile = QStringLiteral("patrol.state");

class Patrol : public QObject {
    Q_OBJECT
public:
    // How long a read waits for its reply.
    static constexpr int kReadWaitMs = 500;

    Patrol(Session &session, SiteModel &model, QObject *parent = nullptr);

    void setIntervalSeconds(int seconds);
    int intervalSeconds() const { return m_timer.interval() / 1000; }
    // Starts (a round at once, then one every interval) and stops; both are remembered.
    void start();
    void stop();
    bool isRunning() const { return m_running; }
    // A round now, as the interval starts one: nothing while the patrol is stopped or a round
    // still goes.
    void roundNow() { round(); }
    // Starts when patrol.state says it ran when the tool last stopped.
    void restore();
    int roundsDone() const { return m_rounds; }
    // True while the recorder of readings has more waiting than it should: the patrol's next
    // frame waits for it (kRecorderWaitMs at a time), so that every reply it reads is kept.
    static constexpr int kRecorderWaitMs = 10;
    void setRecorderBusy(std::function<bool()> busy) { m_recorderBusy = std::move(busy); }

signals:
    void runningChanged(bool running);
    // The modules a round reads, as it starts; an empty list when the patrol stops.
    void roundStarted(const QList<ModuleId> &modules);
    void roundDone();

private:
    void round();
    void save();
    void send(quint64 connection, const QByteArray &frame, int waitMs, RoundPoller::Done done);
    Session &m_session;
    SiteModel &m_model;
    RoundPoller *m_poller;
    QTimer m_timer;
    bool m_running = false;
    int m_rounds = 0;
    std::function<bool()> m_recorderBusy;
};

} // namespace kx
