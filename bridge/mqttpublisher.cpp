/*
 * Delivers messages to an MQTT broker from a single event loop: libmosquitto's socket is watched
 * with Qt notifiers, and its read, write and keep-alive calls all report to one place. A message
 * enters a queue, moves into a bounded in-flight table when handed to the library, and leaves it
 * when the library reports it done; a lost connection moves the table back to the head of the
 * queue. An optional disk queue mirrors both, so undelivered messages outlast the process. start()
 * comes first, and finish() drains what it can before the finished signal.
 */
#include "bridge/mqttpublisher.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QSocketNotifier>
#include <QSslConfiguration>
#include <QSslSocket>
#include <algorithm>
#include <cstring>
#include <mosquitto.h>
#include <mutex>
#include <vector>

namespace kx {

namespace {

// The library's set-up is global to the process and must come before its other calls; the flag
// keeps it to one run however many publishers are constructed.
void initLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// An encrypted client key would make OpenSSL ask for its pass phrase on the terminal; a service
// has none, so the key is refused instead.
int noPassPhrase(char *, int, int, void *)
{
    return 0;
}

// What mosquitto_publish says of the message itself (its topic, its size, its options): no
// connection will take it. Every other failure is the connection's, and passes.
bool neverSendable(int rc)
{
    switch (rc) {
    case MOSQ_ERR_INVAL:
    case MOSQ_ERR_PAYLOAD_SIZE:
    case MOSQ_ERR_MALFORMED_UTF8:
    case MOSQ_ERR_OVERSIZE_PACKET:
    case MOSQ_ERR_QOS_NOT_SUPPORTED:
    case MOSQ_ERR_RETAIN_NOT_SUPPORTED:
    case MOSQ_ERR_NOT_SUPPORTED:
        return true;
    default:
        return false;
    }
}

// MOSQ_ERR_ERRNO only points to errno, so this must run before another system or library call can
// overwrite it.
QString errorText(int rc)
{
    if (rc == MOSQ_ERR_ERRNO)
        return QString::fromLocal8Bit(std::strerror(errno));
    return QString::fromUtf8(mosquitto_strerror(rc));
}

} // namespace

MqttPublisher::MqttPublisher(const MqttSettings &settings, BridgeLog &log, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_log(log)
    , m_backoffMs(settings.reconnectMinMs)
{
    initLibrary();
    // pump() sends only while fewer messages than this are in flight, so a window of 0 would send
    // nothing at all.
    m_settings.inflightWindow = std::max(1, m_settings.inflightWindow);
    // The library expects loop_misc about once a second: it sends the keep-alive pings and notices
    // a broker that no longer answers them, which the socket notifiers alone would not show.
    m_misc.setInterval(1000);
    connect(&m_misc, &QTimer::timeout, this, [this] {
        if (m_mosq && m_fd >= 0)
            afterLoopCall(mosquitto_loop_misc(m_mosq), "keep-alive");
    });
    m_reconnect.setSingleShot(true);
    connect(&m_reconnect, &QTimer::timeout, this, &MqttPublisher::connectNow);
    m_flush.setSingleShot(true);
    // Zero lets the timer fire when control is back in the event loop, so a burst of messages
    // queued or settled in one turn goes to the file in one flush.
    m_flush.setInterval(0);
    connect(&m_flush, &QTimer::timeout, this, &MqttPublisher::flushDisk);
    m_finishDeadline.setSingleShot(true);
    connect(&m_finishDeadline, &QTimer::timeout, this, [this] {
        if (queued() > 0)
            m_log.warning(QStringLiteral("broker: %1 messages not delivered at exit").arg(queued()));
        endNow();
    });
}

MqttPublisher::~MqttPublisher()
{
    // The notifiers go first, since destroying the client closes the descriptor they watch.
    unwatchSocket();
    if (m_mosq)
        mosquitto_destroy(m_mosq);
}

// Reloads the disk queue, creates the client and begins the first connection attempt. True means
// only that the set-up worked; whether the broker can be reached shows later, through the log and
// the signals. A second call after a successful one changes nothing.
bool MqttPublisher::start(QString *error)
{
    if (m_state != State::Idle)
        return true;
    if (!m_settings.queueFile.isEmpty()) {
        std::vector<DiskQueue::Stored> pending;
        QString why;
        if (!m_disk.open(m_settings.queueFile, &pending, &why)) {
            if (error)
                *error = QStringLiteral("queueFile: %1").arg(why);
            return false;
        }
        for (DiskQueue::Stored &s : pending) {
            // New messages must be numbered above the restored ones, because the sequence decides
            // the order after a lost connection and names the entry to remove from the disk. With
            // 5, 6 and 9 restored into a fresh publisher, the next message gets 10.
            m_nextSequence = std::max(m_nextSequence, s.sequence + 1);
            m_queue.push_back({std::move(s.topic), std::move(s.payload), s.retain, false, s.sequence});
        }
        if (!pending.empty())
            m_log.info(QStringLiteral("%1: %2 messages not yet delivered from before, sent first")
                           .arg(m_settings.queueFile)
                           .arg(pending.size()));
    }
    // The clean session makes the broker forget subscriptions and unfinished deliveries between
    // connections; resending is done from this class's own queue. The `this` pointer comes back as
    // `self` in each callback.
    m_mosq = mosquitto_new(m_settings.clientId.toUtf8().constData(), true, this);
    if (!m_mosq) {
        if (error)
            *error = QStringLiteral("cannot create the MQTT client: %1").arg(errorText(MOSQ_ERR_ERRNO));
        return false;
    }
    if (!setUpClient(error))
        return false;
    m_state = State::Connecting;
    m_misc.start();
    connectNow();
    return true;
}

// Gives the client its options, callbacks, will and credentials. Run once from start() and again
// after every mosquitto_reinitialise, which resets them all, so a new client setting belongs here
// and not in start().
bool MqttPublisher::setUpClient(QString *error)
{
    auto fail = [error](const QString &what, int rc) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(what, errorText(rc));
        return false;
    };
    // With 3.1.1 the code passed to the connect callback is a CONNACK return code, which is what
    // mosquitto_connack_string translates.
    mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(m_mosq, &MqttPublisher::onConnectCallback);
    mosquitto_publish_callback_set(m_mosq, &MqttPublisher::onPublishCallback);
    mosquitto_disconnect_callback_set(m_mosq, &MqttPublisher::onDisconnectCallback);
    mosquitto_message_callback_set(m_mosq, &MqttPublisher::onMessageCallback);
    // Always: a TLS failure's reason is only in the library's log lines.
    mosquitto_log_callback_set(m_mosq, &MqttPublisher::onLogCallback);
    mosquitto_max_inflight_messages_set(m_mosq, unsigned(m_settings.inflightWindow));
    // The will travels in the CONNECT packet, so it must be set before connecting. The broker
    // publishes it, retained, when the connection ends without a DISCONNECT.
    int rc = mosquitto_will_set(m_mosq, m_settings.statusTopic.constData(), int(m_settings.offline.size()),
                                m_settings.offline.constData(), m_settings.qos, true);
    if (rc != MOSQ_ERR_SUCCESS)
        return fail(QStringLiteral("last will"), rc);
    if (!m_settings.username.isEmpty()) {
        const QByteArray user = m_settings.username.toUtf8();
        // A null password sends the user name alone, which differs from an empty password. The
        // bytes are read again at every reconnection, so they must stay intact for as long as the
        // publisher may reconnect.
        rc = mosquitto_username_pw_set(m_mosq, user.constData(),
                                       m_settings.password ? m_settings.password->constData() : nullptr);
        if (rc != MOSQ_ERR_SUCCESS)
            return fail(QStringLiteral("user name"), rc);
    }
    if (!m_settings.caFile.isEmpty()) {
        const QByteArray ca = m_settings.caFile.toLocal8Bit();
        const QByteArray cert = m_settings.certFile.toLocal8Bit();
        const QByteArray key = m_settings.keyFile.toLocal8Bit();
        // Without a CA file the connection is plain. Certificate and key are optional but belong
        // together: the library refuses one without the other. Null, not an empty string, says
        // that there is none.
        rc = mosquitto_tls_set(m_mosq, ca.constData(), nullptr, cert.isEmpty() ? nullptr : cert.constData(),
                               key.isEmpty() ? nullptr : key.constData(), &noPassPhrase);
        if (rc != MOSQ_ERR_SUCCESS)
            return fail(QStringLiteral("TLS files (caFile, certFile, keyFile)"), rc);
    }
    return true;
}

// One connection attempt, which for a host name takes two passes: the first starts the lookup and
// returns, the second is called from its answer with m_resolved set and connects.
void MqttPublisher::connectNow()
{
    if (m_state != State::Connecting)
        return;
    unwatchSocket();
    // The second pass of an attempt must neither count nor build a client again. At the first
    // attempt m_attempts goes from 0 to 1 and the client from start() is used; the pass after the
    // lookup leaves it at 1; the next attempt takes it to 2 and gets a fresh client.
    if (!m_resolved && m_attempts++ > 0) {
        // A fresh client: what the last one still held (its copies of messages in flight) would
        // go out a second time beside ours.
        const int rc = mosquitto_reinitialise(m_mosq, m_settings.clientId.toUtf8().constData(), true, this);
        QString error;
        if (rc != MOSQ_ERR_SUCCESS || !setUpClient(&error)) {
            m_log.error(QStringLiteral("broker: cannot set up the client again: %1")
                            .arg(error.isEmpty() ? errorText(rc) : error));
            scheduleReconnect();
            return;
        }
    }
    // libmosquitto resolves the name on this thread, where a resolver that does not answer would
    // hold up every module's polling; asked first without waiting, it answers from what the
    // system has just learnt. An address needs no lookup.
    if (QHostAddress(m_settings.host).isNull() && !m_resolved) {
        QHostInfo::lookupHost(m_settings.host, this, [this](const QHostInfo &info) {
            // finish() may have ended the publisher while the lookup was under way.
            if (m_state != State::Connecting)
                return;
            if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
                connectionLost(
                    QStringLiteral("cannot resolve %1: %2").arg(m_settings.host, info.errorString()));
                return;
            }
            m_resolved = true;
            connectNow();
        });
        return;
    }
    // Cleared for the next attempt, which must look the name up anew and start with a fresh
    // client.
    m_resolved = false;
    const QByteArray host = m_settings.host.toUtf8();
    const int rc =
        mosquitto_connect_async(m_mosq, host.constData(), m_settings.port, m_settings.keepAliveSeconds);
    // An error that still leaves a socket is not treated as final here: the socket is watched, and
    // the loop calls report what becomes of it.
    if (rc != MOSQ_ERR_SUCCESS && mosquitto_socket(m_mosq) < 0) {
        connectionLost(withTlsReason(rc, errorText(rc)));
        return;
    }
    watchSocket();
    updateWriteInterest();
}

void MqttPublisher::watchSocket()
{
    m_fd = mosquitto_socket(m_mosq);
    if (m_fd < 0)
        return;
    m_read = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_read, &QSocketNotifier::activated, this, [this] {
        if (m_mosq && m_fd >= 0)
            afterLoopCall(mosquitto_loop_read(m_mosq, 1), "read");
    });
    // A new notifier is enabled, and a socket is writable nearly all the time;
    // updateWriteInterest() must follow, or the event loop would spin on it.
    m_write = new QSocketNotifier(m_fd, QSocketNotifier::Write, this);
    connect(m_write, &QSocketNotifier::activated, this, [this] {
        if (m_mosq && m_fd >= 0)
            afterLoopCall(mosquitto_loop_write(m_mosq, 1), "write");
    });
}

void MqttPublisher::unwatchSocket()
{
    // The descriptor may be closed already (libmosquitto closes it inside a loop call); the
    // notifiers go before the event loop polls it again.
    delete m_read;
    delete m_write;
    m_read = nullptr;
    m_write = nullptr;
    m_fd = -1;
}

// Watches for writability only while the library has something to write. To be called after
// anything that may leave a packet in its buffer, or that packet waits until another event causes
// a write.
void MqttPublisher::updateWriteInterest()
{
    if (m_write && m_mosq)
        m_write->setEnabled(mosquitto_want_write(m_mosq));
}

// Runs inside a library call with the broker's answer to CONNECT. After a refusal the state stays
// Connecting, and the reconnection follows when the closed socket is noticed.
void MqttPublisher::onConnectCallback(mosquitto *, void *self, int rc)
{
    auto *p = static_cast<MqttPublisher *>(self);
    if (rc != 0) {
        const QString why = QString::fromUtf8(mosquitto_connack_string(rc));
        p->m_log.error(QStringLiteral("broker %1:%2 refused the connection: %3")
                           .arg(p->m_settings.host)
                           .arg(p->m_settings.port)
                           .arg(why));
        // Whoever hears of it may end the program; not from inside the library's call.
        QMetaObject::invokeMethod(
            p, [p, why, ever = p->m_everConnected] { emit p->refused(why, ever); }, Qt::QueuedConnection);
        return;
    }
    if (p->m_state == State::Connecting)
        p->m_state = State::Connected;
    p->m_everConnected = true;
    p->m_lostReported = false;
    // The wait shrinks back only once the broker has accepted the login. A broker that takes the
    // TCP connection but refuses the login still meets growing pauses.
    p->m_backoffMs = p->m_settings.reconnectMinMs;
    p->m_log.info(QStringLiteral("broker %1:%2 connected%3")
                      .arg(p->m_settings.host)
                      .arg(p->m_settings.port)
                      .arg(p->m_settings.caFile.isEmpty() ? QString() : QStringLiteral(" (TLS)")));
    p->m_tlsDiagnosed = false;
    // One scan per publisher: m_scanned is set as soon as it begins and is not cleared by a
    // reconnection. Subscribing makes the broker send the retained messages that match, and those
    // arriving within retainedScanMs are passed on.
    if (!p->m_settings.retainedScan.isEmpty() && !std::exchange(p->m_scanned, true)) {
        p->m_scanning = true;
        mosquitto_subscribe(p->m_mosq, nullptr, p->m_settings.retainedScan.constData(), 0);
        QTimer::singleShot(p->m_settings.retainedScanMs, p, [p] {
            p->m_scanning = false;
            // After a lost connection there is nothing to unsubscribe, as the clean session took
            // the subscription with it.
            if (p->m_mosq && p->isConnected())
                mosquitto_unsubscribe(p->m_mosq, nullptr, p->m_settings.retainedScan.constData());
        });
    }
    // Handed to send() directly, so that "online" replaces a retained "offline" before any waiting
    // message goes out. The status mark keeps it out of the delivered count, the disk queue and
    // the resending after a loss; until it is done it still takes one place of the in-flight
    // window.
    Message status;
    status.topic = p->m_settings.statusTopic;
    status.payload = p->m_settings.online;
    status.retain = true;
    status.status = true;
    p->send(std::move(status));
    p->pump();
}

// The library is done with a message: written to the socket at QoS 0, acknowledged by the broker
// at QoS 1, its whole handshake complete at QoS 2. Only now may it leave the disk queue.
void MqttPublisher::onPublishCallback(mosquitto *, void *self, int mid)
{
    auto *p = static_cast<MqttPublisher *>(self);
    const auto it = p->m_inflight.find(mid);
    if (it == p->m_inflight.end()) {
        p->m_earlyDone.push_back(mid); // a QoS 0 message written before mosquitto_publish returned
        return;
    }
    if (!it->second.status) {
        ++p->m_delivered;
        p->settled(it->second);
    }
    p->m_inflight.erase(it);
}

// Only a flag, because this runs inside a library call, where the client must not be taken down.
// afterLoopCall() acts on it once that call has returned.
void MqttPublisher::onDisconnectCallback(mosquitto *, void *self, int)
{
    static_cast<MqttPublisher *>(self)->m_socketGone = true;
}

void MqttPublisher::onLogCallback(mosquitto *, void *self, int level, const char *text)
{
    auto *p = static_cast<MqttPublisher *>(self);
    // Kept for withTlsReason(), which adds it to the report of a failed connection.
    if (level & MOSQ_LOG_ERR)
        p->m_libraryError = QString::fromUtf8(text);
    if (p->m_log.verbose()) // the library writes a line for every packet
        p->m_log.debug(QStringLiteral("mqtt: ") + QString::fromUtf8(text));
}

void MqttPublisher::onMessageCallback(mosquitto *, void *self, const mosquitto_message *message)
{
    auto *p = static_cast<MqttPublisher *>(self);
    // The broker sets the retain flag only on what it had stored when the subscription came;
    // messages published live during the scan arrive without it and are left out.
    if (!p->m_scanning || !message->retain)
        return;
    // Deep copies: the library frees the message when the callback returns, before the queued
    // signal is emitted.
    const QByteArray topic(message->topic);
    const QByteArray payload(static_cast<const char *>(message->payload), message->payloadlen);
    // Whoever hears of it publishes; not from inside the library's call.
    QMetaObject::invokeMethod(
        p, [p, topic, payload] { emit p->retainedSeen(topic, payload); }, Qt::QueuedConnection);
}

// Repeats the handshake on a separate Qt socket merely to log why the certificate fails; no MQTT
// is spoken on it and the real connection is untouched. It runs once per outage, as m_tlsDiagnosed
// is cleared only by an accepted connection.
void MqttPublisher::diagnoseTls()
{
    if (std::exchange(m_tlsDiagnosed, true))
        return;
    auto *socket = new QSslSocket(this);
    QSslConfiguration tls = socket->sslConfiguration();
    // Replaces Qt's default list, so that the certificate is judged by caFile alone and not by the
    // system's authorities.
    tls.setCaCertificates(QSslCertificate::fromPath(m_settings.caFile));
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    // The broker's certificate is checked before it asks for ours: no client key is needed.
    socket->setSslConfiguration(tls);
    const QString broker = QStringLiteral("%1:%2").arg(m_settings.host).arg(m_settings.port);
    connect(socket, &QSslSocket::sslErrors, this, [this, socket, broker](const QList<QSslError> &errors) {
        QStringList why;
        for (const QSslError &e : errors)
            why << e.errorString();
        m_log.error(QStringLiteral("broker %1: its TLS certificate does not verify: %2")
                        .arg(broker, why.join(QStringLiteral("; "))));
        socket->abort();
        socket->deleteLater();
    });
    // The certificate verified, so there is nothing to log from here and the socket is discarded.
    connect(socket, &QSslSocket::encrypted, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    connect(socket, &QAbstractSocket::errorOccurred, socket, [socket] { socket->deleteLater(); });
    // Bounds a handshake that neither succeeds nor fails. With the socket as context, the timer's
    // call lapses if the socket is deleted earlier.
    QTimer::singleShot(10000, socket, [socket] { socket->deleteLater(); });
    socket->connectToHostEncrypted(m_settings.host, quint16(m_settings.port));
}

QString MqttPublisher::withTlsReason(int rc, const QString &why)
{
    // Taken out even when the failure is not TLS, so that an old line is not attached to a later,
    // unrelated error.
    const QString line = std::exchange(m_libraryError, QString());
    if (rc != MOSQ_ERR_TLS)
        return why;
    // "A TLS error occurred" says nothing; the library's last line says what failed, and the
    // handshake tried once more where its reasons can be read says why.
    diagnoseTls();
    return line.isEmpty() ? why : why + QStringLiteral(": ") + line;
}

// Every loop call's result passes through here. The socket is checked as well as the code, because
// a call can return success although the connection closed during it.
void MqttPublisher::afterLoopCall(int rc, const char *what)
{
    if (rc != MOSQ_ERR_SUCCESS || m_socketGone || mosquitto_socket(m_mosq) < 0) {
        m_socketGone = false;
        QString why = errorText(rc);
        if (rc == MOSQ_ERR_SUCCESS || rc == MOSQ_ERR_NO_CONN)
            why = QStringLiteral("closed by the broker");
        connectionLost(QStringLiteral("%1 (%2)").arg(withTlsReason(rc, why), QLatin1String(what)));
        return;
    }
    // The call may have completed messages and so freed places in the window: refill it, then see
    // whether a finish is complete. The write interest comes last, since pump() may have left new
    // packets to write.
    pump();
    checkFinished();
    updateWriteInterest();
}

void MqttPublisher::connectionLost(const QString &why)
{
    unwatchSocket();
    // What was in flight goes out again first, in its order; our status is sent anew anyway.
    std::vector<Message> back;
    // The disk queue still holds these, as settled() was not called for them. One whose
    // acknowledgement was lost with the connection may reach the broker twice.
    for (auto &[mid, message] : m_inflight) {
        if (!message.status)
            back.push_back(std::move(message));
    }
    m_inflight.clear();
    // The table is keyed by message id, which is 16 bits wide and wraps round, so only the
    // sequence gives the sending order. Pushing to the front in reverse then restores it: with 4
    // and 5 in flight and 6 and 7 waiting, 5 goes in first, then 4, giving 4, 5, 6, 7.
    std::sort(back.begin(), back.end(),
              [](const Message &a, const Message &b) { return a.sequence < b.sequence; });
    for (auto it = back.rbegin(); it != back.rend(); ++it)
        m_queue.push_front(std::move(*it));
    // While finishing there is no new attempt: the exit does not wait for a broker to return.
    if (m_state == State::Finishing || m_state == State::Done) {
        endNow();
        return;
    }
    m_state = State::Connecting;
    // One warning per outage; the failed attempts after it stay silent until a connection is
    // accepted.
    if (!std::exchange(m_lostReported, true))
        m_log.warning(
            QStringLiteral("broker %1:%2: %3; %4 messages queued, trying again from %5 s up to %6 s apart")
                .arg(m_settings.host)
                .arg(m_settings.port)
                .arg(why)
                .arg(queued())
                .arg(m_settings.reconnectMinMs / 1000.0)
                .arg(m_settings.reconnectMaxMs / 1000.0));
    scheduleReconnect();
}

// Waits the current pause, then doubles it up to the maximum. With a minimum of 1000 ms and a
// maximum of 5000 the pauses are 1000, 2000, 4000, 5000, 5000.
void MqttPublisher::scheduleReconnect()
{
    if (m_state != State::Connecting)
        return;
    m_reconnect.start(m_backoffMs);
    m_backoffMs = std::min(2 * m_backoffMs, m_settings.reconnectMaxMs);
}

// Takes a message in any state but Done; without a connection it waits in the queue. Acceptance is
// no promise of delivery, as a full queue may drop it later.
void MqttPublisher::publish(const QByteArray &topic, const QByteArray &payload, bool retain)
{
    if (m_state == State::Done)
        return;
    ++m_accepted;
    enqueue(topic, payload, retain, true);
}

void MqttPublisher::enqueue(const QByteArray &topic, const QByteArray &payload, bool retain, bool durable)
{
    // The limit covers waiting and in-flight messages together, and the oldest waiting one makes
    // room for the new. With a limit of 3, one in flight and two waiting, the first of the two
    // goes; with all three in flight, the new message itself is dropped, because what the library
    // already has cannot be recalled.
    if (queued() >= m_settings.queueLimit) {
        ++m_dropped;
        if (m_queue.empty())
            return; // everything kept is in flight already
        // A dropped message must leave the disk as well, or the next start would bring it back.
        settled(m_queue.front());
        m_queue.pop_front();
    }
    const quint64 sequence = m_nextSequence++;
    m_queue.push_back({topic, payload, retain, false, sequence});
    if (durable && m_disk.isOpen()) {
        m_disk.add(sequence, topic, payload, retain);
        if (!m_flush.isActive())
            m_flush.start();
    }
    pump();
    updateWriteInterest();
}

// Ends a message's life on disk, whether it was delivered or given up. Every path that discards a
// message for good must pass here.
void MqttPublisher::settled(const Message &message)
{
    if (!m_disk.isOpen())
        return;
    m_disk.remove(message.sequence);
    if (!m_flush.isActive())
        m_flush.start();
}

// Writes the pending additions and removals. A fault is logged once when it begins and once when
// it is over, not at each retry.
void MqttPublisher::flushDisk()
{
    QString why;
    if (m_disk.flush(&why)) {
        if (std::exchange(m_diskFaultReported, false))
            m_log.info(QStringLiteral("%1: written again").arg(m_settings.queueFile));
        return;
    }
    // The messages are still in memory; the file catches up once it can be written.
    if (!std::exchange(m_diskFaultReported, true))
        m_log.error(QStringLiteral("cannot write the queue file %1; messages are kept in memory only until "
                                   "it can be written").arg(why));
    m_flush.start(1000);
}

// Fills the in-flight window from the head of the queue. What lies beyond the window stays here
// instead of in the library, where it could no longer be dropped to make room. It stops at the
// first failed send, as that message is at the head again and would be tried without end.
void MqttPublisher::pump()
{
    while (isConnected() && !m_queue.empty() && m_inflight.size() < size_t(m_settings.inflightWindow)) {
        Message m = std::move(m_queue.front());
        m_queue.pop_front();
        if (!send(std::move(m)))
            break;
    }
}

// Hands one message to the library, which makes its own copy. False means that the connection
// could not take it now and sending should pause; true means that it was dealt with, which
// includes being dropped as unsendable, so the caller goes on to the next.
bool MqttPublisher::send(Message message)
{
    int mid = 0;
    // Ids are reused, so one left from an earlier call could make this message look delivered.
    m_earlyDone.clear();
    const int rc = mosquitto_publish(m_mosq, &mid, message.topic.constData(), int(message.payload.size()),
                                     message.payload.constData(), m_settings.qos, message.retain);
    if (rc != MOSQ_ERR_SUCCESS && !neverSendable(rc)) {
        // Not sent now: the connection is gone or going (a write that met a closed socket, a
        // protocol fault, no memory). The message keeps its place at the head of the queue;
        // whatever the library kept of it is dropped with the client on the next connection.
        const QString why = errorText(rc);
        // A status message is not put back: the next accepted connection sends a new one.
        if (!message.status)
            m_queue.push_front(std::move(message));
        // Queued, because this may be running inside the library's connect callback; the flag
        // allows one such call to be pending, however many sends fail. Lack of memory is no fault
        // of the connection, so it is kept and a later pump() tries again.
        if (rc != MOSQ_ERR_NOMEM && !std::exchange(m_sendFailed, true))
            QMetaObject::invokeMethod(
                this,
                [this, why, attempt = m_attempts] {
                    m_sendFailed = false;
                    // If another attempt has begun since, the failure belonged to the previous
                    // connection and must not tear down the new one.
                    if (attempt == m_attempts && (m_state == State::Connected || m_state == State::Finishing))
                        connectionLost(QStringLiteral("%1 (publish)").arg(why));
                },
                Qt::QueuedConnection);
        return false;
    }
    if (rc != MOSQ_ERR_SUCCESS) {
        ++m_dropped;
        if (!message.status)
            settled(message);
        m_log.error(QStringLiteral("broker: message to %1 refused by the client library: %2")
                        .arg(QString::fromUtf8(message.topic), errorText(rc)));
        return true;
    }
    // onPublishCallback has already run for this id and found no entry. Storing the message now
    // would leave it in flight for good, holding a place in the window and keeping a finish from
    // completing.
    if (std::find(m_earlyDone.begin(), m_earlyDone.end(), mid) != m_earlyDone.end()) {
        if (!message.status) {
            ++m_delivered;
            settled(message);
        }
        return true;
    }
    m_inflight[mid] = std::move(message);
    return true;
}

// Ends the publishing in order: with a connection, what waits is sent first and "offline" last,
// within timeoutMs; without one it ends at once. Messages left in the disk queue are sent at the
// next start.
void MqttPublisher::finish(int timeoutMs)
{
    if (m_state == State::Finishing || m_state == State::Done)
        return;
    const bool connected = m_state == State::Connected;
    m_reconnect.stop();
    if (!connected) {
        if (queued() > 0)
            m_log.warning(QStringLiteral("broker away at exit: %1 messages not delivered").arg(queued()));
        endNow();
        return;
    }
    m_state = State::Finishing;
    // Not kept on disk: sent at the next start, it would follow that run's "online".
    ++m_accepted;
    enqueue(m_settings.statusTopic, m_settings.offline, true, false);
    // Started before the check, because checkFinished() may end everything at once and stop this
    // timer; started afterwards, it would run on past the end.
    m_finishDeadline.start(timeoutMs);
    checkFinished();
}

void MqttPublisher::checkFinished()
{
    if (m_state == State::Finishing && m_queue.empty() && m_inflight.empty())
        endNow();
}

// The single way to Done, reached from a completed finish, its deadline, a connection lost
// meanwhile or a stop while disconnected. The check at the top makes finished() come only once.
void MqttPublisher::endNow()
{
    if (m_state == State::Done)
        return;
    // Read before the state changes; it decides whether a DISCONNECT is due. Done is then set
    // ahead of everything else, so that whatever the calls below set off finds the publisher
    // closed.
    const bool connected = m_state == State::Connected || m_state == State::Finishing;
    m_state = State::Done;
    m_misc.stop();
    m_reconnect.stop();
    m_finishDeadline.stop();
    m_flush.stop();
    // Written directly, since the program may leave its event loop on finished() and a timer would
    // come too late.
    flushDisk();
    if (m_mosq && connected && mosquitto_socket(m_mosq) >= 0) {
        // DISCONNECT goes out at once (no will); the socket closes after it.
        mosquitto_disconnect(m_mosq);
        mosquitto_loop_write(m_mosq, 1);
    }
    unwatchSocket();
    // Last, with timers and notifiers already gone, because a receiver may end the program on it.
    emit finished();
}

} // namespace kx
