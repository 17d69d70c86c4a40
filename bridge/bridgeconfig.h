#pragma once
// The bridge's configuration: one INI file, read with QSettings and checked whole before anything
// starts. Every key with its meaning and default is in bridgeConfigKeys(), which --help prints.

#include "protocol/networks.h"
#include "protocol/readings.h"
#include "rules/sitenames.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <optional>

namespace kx {

// The environment variable the broker password may come from (never the command line, where
// every user of the machine can read it).
inline constexpr char kBridgePasswordVariable[] = "KX90N_BRIDGE_PASSWORD";

struct ModulePlan {
    int channels = 1;
    int sensors = 40;
};

struct BridgeConfig {
    QString path; // the file read

    QString listenAddress = QStringLiteral("0.0.0.0");
    quint16 listenPort = 10000;
    AllowList allow;

    ModulePlan plan; // every module's, unless its own is given
    int pollIntervalMs = 10000;
    int replyTimeoutMs = 300;
    int offlineAfter = 2;            // rounds without any answer
    int closeSilentAfterMs = 600000; // 0: never
    double suspectJump = kDefaultSuspectJump;
    int statsIntervalMs = 60000;

    QString brokerHost = QStringLiteral("localhost");
    int brokerPort = 1883;
    QString clientId;
    QString caFile; // TLS when set
    QString certFile;
    QString keyFile;
    QString username;
    std::optional<QByteArray> password;
    QString prefix = QStringLiteral("kx90n");
    int qos = 1;
    int queueLimit = 100000;
    QString queueFile; // empty: the queue is in memory only
    bool resetModuleStatus = true; // retained "online" statuses from before the start go offline
    // Home Assistant's MQTT discovery: config messages under discoveryPrefix when on.
    bool discovery = false;
    QString discoveryPrefix = QStringLiteral("homeassistant");
    QString alarmsFile; // alarm rules; none: no alarms
    // The tool's names and places (names.ini); none: modules go by [names] and their keys.
    QString namesFile;
    SiteNames siteNames;
    QString namesProblems; // the file's lines that could not be taken, one per line; empty: none

    // Per module, by "<ip>-<address>".
    QHash<QString, QString> names;
    QHash<QString, int> channels;
    QHash<QString, int> sensors;

    bool tls() const { return !caFile.isEmpty(); }
    // "<ip>-<address>": how a module is known when it has no name.
    static QString moduleKey(quint32 ip, int address);
    // The topic level of a module: its [names] name, else the names file's name where that is
    // one valid topic level of this module alone, else its key.
    QString moduleTopicName(const QString &key) const;
    ModulePlan planFor(const QString &key) const;
};

struct BridgeConfigKey {
    QString name;    // "pollInterval", "[names] IP-ADDRESS"
    QString value;   // what it takes, with its default
    QString meaning; // one line or two
};
const QList<BridgeConfigKey> &bridgeConfigKeys();

// Reads and checks the file. On failure *error names the file and the key or value at fault.
// `env` gives the password variable. Defaults for channels and sensors come from ModSet.set
// beside the file, when there is one.
std::optional<BridgeConfig> readBridgeConfig(const QString &path, const QProcessEnvironment &env,
                                             QString *error);
// The same with the password variable's value already taken (see takeEnvironmentVariable).
std::optional<BridgeConfig> readBridgeConfigWithPassword(const QString &path,
                                                         const std::optional<QByteArray> &environmentPassword,
                                                         QString *error);

} // namespace kx
