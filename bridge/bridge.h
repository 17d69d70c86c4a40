#pragma once
// kx90n-bridge without its command line: the module server, one poller per connection, the
// publisher, and what ties them together (module names, status topics, suspect checks, stats).

#include "bridge/bridgeconfig.h"
#include "bridge/bridgelog.h"
#include "bridge/modulepoller.h"
#include "bridge/readingmessage.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <map>
#include <unordered_map>
#include <vector>

namespace kx {

class AlarmPublisher;
class ModuleServer;
class MqttPublisher;

class Bridge : public QObject, private PollerSink {
    Q_OBJECT
public:
    Bridge(const BridgeConfig &config, BridgeLog &log, QObject *parent = nullptr);
    ~Bridge() override;

    // Listens for modules and starts on the broker; false (with *error) when it cannot listen or
    // the MQTT client cannot be set up.
    bool start(QString *error);
    // Closes the modules' connections, publishes their offline status and the bridge's, and
    // disconnects once the broker has taken everything or after timeoutMs; finished() follows.
    void stop(int timeoutMs = 5000);

    quint16 listenPort() const;
    BridgeStats stats() const;
    MqttPublisher &publisher() { return *m_publisher; }
    AlarmPublisher &alarms() { return *m_alarms; }
    const BridgeConfig &config() const { return m_config; }

signals:
    // Something the bridge cannot go on with, such as a broker that refuses the login at start.
    void fatal(const QString &why);
    void finished();

private:
    struct Known {
        int connections = 0;
        qint64 lastSeenMs = 0;
        QByteArray topic; // "<prefix>/<module>"
        int sensors = 0;
        std::vector<SensorMemory> memory; // channel-major, sensors per channel
        std::vector<QByteArray> names;    // by channel - 1: the names file's fields of its messages
    };

    ModulePlan addressKnown(ModulePoller &poller, int address) override;
    void channelRead(ModulePoller &poller, const ChannelRead &read) override;
    void silent(ModulePoller &poller) override;
    void tooQuiet(ModulePoller &poller, bool everAnswered) override;
    void frameSent(ModulePoller &poller, const QByteArray &frame) override;
    void replyFailed(ModulePoller &poller, ChannelRead::Outcome outcome, const QByteArray &bytes) override;

    void onConnected(int slot, const QString &endpoint);
    void onClosed(int slot, const QString &);
    void onData(int slot, const QByteArray &bytes);
    void release(ModulePoller &poller);
    // Ends the poller and closes its connection, without the log line of a module's own close.
    void dropConnection(ModulePoller *poller);
    bool makeRoom();
    // Closes the connection that has waited longest for its first reply; false when none has.
    bool dropOldestUnanswered();
    void publishStatus(const Known &known, bool online);
    void publishStats();
    QString describe(const ModulePoller &poller) const;
    // The module's topic level; a names-file name that another module's topic has already is not.
    QString topicName(const QString &key) const;

    BridgeConfig m_config;
    BridgeLog &m_log;
    ModuleServer *m_server;
    MqttPublisher *m_publisher;
    AlarmPublisher *m_alarms;
    std::unordered_map<int, ModulePoller *> m_pollers; // by slot
    std::map<quint64, int> m_unanswered;               // slot by connection, oldest first
    bool m_acceptPaused = false;
    QHash<QString, Known> m_known; // by "<ip>-<address>"
    QTimer m_statsTimer;
    QByteArray m_statsTopic;
    bool m_stopping = false;

    quint64 m_polls = 0;
    quint64 m_timeouts = 0;
    quint64 m_crcFailures = 0;
};

} // namespace kx
