#pragma once
// Publishing to an MQTT broker through libmosquitto, on the program's own event loop: the client's
// socket is watched with socket notifiers, no thread of its own. Messages wait in a queue of our
// own while the broker is away; one leaves the queue only when the broker has taken it (PUBACK for
// QoS 1, PUBCOMP for QoS 2, written for QoS 0), so a connection lost with messages in flight loses
// none of them: they go out again on the next connection, in their order.

#include "bridge/bridgelog.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include "bridge/diskqueue.h"
#include <deque>
#include <map>
#include <optional>
#include <vector>

class QSocketNotifier;
struct mosquitto;
struct mosquitto_message;

namespace kx {

struct MqttSettings {
    QString host = QStringLiteral("localhost");
    int port = 1883;
    QString clientId;
    QString username;
    std::optional<QByteArray> password;
    QString caFile; // TLS when set
    QString certFile;
    QString keyFile;
    int qos = 1;
    int queueLimit = 100000; // messages waiting or in flight
    int keepAliveSeconds = 30;
    // A retained status: `online` is published first on every connection, `offline` is the will.
    QByteArray statusTopic;
    QByteArray online = "online";
    QByteArray offline = "offline";
    // On the first connection, the retained messages of this filter are read for this long and
    // reported with retainedSeen(); empty: none.
    QByteArray retainedScan;
    int retainedScanMs = 3000;
    int reconnectMinMs = 1000;
    int reconnectMaxMs = 60000;
    int inflightWindow = 1024;
    // The queue is also kept in this file, so that a crash loses nothing taken in; empty: memory only.
    QString queueFile;
};

class MqttPublisher : public QObject {
    Q_OBJECT
public:
    MqttPublisher(const MqttSettings &settings, BridgeLog &log, QObject *parent = nullptr);
    ~MqttPublisher() override;

    // Starts connecting; false (with *error) when the client cannot even be set up, for instance
    // a TLS file that libmosquitto refuses. A broker that is away is no failure: the publisher
    // keeps trying.
    bool start(QString *error);
    // Queues a message; beyond the queue limit the oldest waiting message is dropped and counted.
    void publish(const QByteArray &topic, const QByteArray &payload, bool retain);
    // Publishes the offline status, then disconnects once every message is taken or after
    // timeoutMs, whichever comes first; finished() follows.
    void finish(int timeoutMs);

    bool isConnected() const { return m_state == State::Connected || m_state == State::Finishing; }
    qsizetype queued() const { return qsizetype(m_queue.size() + m_inflight.size()); }
    quint64 accepted() const { return m_accepted; }   // given to publish()
    quint64 delivered() const { return m_delivered; } // taken by the broker
    quint64 dropped() const { return m_dropped; }
    const QByteArray &statusTopic() const { return m_settings.statusTopic; }

signals:
    // The broker refused the client's login (user name, password, client identifier, access).
    void refused(const QString &why, bool everConnected);
    // A retained message of MqttSettings::retainedScan, as the broker held it at the start.
    void retainedSeen(const QByteArray &topic, const QByteArray &payload);
    void finished();

private:
    struct Message {
        QByteArray topic;
        QByteArray payload;
        bool retain = false;
        bool status = false; // our own online status: sent anew on every connection, never queued
        quint64 sequence = 0;
    };
    enum class State { Idle, Connecting, Connected, Finishing, Done };

    static void onConnectCallback(mosquitto *, void *self, int rc);
    static void onPublishCallback(mosquitto *, void *self, int mid);
    static void onDisconnectCallback(mosquitto *, void *self, int rc);
    static void onLogCallback(mosquitto *, void *self, int level, const char *text);
    static void onMessageCallback(mosquitto *, void *self, const mosquitto_message *message);

    bool setUpClient(QString *error);
    void connectNow();
    void watchSocket();
    void unwatchSocket();
    void updateWriteInterest();
    void afterLoopCall(int rc, const char *what);
    void connectionLost(const QString &why);
    void scheduleReconnect();
    void pump();
    bool send(Message message);
    void checkFinished();
    void endNow();
    // Says why the broker's TLS was refused: the handshake is tried once more, with the same
    // files, where the reasons can be read.
    void diagnoseTls();
    void enqueue(const QByteArray &topic, const QByteArray &payload, bool retain, bool durable);
    // The message has left the queue for good: taken by the broker, or dropped.
    void settled(const Message &message);
    void flushDisk();
    // `why`, with the client library's last error line when `rc` is a TLS failure.
    QString withTlsReason(int rc, const QString &why);

    MqttSettings m_settings;
    BridgeLog &m_log;
    mosquitto *m_mosq = nullptr;
    State m_state = State::Idle;
    bool m_everConnected = false;
    QSocketNotifier *m_read = nullptr;
    QSocketNotifier *m_write = nullptr;
    int m_fd = -1;
    QTimer m_misc;
    QTimer m_reconnect;
    QTimer m_finishDeadline;
    QTimer m_flush; // the disk queue's next batch
    DiskQueue m_disk;
    bool m_diskFaultReported = false;
    int m_backoffMs;
    bool m_lostReported = false;
    int m_attempts = 0;
    bool m_resolved = false;      // the broker's name was just looked up for this attempt
    bool m_socketGone = false;    // libmosquitto reported the connection gone
    bool m_sendFailed = false;    // a publish failed on the connection; its loss is handled next
    std::vector<int> m_earlyDone; // ids done inside mosquitto_publish itself
    QString m_libraryError;       // the client library's last error line, for the next loss
    bool m_tlsDiagnosed = false;  // in this episode of lost connections
    bool m_scanning = false;
    bool m_scanned = false;

    std::deque<Message> m_queue;
    std::map<int, Message> m_inflight; // by message id
    quint64 m_nextSequence = 1;
    quint64 m_accepted = 0;
    quint64 m_delivered = 0;
    quint64 m_dropped = 0;
};

} // namespace kx
