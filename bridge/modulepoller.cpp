#include "bridge/modulepoller.h"

#include "net/moduleserver.h"
#include "protocol/addressframes.h"
#include "protocol/temperature.h"

#include <QDateTime>

namespace kx {

namespace {

constexpr uint8_t kReadFunction = 0x03;
constexpr uint8_t kExceptionBit = 0x80;

qint64 wallClockMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

ModulePoller::ModulePoller(ModuleServer &server, int slot, quint64 connection, const QString &endpoint,
                           quint32 ip, const Timing &timing, PollerSink &sink, QObject *parent)
    : QObject(parent)
    , m_server(server)
    , m_slot(slot)
    , m_connection(connection)
    , m_endpoint(endpoint)
    , m_ip(ip)
    , m_timing(timing)
    , m_sink(sink)
    , m_rounds([this](quint64, const QByteArray &frame, int waitMs,
                      RoundPoller::Done done) { return sendFrame(frame, waitMs, std::move(done)); })
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        switch (m_step) {
        case Step::Idle:
            beginRound();
            break;
        case Step::Address:
        case Step::Channel:
            waitEnded();
            break;
        case Step::Guard:
            complete(std::nullopt);
            break;
        }
    });
    connect(&m_rounds, &RoundPoller::roundDone, this, &ModulePoller::roundDone);
    m_clock.start();
}

void ModulePoller::start()
{
    beginRound();
}

void ModulePoller::beginRound()
{
    if (m_rounds.isRunning())
        return; // a frame is in its wait still
    m_roundStart = m_clock.elapsed();
    m_answered = false;
    m_gone = false;
    m_readingChannels = false;
    if (!m_address) {
        m_rounds.startRound({{m_connection, {{0, readAddressFrame(), m_timing.replyTimeoutMs}}}});
        return;
    }
    readChannels();
}

void ModulePoller::readChannels()
{
    m_readingChannels = true;
    m_channel = 0;
    // A channel that fails does not keep the module's other channels from being read.
    RoundPoller::Target target{m_connection, {}, true};
    for (int channel = 1; channel <= m_plan.channels; ++channel)
        target.requests.append(
            {channel, readFrame(uint8_t(*m_address), kReadFunction, uint8_t(channel), 1, uint8_t(m_plan.sensors)),
             m_timing.replyTimeoutMs});
    m_rounds.startRound({target});
}

void ModulePoller::roundDone()
{
    if (m_gone)
        return; // its close ends this poller
    if (!m_readingChannels && m_address) {
        readChannels();
        return;
    }
    endRound();
}

bool ModulePoller::sendFrame(const QByteArray &frame, int waitMs, RoundPoller::Done done)
{
    // Whatever is half gathered answers nothing any more.
    m_framer = ReplyFramer();
    m_framer.expect(frame);
    if (m_server.connectionId(m_slot) != m_connection || m_server.send(m_slot, frame) != frame.size()) {
        // The connection is gone; its close ends this poller. Until its deletion the slot may
        // hold the next module's connection already, which gets nothing of this one's.
        m_step = Step::Idle;
        m_timer.stop();
        m_gone = true;
        return false;
    }
    ++m_sent;
    if (m_readingChannels)
        ++m_channel;
    m_step = m_readingChannels ? Step::Channel : Step::Address;
    m_done = std::move(done);
    m_sink.frameSent(*this, frame);
    m_timer.start(waitMs);
    return true;
}

void ModulePoller::complete(const std::optional<QByteArray> &reply)
{
    m_timer.stop();
    m_step = Step::Idle;
    if (const RoundPoller::Done done = std::exchange(m_done, {}))
        done(reply);
}

void ModulePoller::dataArrived(const QByteArray &bytes)
{
    if (m_step != Step::Address && m_step != Step::Channel) {
        // Nothing is asked now: a reply after its time-out, or bytes nobody asked for.
        m_framer = ReplyFramer();
        return;
    }
    const qint64 now = wallClockMs();
    const quint64 asked = m_sent;
    for (const ReplyFramer::Piece &piece : m_framer.feed(bytes)) {
        if (m_sent != asked || (m_step != Step::Address && m_step != Step::Channel))
            break; // answered; the rest is not for the frame that goes now
        if (piece.kind == ReplyFramer::Piece::Kind::Whole)
            replyWhole(piece.bytes, now);
        else
            failed(ChannelRead::Outcome::BadCrc, piece.bytes, now);
    }
}

void ModulePoller::replyWhole(const QByteArray &reply, qint64 now)
{
    const uint8_t function = uint8_t(reply.at(1));
    if (m_step == Step::Address) {
        const auto address = reportedAddress(reply, kReadAddressFunction);
        if (address && *address >= 1 && *address < kWildcardAddress) {
            m_timer.stop();
            m_answered = true;
            m_address = *address;
            m_plan = m_sink.addressKnown(*this, *address);
            complete(reply);
        } else if (function == (kReadAddressFunction | kExceptionBit) || address) {
            failed(ChannelRead::Outcome::Exception, reply, now);
        }
        return; // anything else answers another frame: the wait goes on
    }
    if (uint8_t(reply.at(0)) != *m_address)
        return;
    if (function == kReadFunction) {
        m_timer.stop();
        m_answered = true;
        m_sink.channelRead(
            *this, {ChannelRead::Outcome::Reply, m_channel, now, decodeReadings(reply, m_plan.sensors)});
        if (m_step == Step::Channel)
            complete(reply);
    } else if (function == (kReadFunction | kExceptionBit)) {
        m_answered = true;
        failed(ChannelRead::Outcome::Exception, reply, now);
    }
}

void ModulePoller::waitEnded()
{
    ChannelRead::Outcome outcome = ChannelRead::Outcome::Timeout;
    QByteArray bytes = m_framer.pending();
    for (const ReplyFramer::Piece &piece : m_framer.flush()) {
        if (piece.kind == ReplyFramer::Piece::Kind::BadCrc) {
            outcome = ChannelRead::Outcome::BadCrc;
            bytes = piece.bytes;
        }
    }
    failed(outcome, bytes, wallClockMs());
}

void ModulePoller::failed(ChannelRead::Outcome outcome, const QByteArray &bytes, qint64 now)
{
    m_timer.stop();
    const Step step = m_step;
    m_sink.replyFailed(*this, outcome, bytes);
    if (step == Step::Address) {
        complete(std::nullopt); // the round ends with it
        return;
    }
    m_sink.channelRead(
        *this, {outcome, m_channel, now, {}, outcome == ChannelRead::Outcome::Timeout && !bytes.isEmpty()});
    if (m_step != Step::Channel)
        return;
    if (outcome == ChannelRead::Outcome::Exception) {
        complete(std::nullopt);
        return;
    }
    // A reply that is late or broken may still be on its way: its bytes must not be taken for
    // the next channel's, which has the same form. What comes in this pause is dropped; the
    // next frame goes after it.
    m_step = Step::Guard;
    m_framer = ReplyFramer();
    m_timer.start(std::max(10, m_timing.replyTimeoutMs / 2));
}

void ModulePoller::endRound()
{
    m_step = Step::Idle;
    m_timer.stop();
    const qint64 now = m_clock.elapsed();
    if (m_answered) {
        m_silentRounds = 0;
        m_everAnswered = true;
        m_lastAnswer = now;
    } else {
        ++m_silentRounds;
        // A peer that never answers, or no longer does, would hold its descriptor for ever.
        if (!m_everAnswered && m_silentRounds >= m_timing.offlineAfter) {
            m_sink.tooQuiet(*this, false);
            return;
        }
        if (m_silentRounds == m_timing.offlineAfter) {
            // It may come back with another address; ask again.
            m_address.reset();
            m_sink.silent(*this);
        }
        if (m_everAnswered && m_timing.closeSilentAfterMs > 0 &&
            now - m_lastAnswer >= m_timing.closeSilentAfterMs) {
            m_sink.tooQuiet(*this, true);
            return;
        }
    }
    const qint64 next = m_roundStart + m_timing.pollIntervalMs;
    m_timer.start(int(std::max<qint64>(0, next - now)));
}

} // namespace kx
