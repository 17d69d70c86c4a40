#pragma once
// Rounds of requests over many modules at once: each module's requests go one at a time, the
// next as soon as the previous is answered or its wait is over; every module runs in parallel,
// so a round over many modules costs about what the slowest one costs. How a frame reaches a
// module and how its reply is cut out is the transport's business, so the same rounds serve
// any program that talks to modules.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <functional>
#include <map>
#include <optional>

namespace kx {

class RoundPoller : public QObject {
    Q_OBJECT
public:
    struct Request {
        int tag = 0; // the caller's own, say the channel
        QByteArray frame;
        int waitMs = 300;
    };
    struct Target {
        quint64 id = 0;
        QList<Request> requests;
        // A failed request ends the target's round unless it is to go on with the next.
        bool goOnAfterFailure = false;
    };
    // Sends frame to the target; calls done once, with the whole reply or nothing (no answer in
    // time, target gone). False: nothing was sent and done is not called.
    using Done = std::function<void(const std::optional<QByteArray> &reply)>;
    using Send = std::function<bool(quint64 target, const QByteArray &frame, int waitMs, Done done)>;

    explicit RoundPoller(Send send, QObject *parent = nullptr);

    // Starts a round; false while one runs. A target whose request fails sends nothing more
    // this round (it is tried again in the next), unless it goes on after failures.
    bool startRound(const QList<Target> &targets);
    bool isRunning() const { return !m_running.empty(); }
    // Ends the round after the requests in their wait: no further request goes out.
    void stop();

signals:
    void replied(quint64 target, int tag, const QByteArray &reply);
    void failed(quint64 target, int tag);
    void roundDone();

private:
    struct Running {
        QList<Request> requests;
        qsizetype next = 0;
        bool inFlight = false;
        bool goOnAfterFailure = false;
    };
    void advance(quint64 target);
    void finished(quint64 target);

    Send m_send;
    std::map<quint64, Running> m_running;
    bool m_stopping = false;
};

} // namespace kx
