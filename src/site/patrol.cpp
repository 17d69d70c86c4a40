/*
 * Turns the site model's rows into rounds of read frames and publishes the decoded replies through
 * the session. The timer, start() and roundNow() all lead into round(), which hands the poller one
 * target per connected row with a known address. The poller sends through the callback that ends
 * in send(), and its replied signal brings each reply back to be decoded. m_running gates the
 * rounds; save() writes it to the state file, from which restore() decides whether to start.
 */
#include "site/patrol.h"

#include "poll/roundpoller.h"
#include "protocol/readings.h"
#include "protocol/temperature.h"
#include "session/session.h"
#include "site/sitemodel.h"

#include <QDateTime>
#include <QDir>
#include <QHostAddress>
#include <QSaveFile>
#include <algorithm>

namespace kx {

Patrol::Patrol(Session &session, SiteModel &model, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_model(model)
{
    // The frames go out as exchanges of the tool's own, in the gaps the command pages leave.
    m_poller = new RoundPoller(
        [this](quint64 connection, const QByteArray &frame, int waitMs, RoundPoller::Done done) {
            send(connection, frame, waitMs, std::move(done));
            return true;
        },
        this);
    connect(m_poller, &RoundPoller::replied, this, [this](quint64 connection, int channel, const QByteArray &reply) {
        const int row = m_model.rowOfConnection(connection);
        // The size test comes first, so that at(1) here and at(0) below lie within the reply.
        if (row < 0 || reply.size() < 5 || quint8(reply.at(1)) != 0x03)
            return; // an exception reply carries no readings
        const SiteRow &r = m_model.rows()[size_t(row)];
        ReadingsEvent e;
        e.timeMs = QDateTime::currentMSecsSinceEpoch();
        e.endpoint = r.endpoint;
        e.ipv4 = r.ipv4;
        e.address = quint8(reply.at(0));
        e.group = channel;
        e.inGrid = false;
        e.readings = decodeReadings(reply, std::clamp<int>(m_session.settings.sensorsPerChannel, 0, 255));
        m_session.publishReadings(e);
    });
    connect(m_poller, &RoundPoller::roundDone, this, [this] {
        ++m_rounds;
        emit roundDone();
    });
    m_timer.setInterval(kDefaultPatrolSeconds * 1000);
    connect(&m_timer, &QTimer::timeout, this, &Patrol::round);
}

void Patrol::send(quint64 connection, const QByteArray &frame, int waitMs, RoundPoller::Done done)
{
    // Modules answer faster than the history can write only in bursts; the next frame waits
    // rather than a reply being dropped for want of room.
    if (m_recorderBusy && m_recorderBusy()) {
        QTimer::singleShot(kRecorderWaitMs, this, [this, connection, frame, waitMs, done = std::move(done)]() mutable {
            send(connection, frame, waitMs, std::move(done));
        });
        return;
    }
    // The slot is looked up only once the session is idle, as the connection may have closed while
    // the frame waited. With no slot left nothing is sent, and done gets nullopt.
    m_session.whenIdle([this, connection, frame, waitMs, done] {
        const int slot = m_session.server().slotOfConnection(connection);
        const bool sent = slot >= 0 && m_session.sendQuiet(slot, frame, waitMs, [done](const ReplyEvent *r) {
            done(r ? std::optional<QByteArray>(r->bytes) : std::nullopt);
        });
        if (!sent)
            done(std::nullopt);
    });
}

void Patrol::setIntervalSeconds(int seconds)
{
    // Shorter intervals are raised: 3 seconds becomes 10, a timer interval of 10000 ms.
    m_timer.setInterval(std::max(seconds, kShortestPatrolSeconds) * 1000);
}

void Patrol::start()
{
    if (m_running)
        return;
    // Set before round(), which returns at once while this is false.
    m_running = true;
    save();
    m_timer.start();
    emit runningChanged(true);
    round();
}

void Patrol::stop()
{
    if (!m_running)
        return;
    m_running = false;
    m_timer.stop();
    m_poller->stop();
    save();
    emit roundStarted({});
    emit runningChanged(false);
}

void Patrol::restore()
{
    QFile f(QDir(m_session.settingsDir).filePath(kPatrolStateFile));
    // trimmed() drops the newline save() writes; a file that is absent or holds anything else
    // leaves the patrol stopped.
    if (f.open(QIODevice::ReadOnly) && f.read(64).trimmed() == "running=1")
        start();
}

void Patrol::save()
{
    // QSaveFile replaces the old file only at commit(), so a failed write leaves the earlier state
    // readable.
    QSaveFile f(QDir(m_session.settingsDir).filePath(kPatrolStateFile));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(m_running ? "running=1\n" : "running=0\n");
        f.commit();
    }
}

void Patrol::round()
{
    // A round still going when the next falls due is left to finish: the next one follows it.
    if (!m_running || m_poller->isRunning())
        return;
    const int channels = std::clamp<int>(m_session.settings.channelCount, 0, 255);
    const int sensors = std::clamp<int>(m_session.settings.sensorsPerChannel, 0, 255);
    QList<RoundPoller::Target> targets;
    QList<ModuleId> modules;
    for (const SiteRow &r : m_model.rows()) {
        // Connection 0 marks a row whose module has gone; without an address no frame can be made.
        if (r.connection == 0 || !r.address)
            continue;
        modules.append(ModuleId{r.ipv4, *r.address});
        RoundPoller::Target t{r.connection, {}};
        for (int c = 1; c <= channels; ++c)
            t.requests.append({c, readFrame(uint8_t(*r.address), 3, uint8_t(c), 1, uint8_t(sensors)), kReadWaitMs});
        targets.append(t);
    }
    emit roundStarted(modules);
    m_poller->startRound(targets);
}

} // namespace kx
