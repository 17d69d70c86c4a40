#pragma once
// The polling of one module connection, on its own: the device address through the wildcard
// read-address frame, then one read per configured channel, round after round. A module's wait
// holds up no other: each connection has its own timer, and the reply time-out is a time-out, not
// a sleep: the next frame goes as soon as a reply is whole. The order of the frames is the round
// poller's, as in the tool's patrol; this is the line beneath it: how a frame goes out on the
// connection, how its reply is cut out and judged, and the rounds' counts of silence.

#include "bridge/bridgeconfig.h"
#include "protocol/readings.h"
#include "protocol/replyframing.h"

#include "poll/roundpoller.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

namespace kx {

class ModuleServer;
class ModulePoller;

struct ChannelRead {
    enum class Outcome {
        Reply,     // a whole reply with a good CRC
        Timeout,   // nothing whole in time
        BadCrc,    // a reply's worth of bytes whose CRC did not match
        Exception, // the module answered with an exception code
    };
    Outcome outcome = Outcome::Timeout;
    int channel = 0;
    qint64 timeMs = 0; // when the reply was whole, or when the wait ended
    QList<Reading> readings;
    bool partial = false; // a time-out with the start of a reply in hand
};

// What the poller tells the bridge.
class PollerSink {
public:
    virtual ~PollerSink() = default;
    // The module's device address; the plan says how many channels and sensors to read.
    virtual ModulePlan addressKnown(ModulePoller &poller, int address) = 0;
    virtual void channelRead(ModulePoller &poller, const ChannelRead &read) = 0;
    // offlineAfter rounds in a row went without any answer.
    virtual void silent(ModulePoller &poller) = 0;
    // The connection is worth no descriptor: nothing whole has come on it in offlineAfter rounds
    // (everAnswered false), or nothing for closeSilentAfterMs after earlier answers. The poller
    // polls no more; the sink closes the connection.
    virtual void tooQuiet(ModulePoller &poller, bool everAnswered) = 0;
    virtual void frameSent(ModulePoller &poller, const QByteArray &frame) = 0;
    virtual void replyFailed(ModulePoller &poller, ChannelRead::Outcome outcome, const QByteArray &bytes) = 0;
};

class ModulePoller : public QObject {
    Q_OBJECT
public:
    struct Timing {
        int pollIntervalMs = 10000;
        int replyTimeoutMs = 300;
        int offlineAfter = 2;
        qint64 closeSilentAfterMs = 600000; // 0: never
    };
    ModulePoller(ModuleServer &server, int slot, quint64 connection, const QString &endpoint, quint32 ip,
                 const Timing &timing, PollerSink &sink, QObject *parent = nullptr);

    void start();
    void dataArrived(const QByteArray &bytes);

    int slot() const { return m_slot; }
    quint64 connection() const { return m_connection; }
    const QString &endpoint() const { return m_endpoint; }
    quint32 ip() const { return m_ip; }
    std::optional<int> address() const { return m_address; }
    // The key the bridge files this module under while it answers ("<ip>-<address>"); empty
    // while it is unknown or silent.
    QString key;

private:
    enum class Step { Idle, Address, Channel, Guard };
    void beginRound();
    void readChannels();
    void roundDone();
    // The round poller's transport.
    bool sendFrame(const QByteArray &frame, int waitMs, RoundPoller::Done done);
    // Hands the frame's outcome to the round poller: the next frame follows.
    void complete(const std::optional<QByteArray> &reply);
    void replyWhole(const QByteArray &reply, qint64 now);
    void waitEnded();
    void failed(ChannelRead::Outcome outcome, const QByteArray &bytes, qint64 now);
    void endRound();

    ModuleServer &m_server;
    const int m_slot;
    const quint64 m_connection;
    const QString m_endpoint;
    const quint32 m_ip;
    const Timing m_timing;
    PollerSink &m_sink;

    ReplyFramer m_framer;
    QTimer m_timer;
    RoundPoller m_rounds;
    RoundPoller::Done m_done; // of the frame in its wait or its guard pause
    quint64 m_sent = 0;       // frames sent, to tell one frame's bytes from the next's
    bool m_gone = false;      // a frame could not be sent: the connection is closing
    bool m_readingChannels = false; // this round's address is known
    Step m_step = Step::Idle;
    std::optional<int> m_address;
    ModulePlan m_plan;
    int m_channel = 0;
    bool m_answered = false; // something came this round
    int m_silentRounds = 0;
    bool m_everAnswered = false;
    qint64 m_lastAnswer = 0; // on m_clock
    QElapsedTimer m_clock;
    qint64 m_roundStart = 0;
};

} // namespace kx
