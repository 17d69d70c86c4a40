#include "bridge/bridge.h"

#include "bridge/hadiscovery.h"
#include "bridge/alarmpublisher.h"
#include "bridge/mqttpublisher.h"
#include "net/moduleserver.h"
#include "protocol/codec.h"

#include <QDateTime>

#include <cerrno>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace kx {

namespace {

// What the suspect checks keep of a module that has gone is given up after this long.
constexpr qint64 kForgetAfterMs = 24 * 3600 * 1000;
// Descriptors the modules leave to the broker connection, the queue file and name lookups.
constexpr int kDescriptorReserve = 16;

// Whether `count` more descriptors could be opened now. They are taken for a moment rather than
// counted: the limit is the kernel's, and what else the process holds comes and goes.
bool descriptorsFree(int count)
{
    const int first = ::eventfd(0, EFD_CLOEXEC);
    if (first < 0)
        return errno != EMFILE && errno != ENFILE; // no telling: as it was
    std::vector<int> taken{first};
    while (int(taken.size()) < count) {
        const int fd = ::fcntl(first, F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            break;
        taken.push_back(fd);
    }
    const bool enough = int(taken.size()) >= count;
    for (const int fd : taken)
        ::close(fd);
    return enough;
}

qint64 wallClockMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

MqttSettings mqttSettings(const BridgeConfig &c)
{
    MqttSettings m;
    m.host = c.brokerHost;
    m.port = c.brokerPort;
    m.clientId = c.clientId;
    m.username = c.username;
    m.password = c.password;
    m.caFile = c.caFile;
    m.certFile = c.certFile;
    m.keyFile = c.keyFile;
    m.qos = c.qos;
    m.queueLimit = c.queueLimit;
    m.queueFile = c.queueFile;
    m.statusTopic = (c.prefix + QStringLiteral("/bridge/status")).toUtf8();
    if (c.resetModuleStatus)
        m.retainedScan = (c.prefix + QStringLiteral("/+/status")).toUtf8();
    return m;
}

} // namespace

Bridge::Bridge(const BridgeConfig &config, BridgeLog &log, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_log(log)
    , m_server(new ModuleServer(this))
    , m_publisher(new MqttPublisher(mqttSettings(config), log, this))
    , m_alarms(new AlarmPublisher(*m_publisher, log, this))
    , m_statsTopic((config.prefix + QStringLiteral("/bridge/stats")).toUtf8())
{
    m_server->setAllowList(config.allow);
    connect(m_server, &ModuleServer::connected, this, &Bridge::onConnected);
    connect(m_server, &ModuleServer::closed, this, &Bridge::onClosed);
    connect(m_server, &ModuleServer::dataArrived, this, &Bridge::onData);
    connect(m_server, &ModuleServer::refused, this, [this](const QString &endpoint) {
        m_log.warning(
            QStringLiteral("module %1 refused: not in allow (%2)").arg(endpoint, m_config.allow.text()));
    });
    connect(m_server, &ModuleServer::errorOccurred, this,
            [this](int, const QString &endpoint, const QString &description) {
                m_log.warning(QStringLiteral("module %1: %2").arg(endpoint, description));
            });
    // Once per episode: the server tries again every tenth of a second until one gets in.
    connect(m_server, &ModuleServer::acceptFailed, this, [this](const QString &why, bool outOfDescriptors) {
        if (std::exchange(m_acceptPaused, true))
            return;
        m_log.error(outOfDescriptors
                        ? QStringLiteral("accepting modules paused: no descriptor left for another "
                                         "connection (%1 connections, %2 without a reply yet)")
                              .arg(m_pollers.size())
                              .arg(m_unanswered.size())
                        : QStringLiteral("accepting modules failed, trying again: %1").arg(why));
    });
    connect(m_server, &ModuleServer::acceptResumed, this, [this] {
        if (std::exchange(m_acceptPaused, false))
            m_log.info(QStringLiteral("accepting modules again"));
    });
    m_server->setMakeRoom([this] { return makeRoom(); });
    connect(m_publisher, &MqttPublisher::refused, this, [this](const QString &why, bool everConnected) {
        if (!everConnected && !m_stopping)
            emit fatal(QStringLiteral("the broker %1:%2 refuses the login: %3")
                           .arg(m_config.brokerHost)
                           .arg(m_config.brokerPort)
                           .arg(why));
    });
    connect(m_publisher, &MqttPublisher::finished, this, &Bridge::finished);
    // A module status the broker kept from before the start (a crash leaves "online") says
    // nothing of now: offline until the module is heard from.
    connect(m_publisher, &MqttPublisher::retainedSeen, this,
            [this](const QByteArray &topic, const QByteArray &payload) {
                if (payload != "online" || topic == m_publisher->statusTopic())
                    return;
                for (const Known &k : std::as_const(m_known)) {
                    if (k.connections > 0 && k.topic + "/status" == topic)
                        return;
                }
                m_log.info(
                    QStringLiteral("module status %1 still online from before the start: offline until "
                                   "the module is heard from")
                        .arg(QString::fromUtf8(topic)));
                m_publisher->publish(topic, "offline", true);
            });
    m_statsTimer.setInterval(config.statsIntervalMs);
    connect(&m_statsTimer, &QTimer::timeout, this, &Bridge::publishStats);
}

Bridge::~Bridge()
{
    m_server->closeServer();
    m_server->closeAllClients();
    for (auto &[slot, poller] : m_pollers)
        delete poller;
}

bool Bridge::start(QString *error)
{
    // Every module costs a descriptor.
    const long limit = raiseDescriptorLimit();
    m_server->setDescriptorReserve(kDescriptorReserve);
    QString why;
    if (!m_server->listen(m_config.listenAddress, m_config.listenPort, &why)) {
        if (error)
            *error = QStringLiteral("cannot listen on %1:%2: %3")
                         .arg(m_config.listenAddress)
                         .arg(m_config.listenPort)
                         .arg(why);
        return false;
    }
    if (!m_config.namesProblems.isEmpty())
        m_log.warning(m_config.namesProblems);
    if ((!m_config.alarmsFile.isEmpty() &&
         !m_alarms->start(m_config.alarmsFile, m_config.siteNames, m_config.names, &why)) ||
        !m_publisher->start(&why)) {
        m_server->closeServer();
        if (error)
            *error = why;
        return false;
    }
    if (m_config.password && !m_config.tls())
        m_log.warning(
            QStringLiteral("broker %1:%2 without TLS: the password goes over the network in the clear")
                .arg(m_config.brokerHost)
                .arg(m_config.brokerPort));
    m_log.info(QStringLiteral("listening on %1:%2 for modules from %3 (descriptors: %4); %5 channels of %6 "
                              "sensors every %7 s; publishing to %8:%9 under %10")
                   .arg(m_config.listenAddress)
                   .arg(m_server->serverPort())
                   .arg(m_config.allow.text())
                   .arg(limit)
                   .arg(m_config.plan.channels)
                   .arg(m_config.plan.sensors)
                   .arg(m_config.pollIntervalMs / 1000.0)
                   .arg(m_config.brokerHost)
                   .arg(m_config.brokerPort)
                   .arg(m_config.prefix));
    m_statsTimer.start();
    return true;
}

void Bridge::stop(int timeoutMs)
{
    if (std::exchange(m_stopping, true))
        return;
    m_statsTimer.stop();
    m_server->closeServer();
    m_server->closeAllClients();
    for (auto &[slot, poller] : m_pollers) {
        if (!poller->key.isEmpty())
            release(*poller);
        poller->deleteLater();
    }
    m_pollers.clear();
    publishStats();
    m_log.info(QStringLiteral("stopping"));
    m_publisher->finish(timeoutMs);
}

quint16 Bridge::listenPort() const
{
    return m_server->serverPort();
}

BridgeStats Bridge::stats() const
{
    BridgeStats s;
    s.modules = qint64(m_pollers.size());
    s.polls = m_polls;
    s.timeouts = m_timeouts;
    s.crcFailures = m_crcFailures;
    s.queued = m_publisher->queued();
    s.dropped = m_publisher->dropped();
    s.published = m_publisher->delivered();
    s.refused = m_server->refusedCount();
    return s;
}

QString Bridge::describe(const ModulePoller &poller) const
{
    if (poller.key.isEmpty())
        return poller.endpoint();
    QString name = m_config.names.value(poller.key);
    if (const auto id = ModuleId::fromKey(poller.key); name.isEmpty() && id)
        name = m_config.siteNames.moduleName(*id);
    return QStringLiteral("%1 (%2%3)")
        .arg(poller.endpoint(), poller.key, name.isEmpty() ? QString() : QStringLiteral(" ") + name);
}

void Bridge::onConnected(int slot, const QString &endpoint)
{
    if (m_stopping)
        return;
    const auto ip = parseIpv4(QStringView(endpoint).left(endpoint.lastIndexOf(u':')));
    auto *poller = new ModulePoller(*m_server, slot, m_server->connectionId(slot), endpoint, ip.value_or(0),
                                    {m_config.pollIntervalMs, m_config.replyTimeoutMs, m_config.offlineAfter,
                                     m_config.closeSilentAfterMs},
                                    *this, this);
    if (ModulePoller *old = std::exchange(m_pollers[slot], poller)) {
        m_unanswered.erase(old->connection());
        if (!old->key.isEmpty())
            release(*old);
        old->deleteLater();
    }
    m_unanswered.emplace(poller->connection(), slot);
    m_log.info(QStringLiteral("module %1 connected").arg(endpoint));
    poller->start();
}

void Bridge::onClosed(int slot, const QString &)
{
    const auto it = m_pollers.find(slot);
    if (it == m_pollers.end())
        return;
    ModulePoller *poller = it->second;
    m_pollers.erase(it);
    m_unanswered.erase(poller->connection());
    m_log.info(QStringLiteral("module %1 closed its connection").arg(describe(*poller)));
    if (!poller->key.isEmpty())
        release(*poller);
    // It may be inside one of its own calls further up.
    poller->deleteLater();
}

void Bridge::onData(int slot, const QByteArray &bytes)
{
    const auto it = m_pollers.find(slot);
    if (it == m_pollers.end() || it->second->connection() != m_server->connectionId(slot))
        return;
    if (m_log.verbose())
        m_log.debug(QStringLiteral("%1 <-%2").arg(it->second->endpoint(), ReplyText(bytes)));
    it->second->dataArrived(bytes);
}

ModulePlan Bridge::addressKnown(ModulePoller &poller, int address)
{
    m_unanswered.erase(poller.connection());
    const QString key = BridgeConfig::moduleKey(poller.ip(), address);
    const ModulePlan plan = m_config.planFor(key);
    if (poller.key == key)
        return plan;
    if (!poller.key.isEmpty())
        release(poller);
    Known &k = m_known[key];
    if (k.topic.isEmpty())
        k.topic = (m_config.prefix + u'/' + topicName(key)).toUtf8();
    if (k.sensors != plan.sensors || k.memory.size() < size_t(plan.channels * plan.sensors)) {
        k.sensors = plan.sensors;
        k.memory.assign(size_t(plan.channels * plan.sensors), SensorMemory{});
    }
    k.names.clear();
    if (!m_config.siteNames.isEmpty()) {
        const ModuleId id{poller.ip(), address};
        const QString moduleName = m_config.siteNames.moduleName(id);
        for (int channel = 1; channel <= plan.channels; ++channel) {
            QList<QPair<int, QString>> places;
            for (int position = 1; position <= plan.sensors; ++position) {
                const QString label = m_config.siteNames.positionName(id, channel, position);
                if (!label.isEmpty())
                    places.append({position, label});
            }
            k.names.push_back(readingNames(moduleName, m_config.siteNames.channelName(id, channel), places));
        }
    }
    poller.key = key;
    m_alarms->moduleOnline(ModuleId{poller.ip(), address}, k.topic);
    if (k.connections++ == 0) {
        m_log.info(QStringLiteral("module %1 online").arg(describe(poller)));
        publishStatus(k, true);
        if (m_config.discovery) {
            QString name = m_config.names.value(key, m_config.siteNames.moduleName(ModuleId{poller.ip(), address}));
            const DiscoveryModule module{key, k.topic, name.isEmpty() ? key : name, plan.channels};
            for (const DiscoveryMessage &m :
                 discoveryMessages(m_config.discoveryPrefix, module,
                                   (m_config.prefix + QStringLiteral("/bridge/status")).toUtf8()))
                m_publisher->publish(m.topic, m.payload, true);
        }
    } else {
        m_log.warning(QStringLiteral("module %1 online, and on another connection too: both publish under %2")
                          .arg(describe(poller), QString::fromUtf8(k.topic)));
    }
    return plan;
}

QString Bridge::topicName(const QString &key) const
{
    const QString name = m_config.moduleTopicName(key);
    if (name == key || m_config.names.contains(key))
        return name;
    const QByteArray topic = (m_config.prefix + u'/' + name).toUtf8();
    for (auto it = m_known.constBegin(); it != m_known.constEnd(); ++it) {
        if (it.key() != key && it->topic == topic) {
            m_log.warning(QStringLiteral("module %1: its name %2 in %3 is the topic of %4 already; it publishes "
                                         "under %1")
                              .arg(key, name, m_config.namesFile, it.key()));
            return key;
        }
    }
    return name;
}

void Bridge::release(ModulePoller &poller)
{
    const auto it = m_known.find(poller.key);
    poller.key.clear();
    if (it == m_known.end())
        return;
    it->lastSeenMs = wallClockMs();
    if (--it->connections == 0)
        publishStatus(*it, false);
}

void Bridge::publishStatus(const Known &known, bool online)
{
    m_publisher->publish(known.topic + "/status", online ? "online" : "offline", true);
}

static ReadError readError(const ChannelRead &read)
{
    switch (read.outcome) {
    case ChannelRead::Outcome::Reply:
        break;
    case ChannelRead::Outcome::Timeout:
        return read.partial ? ReadError::Incomplete : ReadError::Timeout;
    case ChannelRead::Outcome::BadCrc:
        return ReadError::Crc;
    case ChannelRead::Outcome::Exception:
        return ReadError::Exception;
    }
    return ReadError::None;
}

void Bridge::channelRead(ModulePoller &poller, const ChannelRead &read)
{
    const auto it = m_known.find(poller.key);
    if (it == m_known.end())
        return;
    Known &k = *it;
    QList<int> suspect;
    const size_t base = size_t(read.channel - 1) * size_t(k.sensors);
    for (const Reading &r : read.readings) {
        const size_t index = base + size_t(r.position - 1);
        if (r.state != Reading::State::Temperature || r.position > k.sensors || index >= k.memory.size())
            continue;
        if (judgeReading(k.memory[index], r.celsius(), read.timeMs, m_config.suspectJump))
            suspect.append(r.position);
    }
    // Retained: a dashboard that connects sees each channel's latest read at once.
    m_publisher->publish(k.topic + '/' + QByteArray::number(read.channel),
                         readingMessage(read.timeMs, *poller.address(), read.channel, k.sensors,
                                        read.readings, suspect, readError(read),
                                        size_t(read.channel - 1) < k.names.size() ? k.names[size_t(read.channel - 1)]
                                                                                  : QByteArray()),
                         true);
    m_alarms->channelRead(ModuleId{poller.ip(), *poller.address()}, read.channel, read.readings, suspect);
}

void Bridge::silent(ModulePoller &poller)
{
    m_log.warning(QStringLiteral("module %1 has not answered for %2 rounds: offline")
                      .arg(describe(poller))
                      .arg(m_config.offlineAfter));
    if (!poller.key.isEmpty())
        release(poller);
}

void Bridge::tooQuiet(ModulePoller &poller, bool everAnswered)
{
    if (everAnswered)
        m_log.warning(QStringLiteral("module %1 has sent nothing for %2 s: closing its connection")
                          .arg(describe(poller))
                          .arg(m_config.closeSilentAfterMs / 1000.0));
    else
        m_log.warning(QStringLiteral("module %1 has sent no reply in %2 rounds: closing its connection")
                          .arg(describe(poller))
                          .arg(m_config.offlineAfter));
    dropConnection(&poller);
}

void Bridge::dropConnection(ModulePoller *poller)
{
    const auto it = m_pollers.find(poller->slot());
    if (it == m_pollers.end() || it->second != poller)
        return;
    m_pollers.erase(it);
    m_unanswered.erase(poller->connection());
    if (!poller->key.isEmpty())
        release(*poller);
    poller->deleteLater();
    if (m_server->connectionId(poller->slot()) == poller->connection())
        m_server->closeClient(poller->slot());
}

// No descriptor is left for a module dialling in: the connection that has waited longest
// without sending a reply gives up its own. A module answers its first frame within the reply
// time-out, so it is never the one chosen while a peer that never answers is connected.
// The server asks when the descriptor it was given lies in the reserve, keeps that one, and gives
// the one freed here to the next peer in line without asking: closing one each time would let a
// stream of peers eat the reserve to its last descriptor. So peers go until the reserve is free.
bool Bridge::makeRoom()
{
    bool made = false;
    while (dropOldestUnanswered()) {
        made = true;
        if (descriptorsFree(kDescriptorReserve))
            break;
    }
    return made;
}

bool Bridge::dropOldestUnanswered()
{
    while (!m_unanswered.empty()) {
        const auto [connection, slot] = *m_unanswered.begin();
        m_unanswered.erase(m_unanswered.begin());
        const auto it = m_pollers.find(slot);
        if (it == m_pollers.end() || it->second->connection() != connection ||
            m_server->connectionId(slot) != connection || !m_server->isOpen(slot))
            continue;
        if (m_log.verbose())
            m_log.debug(
                QStringLiteral("module %1 closed to make room: no reply yet").arg(it->second->endpoint()));
        dropConnection(it->second);
        return true;
    }
    return false;
}

void Bridge::frameSent(ModulePoller &poller, const QByteArray &frame)
{
    ++m_polls;
    if (m_log.verbose())
        m_log.debug(QStringLiteral("%1 -> %2").arg(poller.endpoint(), BuildFrameText(frame).trimmed()));
}

void Bridge::replyFailed(ModulePoller &poller, ChannelRead::Outcome outcome, const QByteArray &bytes)
{
    switch (outcome) {
    case ChannelRead::Outcome::Timeout:
        ++m_timeouts;
        break;
    case ChannelRead::Outcome::BadCrc:
        ++m_crcFailures;
        break;
    case ChannelRead::Outcome::Exception:
    case ChannelRead::Outcome::Reply:
        break;
    }
    if (m_log.verbose())
        m_log.debug(QStringLiteral("%1: %2%3")
                        .arg(poller.endpoint(),
                             outcome == ChannelRead::Outcome::Timeout  ? QStringLiteral("no reply in time")
                             : outcome == ChannelRead::Outcome::BadCrc ? QStringLiteral("CRC failed")
                                                                       : QStringLiteral("exception reply"),
                             bytes.isEmpty() ? QString() : QStringLiteral(":") + ReplyText(bytes)));
}

void Bridge::publishStats()
{
    const qint64 now = wallClockMs();
    for (auto it = m_known.begin(); it != m_known.end();) {
        if (it->connections == 0 && now - it->lastSeenMs > kForgetAfterMs)
            it = m_known.erase(it);
        else
            ++it;
    }
    const BridgeStats s = stats();
    m_publisher->publish(m_statsTopic, statsMessage(now, s), false);
    m_log.info(
        QStringLiteral("stats: modules %1, polls %2, time-outs %3, CRC failures %4, queued %5, dropped %6, "
                       "published %7, refused %8")
            .arg(s.modules)
            .arg(s.polls)
            .arg(s.timeouts)
            .arg(s.crcFailures)
            .arg(s.queued)
            .arg(s.dropped)
            .arg(s.published)
            .arg(s.refused));
}

} // namespace kx
