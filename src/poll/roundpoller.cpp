/*
 * Keeps a queue of requests for each target and drives all queues from the reply callbacks.
 * startRound() sends the first request of each target, and each callback then sends the next one
 * or finishes its target. The last target to finish empties the map, which marks the poller as
 * idle and emits roundDone().
 */
#include "poll/roundpoller.h"

#include <QPointer>

namespace kx {

RoundPoller::RoundPoller(Send send, QObject *parent)
    : QObject(parent)
    , m_send(std::move(send))
{
}

bool RoundPoller::startRound(const QList<Target> &targets)
{
    if (isRunning())
        return false;
    m_stopping = false;
    // Targets without requests are left out. When an id comes twice, the later target replaces the
    // earlier one.
    for (const Target &t : targets)
        if (!t.requests.isEmpty())
            m_running[t.id] = Running{t.requests, 0, false, t.goOnAfterFailure};
    if (m_running.empty()) {
        emit roundDone();
        return true;
    }
    // The ids are copied because advance() may finish a target and erase it from the map during
    // the walk.
    std::vector<quint64> ids;
    for (const auto &[id, r] : m_running)
        ids.push_back(id);
    for (quint64 id : ids)
        advance(id);
    return true;
}

void RoundPoller::stop()
{
    m_stopping = true;
    std::vector<quint64> idle;
    // A target with a request in flight is left to its callback, which finishes it when the reply
    // or the failure comes.
    for (const auto &[id, r] : m_running)
        if (!r.inFlight)
            idle.push_back(id);
    for (quint64 id : idle)
        finished(id);
}

void RoundPoller::advance(quint64 target)
{
    const auto it = m_running.find(target);
    if (it == m_running.end())
        return;
    Running &r = it->second;
    if (m_stopping || r.next >= r.requests.size()) {
        finished(target);
        return;
    }
    // The request is copied and the position moved on before sending, so a callback made from
    // inside m_send already finds the next request in place.
    const Request request = r.requests[r.next++];
    r.inFlight = true;
    // The transport may hold the callback longer than the poller lives; the QPointer turns null
    // then.
    QPointer<RoundPoller> self(this);
    const bool sent = m_send(target, request.frame, request.waitMs,
                             [self, target, tag = request.tag](const std::optional<QByteArray> &reply) {
                                 if (!self)
                                     return;
                                 const auto it = self->m_running.find(target);
                                 if (it == self->m_running.end())
                                     return;
                                 it->second.inFlight = false;
                                 // Read before the signals, since a receiver may call stop(),
                                 // which erases a target that has nothing in flight.
                                 const bool goOn = it->second.goOnAfterFailure;
                                 if (reply) {
                                     emit self->replied(target, tag, *reply);
                                     self->advance(target);
                                 } else {
                                     emit self->failed(target, tag);
                                     if (goOn)
                                         self->advance(target);
                                     else
                                         self->finished(target);
                                 }
                             });
    // A request that could not be sent ends the target's round, whatever goOnAfterFailure says.
    if (!sent) {
        r.inFlight = false;
        emit failed(target, request.tag);
        finished(target);
    }
}

void RoundPoller::finished(quint64 target)
{
    // Erasing a target that is already gone gives 0, so roundDone() is not emitted a second time.
    if (m_running.erase(target) && m_running.empty())
        emit roundDone();
}

} // namespace kx
