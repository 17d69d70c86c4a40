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
            nextChannel();
            break;
        }
    });
    m_clock.start();
}

void ModulePoller::start()
{
    beginRound();
}

void ModulePoller::beginRound()
{
    m_roundStart = m_clock.elapsed();
    m_answered = false;
    if (!m_address) {
        sendFrame(Step::Address, readAddressFrame());
        return;
    }
    m_channel = 0;
    nextChannel();
}

void ModulePoller::sendFrame(Step step, const QByteArray &frame)
{
    // Whatever is half gathered answers nothing any more.
    m_framer = ReplyFramer();
    m_framer.expect(frame);
    m_step = step;
    if (m_server.connectionId(m_slot) != m_connection || m_server.send(m_slot, frame) != frame.size()) {
        // The connection is gone; its close ends this poller. Until its deletion the slot may
        // hold the next module's connection already, which gets nothing of this one's.
        m_step = Step::Idle;
        m_timer.stop();
        return;
    }
    m_sink.frameSent(*this, frame);
    m_timer.start(m_timing.replyTimeoutMs);
}

void ModulePoller::dataArrived(const QByteArray &bytes)
{
    if (m_step != Step::Address && m_step != Step::Channel) {
        // Nothing is asked now: a reply after its time-out, or bytes nobody asked for.
        m_framer = ReplyFramer();
        return;
    }
    const qint64 now = wallClockMs();
    const Step asked = m_step;
    const int channel = m_channel;
    for (const ReplyFramer::Piece &piece : m_framer.feed(bytes)) {
        if (m_step != asked || m_channel != channel)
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
            m_channel = 0;
            nextChannel();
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
            nextChannel();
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
        endRound();
        return;
    }
    m_sink.channelRead(
        *this, {outcome, m_channel, now, {}, outcome == ChannelRead::Outcome::Timeout && !bytes.isEmpty()});
    if (m_step != Step::Channel)
        return;
    if (outcome == ChannelRead::Outcome::Exception) {
        nextChannel();
        return;
    }
    // A reply that is late or broken may still be on its way: its bytes must not be taken for
    // the next channel's, which has the same form. What comes in this pause is dropped.
    m_step = Step::Guard;
    m_framer = ReplyFramer();
    m_timer.start(std::max(10, m_timing.replyTimeoutMs / 2));
}

void ModulePoller::nextChannel()
{
    ++m_channel;
    if (m_channel > m_plan.channels) {
        endRound();
        return;
    }
    sendFrame(Step::Channel,
              readFrame(uint8_t(*m_address), kReadFunction, uint8_t(m_channel), 1, uint8_t(m_plan.sensors)));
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
