/*
 * Turns the bridge's INI file into a BridgeConfig, or into one line of error text that begins with
 * the file's path. The file is read twice: through QSettings for the values, and as raw bytes for
 * the network list, whose separators QSettings would treat as syntax. Reader fetches and
 * range-checks values, and the check helpers throw ConfigFault, so the first fault ends the read
 * and no half-filled config is returned. Several values depend on earlier ones, so the order of
 * the assignments matters. The lookups moduleTopicName and planFor then answer per module from the
 * finished config.
 */
#include "bridge/bridgeconfig.h"

#include "bridge/secret.h"
#include "protocol/settingsformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QSysInfo>
#include <cmath>
#include <mosquitto.h>

namespace kx {

namespace {

// Both are top-level keys that override the numbers in ModSet.set; either one may be given alone.
const QString kChannels = QStringLiteral("channels");
const QString kSensors = QStringLiteral("sensors");
// Sections keyed by "<ip>-<address>".
const QString kNames = QStringLiteral("names");
const QString kModuleChannels = QStringLiteral("moduleChannels");
const QString kModuleSensors = QStringLiteral("moduleSensors");

// The same two limits bound ModSet.set, the top-level keys and the per-module sections, so no way
// of giving a value can exceed them.
constexpr int kMaxChannels = 10;
constexpr int kMaxSensors = 160;
// Handed to readBoundedFile as the size limit, so that a path to some large file is not taken into
// memory as a password.
constexpr qint64 kPasswordFileMaxBytes = 4096;
// Counted in UTF-8 bytes, not characters, and applied only to names that come from the names file;
// a longer one falls back to the module key.
constexpr qsizetype kMaxTopicLevelBytes = 1024;

// Thrown by the checks below and caught once in readBridgeConfig: the first fault ends the read.
struct ConfigFault {
    // Key and reason without the path of the config file, which the catch puts in front.
    QString text;
};

// Being noreturn, it lets callers go on to use a value right after its check without an else
// branch.
[[noreturn]] void fault(const QString &key, const QString &what)
{
    throw ConfigFault{key + QStringLiteral(": ") + what};
}

class Reader {
public:
    Reader(QSettings &s, const QByteArray &raw)
        : m_s(s)
        , m_raw(raw)
    {
    }

    // True for a key with an empty value too, which is how an empty "allow=" is told from a
    // missing one.
    bool has(const QString &key) const { return m_s.contains(key); }

    // The fallback is for a missing key only. A key with nothing behind the "=" gives an empty
    // string, so callers that need a value must check for that.
    QString text(const QString &key, const QString &fallback = {}) const
    {
        if (!m_s.contains(key))
            return fallback;
        const QVariant v = m_s.value(key);
        // QSettings returns an unquoted "a, b" as a list, whose toString() would be empty;
        // stopping here keeps that from passing as an empty value.
        if (v.typeId() == QMetaType::QStringList)
            fault(key,
                  QStringLiteral("a comma splits the value into a list; write the value in double quotes"));
        return v.toString().trimmed();
    }

    // The value with its commas kept: QSettings turns "a, b" into a list.
    QString list(const QString &key) const
    {
        if (!m_s.contains(key))
            return {};
        const QVariant v = m_s.value(key);
        if (v.typeId() == QMetaType::QStringList)
            return v.toStringList().join(u',');
        return v.toString();
    }

    // An empty value is a fault, not the default: "listenPort=" gives an empty text, which does
    // not convert. Base 10 is fixed, so "010" is 10 and "0x10" is refused.
    long long whole(const QString &key, long long fallback, long long min, long long max) const
    {
        const QString t = text(key);
        if (!m_s.contains(key))
            return fallback;
        bool ok = false;
        const long long v = t.toLongLong(&ok, 10);
        if (!ok || v < min || v > max)
            fault(key, QStringLiteral("\"%1\" is not a whole number from %2 to %3").arg(t).arg(min).arg(max));
        return v;
    }

    // The unit serves the error text only; any conversion, such as seconds to milliseconds, is up
    // to the caller.
    double number(const QString &key, double fallback, double min, double max, const QString &unit) const
    {
        const QString t = text(key);
        if (!m_s.contains(key))
            return fallback;
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (!ok || !std::isfinite(v) || v < min || v > max)
            fault(
                key,
                QStringLiteral("\"%1\" is not a number of %2 from %3 to %4").arg(t, unit).arg(min).arg(max));
        return v;
    }

    // A network list, separated by "," or ";". QSettings would end the value at an unquoted
    // ";" (a comment in INI) and split it at ",", so the line is read as written: from a ";"
    // on, what does not begin with a digit is a comment in words behind the value.
    QString networkList(const QString &key) const
    {
        if (!m_s.contains(key))
            return {};
        // Lines ahead of the first section heading belong to the top level, just as those under
        // [General] do.
        bool topLevel = true;
        for (const QByteArray &line : m_raw.split('\n')) {
            const QByteArray t = line.trimmed();
            // Tracks the section, so that a key of the same name in another section is not
            // mistaken for this one.
            if (t.startsWith('[')) {
                topLevel = t == "[General]";
                continue;
            }
            // The whole text before the first "=" must equal the key, so a commented-out line such
            // as "; allow = ..." does not match.
            const qsizetype eq = t.indexOf('=');
            if (!topLevel || eq < 0 || t.left(eq).trimmed() != key.toUtf8())
                continue;
            QByteArray value = t.mid(eq + 1).trimmed();
            if (value.startsWith('"'))
                break; // quoted: QSettings reads it whole
            for (qsizetype semicolon = value.indexOf(';'); semicolon >= 0;
                 semicolon = value.indexOf(';', semicolon + 1)) {
                const QByteArray rest = value.mid(semicolon + 1).trimmed();
                // A ";" with nothing behind it is cut as well, so a trailing separator leaves no
                // empty entry.
                if (rest.isEmpty() || rest.at(0) < '0' || rest.at(0) > '9') {
                    value.truncate(semicolon);
                    break;
                }
            }
            return QString::fromUtf8(value);
        }
        // Reached for a quoted value, and when no raw line spells the key exactly as asked for.
        return list(key);
    }

private:
    QSettings &m_s;
    QByteArray m_raw;
};

// Opens the file just to prove that it can be read, and closes it on return. The three tests give
// a missing file, a directory and a denied file their own messages at start, before anything
// depends on the file.
void checkReadable(const QString &key, const QString &path)
{
    QFile f(path);
    const QFileInfo info(path);
    if (!info.exists())
        fault(key, QStringLiteral("%1: no such file").arg(path));
    if (!info.isFile())
        fault(key, QStringLiteral("%1: not a file").arg(path));
    if (!f.open(QIODevice::ReadOnly))
        fault(key, QStringLiteral("%1: %2").arg(path, f.errorString()));
}

// A topic level or levels of our own: no wildcards, no empty level, nothing a broker refuses.
void checkTopicPart(const QString &key, const QString &part, bool oneLevel)
{
    if (part.isEmpty())
        fault(key, QStringLiteral("must not be empty"));
    const QByteArray utf8 = part.toUtf8();
    if (part.contains(u'+') || part.contains(u'#'))
        fault(key,
              QStringLiteral("\"%1\": \"+\" and \"#\" are MQTT wildcards, not allowed in a topic").arg(part));
    // "site/boiler" is fine as a prefix but not as a module's name, where it would add a level to
    // PREFIX/MODULE/CHANNEL.
    if (oneLevel && part.contains(u'/'))
        fault(key, QStringLiteral("\"%1\": a module's name is one topic level, without \"/\"").arg(part));
    // Catches "/a", "a/" and "a//b", each of which holds an empty level.
    if (part.startsWith(u'/') || part.endsWith(u'/') || part.contains(QStringLiteral("//")))
        fault(key, QStringLiteral("\"%1\": a topic level must not be empty").arg(part));
    for (QChar c : part) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            fault(key, QStringLiteral("\"%1\": control characters are not allowed").arg(part));
    }
    // The library has the last word on the encoded bytes, which covers what the tests above do
    // not, such as a text longer than an MQTT topic may be.
    if (mosquitto_pub_topic_check2(utf8.constData(), size_t(utf8.size())) != MOSQ_ERR_SUCCESS ||
        mosquitto_validate_utf8(utf8.constData(), int(utf8.size())) != MOSQ_ERR_SUCCESS)
        fault(key, QStringLiteral("\"%1\" is not a valid MQTT topic").arg(part));
}

// "<ip>-<address>", address 1..249.
bool isModuleKey(const QString &key)
{
    // An IPv4 address holds no "-", so the last one separates the two parts; a second dash would
    // land in the address part and make parseIpv4 fail.
    const qsizetype dash = key.lastIndexOf(u'-');
    if (dash < 0 || !parseIpv4(QStringView(key).left(dash)))
        return false;
    const QStringView a = QStringView(key).mid(dash + 1);
    bool ok = false;
    const int address = a.toInt(&ok, 10);
    return ok && address >= 1 && address <= 249 && QString::number(address) == a;
}

// Channels and sensors per channel from ModSet.set: the installation's own numbers.
void readModuleSettingsDefaults(const QString &dir, ModulePlan *plan)
{
    const QString path = QDir(dir).filePath(QStringLiteral("ModSet.set"));
    // Without the file the plan keeps the values it came with. A file that exists but cannot be
    // read or parsed is a fault instead of being passed over.
    if (!QFileInfo::exists(path))
        return;
    const BoundedRead read = readBoundedFile(path, kSettingsFileMaxBytes, LinkPolicy::Follow);
    const QString key = QStringLiteral("ModSet.set (%1)").arg(path);
    if (read.status != BoundedRead::Status::Ok)
        fault(key, read.error);
    const QList<SettingsField> fields = parseSettingsFields(read.bytes);
    // The index counts from 0 and the message from 1: index 1 is reported as "field 2". A file
    // with too few fields gives nullopt and the same message as a bad number.
    auto field = [&](int index, const char *what, int max) {
        const auto v = index < fields.size() ? fieldInt16(fields[index]) : std::nullopt;
        if (!v || *v < 1 || *v > max)
            fault(key, QStringLiteral("field %1 (%2) is not a whole number from 1 to %3")
                           .arg(index + 1)
                           .arg(QLatin1String(what))
                           .arg(max));
        return int(*v);
    };
    plan->channels = field(1, "channels", kMaxChannels);
    plan->sensors = field(2, "sensors per channel", kMaxSensors);
}

QString allowFault(const NetworkListError &e)
{
    switch (e.kind) {
    case NetworkListError::Kind::NotAnAddress:
        return QStringLiteral("\"%1\" is no IPv4 address or network (such as 10.0.0.0/8)").arg(e.entry);
    case NetworkListError::Kind::BadPrefix:
        return QStringLiteral("\"%1\": the prefix length must be a whole number from 0 to 32").arg(e.entry);
    case NetworkListError::Kind::HostBitsSet:
        return QStringLiteral("\"%1\": the address has bits set beyond the prefix length").arg(e.entry);
    }
    return {};
}

// Strips one line end and nothing else, so spaces in the password count. "abc\r\n" goes from 5
// bytes to 4 and then to 3. An empty result is a fault, not a login without a password.
QByteArray readPassword(const QString &path)
{
    BoundedRead read = readBoundedFile(path, kPasswordFileMaxBytes, LinkPolicy::Follow);
    if (read.status != BoundedRead::Status::Ok)
        fault(QStringLiteral("passwordFile"), QStringLiteral("%1: %2").arg(path, read.error));
    qsizetype length = read.bytes.size();
    if (length > 0 && read.bytes.at(length - 1) == '\n')
        --length;
    if (length > 0 && read.bytes.at(length - 1) == '\r')
        --length;
    // A copy of its own, so that the file's bytes can be wiped here.
    QByteArray p(read.bytes.constData(), length);
    // Must come after the copy above; that copy is deep, so the wipe does not reach it.
    wipeSecret(read.bytes);
    if (p.isEmpty())
        fault(QStringLiteral("passwordFile"), QStringLiteral("%1 is empty").arg(path));
    return p;
}

} // namespace

QString BridgeConfig::moduleKey(quint32 ip, int address)
{
    return ipv4Text(ip) + u'-' + QString::number(address);
}

// Tries the [names] entry, then the names file, then falls back to the key itself. [names] entries
// were checked when the config was read and are returned as they are; a names-file name is checked
// here and dropped quietly if it cannot serve as a topic level.
QString BridgeConfig::moduleTopicName(const QString &key) const
{
    if (const auto it = names.constFind(key); it != names.constEnd())
        return *it;
    const auto id = ModuleId::fromKey(key);
    const QString name = id ? siteNames.moduleName(*id) : QString();
    // "bridge" would put the module's status on the bridge's own topic, and another module's key
    // would take over that module's default topic. A module may carry its own key as its name.
    if (name.isEmpty() || name == QLatin1String("bridge") || (isModuleKey(name) && name != key) ||
        name.toUtf8().size() > kMaxTopicLevelBytes)
        return key;
    for (const QChar c : name) {
        if (c == u'/' || c == u'+' || c == u'#' || c.category() == QChar::Other_Control)
            return key;
    }
    // A [names] name belongs to its own module.
    for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
        if (*it == name)
            return key;
    }
    // Compared with the [names] entries only; whether another module's topic has this name already
    // is left to Bridge::topicName.
    return name;
}

ModulePlan BridgeConfig::planFor(const QString &key) const
{
    return {channels.value(key, plan.channels), sensors.value(key, plan.sensors)};
}

// Besides describing the keys, this table decides which top-level keys are accepted: a new key
// that is read below but not listed here is refused as unknown. Entries that begin with "[" are
// descriptions only; a new section also has to be added to the group test in
// readBridgeConfigWithPassword.
const QList<BridgeConfigKey> &bridgeConfigKeys()
{
    static const QList<BridgeConfigKey> keys = {
        {"listenAddress", "ADDRESS (0.0.0.0)",
         "IPv4 address the server for the modules listens on; 0.0.0.0 is every interface."},
        {"listenPort", "PORT (10000)", "Port the modules dial."},
        {"allow", "NETWORKS (every address)",
         "Networks in CIDR form a module may dial in from, separated by \",\" or \";\", e.g. "
         "10.0.0.0/8, 192.168.5.0/24. Without the key every address may; an empty value is refused. A "
         "module dialling from elsewhere is closed at once and counted."},
        {"channels", "N (ModSet.set, else 1)", "Channels read of every module, 1 to 10."},
        {"sensors", "N (ModSet.set, else 40)", "Sensor positions read per channel, 1 to 160."},
        {"pollInterval", "SECONDS (10)", "A module's channels are read once per interval."},
        {"replyTimeout", "MS (300)", "How long a reply is waited for before the next frame goes."},
        {"offlineAfter", "ROUNDS (2)",
         "Rounds in a row without any answer after which a connected module counts as offline. A "
         "connection that has never sent a whole reply is closed after as many rounds."},
        {"closeSilentAfter", "SECONDS (600)",
         "A module that answered before but has sent nothing whole for this long has its connection "
         "closed, so that it dials again; 0 keeps it open."},
        {"suspectJump", "DEGREES (10)",
         "A reading further than this from the sensor's reading less than 10 minutes before is suspect."},
        {"statsInterval", "SECONDS (60)", "Interval of the bridge's statistics message."},
        {"brokerHost", "HOST (localhost)", "MQTT broker."},
        {"brokerPort", "PORT (1883, with TLS 8883)", "MQTT broker port."},
        {"clientId", "ID (kx90n-bridge-HOSTNAME-LISTENPORT)",
         "MQTT client identifier; every bridge on one broker needs its own."},
        {"caFile", "FILE (none)", "CA certificates to check the broker with; setting it turns TLS on."},
        {"certFile", "FILE (none)", "Client certificate for TLS, with keyFile."},
        {"keyFile", "FILE (none)", "Private key of the client certificate."},
        {"username", "NAME (none)", "MQTT user name."},
        {"passwordFile", "FILE (none)",
         "File holding the MQTT password (one line). Without it the password is taken from the "
         "environment variable KX90N_BRIDGE_PASSWORD; never from the command line."},
        {"prefix", "TOPIC (kx90n)",
         "First topic levels: PREFIX/MODULE/CHANNEL, PREFIX/MODULE/status, PREFIX/bridge/status, "
         "PREFIX/bridge/stats."},
        {"qos", "0|1|2 (1)", "MQTT quality of service of every message."},
        {"resetModuleStatus", "true|false (true)",
         "At start, a module status under prefix that a broker still holds as online from before "
         "(after a crash, say) is set offline until the module is heard from. Set false when several "
         "bridges publish under one prefix."},
        {"queueLimit", "N (100000)",
         "Messages kept in memory while the broker is away; beyond it the oldest are dropped and counted."},
        {"queueFile", "FILE (none)",
         "The queue is also kept in this file, written through to the disk every batch, so that a crash "
         "or a power cut loses nothing read; the next start sends what it holds first."},
        {"discovery", "true|false (false)",
         "Home Assistant MQTT discovery: retained config messages that make every module and "
         "channel appear as a device with sensors."},
        {"discoveryPrefix", "TOPIC (homeassistant)", "Where discovery's config messages go."},
        {"alarmsFile", "FILE (none: no alarms)",
         "Alarm rules in the tool's alarms.ini form (a relative name is beside this file); their "
         "raises and clears go to PREFIX/MODULE/alarm, the active alarms are retained on "
         "PREFIX/MODULE/alarms."},
        {"namesFile", "FILE (none)",
         "The tool's names and places (names.ini; a relative name is beside this file): a module's "
         "name= is its topic level where it is one valid level, and the channel messages carry the "
         "module's name, the channel's and the positions' labels. A file named here that is missing "
         "stops the start; its bad lines are logged with their numbers."},
        {"[names] IP-ADDRESS", "NAME",
         "Topic level of the module at that IP address with that device address, e.g. "
         "10.0.0.7-3 = boiler-room; it comes before a name in namesFile. Without either it is "
         "IP-ADDRESS."},
        {"[moduleChannels] IP-ADDRESS", "N", "Channels of that module, if not the value of channels."},
        {"[moduleSensors] IP-ADDRESS", "N",
         "Sensor positions per channel of that module, if not the value of sensors."},
    };
    return keys;
}

std::optional<BridgeConfig> readBridgeConfig(const QString &path, const QProcessEnvironment &env,
                                             QString *error)
{
    std::optional<QByteArray> password;
    // A variable that is set but empty still counts as a password given, and so calls for a
    // username unless passwordFile takes its place.
    if (env.contains(QLatin1String(kBridgePasswordVariable)))
        password = env.value(QLatin1String(kBridgePasswordVariable)).toUtf8();
    auto config = readBridgeConfigWithPassword(path, password, error);
    // The config holds its own copy of the bytes by now, so wiping this one leaves it intact.
    wipeSecret(password);
    return config;
}

// error may be null; it is written only on failure. Only ConfigFault is caught, so other
// exceptions pass through to the caller.
std::optional<BridgeConfig> readBridgeConfigWithPassword(const QString &path,
                                                         const std::optional<QByteArray> &environmentPassword,
                                                         QString *error)
{
    BridgeConfig c;
    c.path = path;
    try {
        // Has to come before QSettings, which reports no error for a missing file and would yield
        // a config made of defaults alone.
        const BoundedRead raw = readBoundedFile(path, kSettingsFileMaxBytes, LinkPolicy::Follow);
        if (raw.status != BoundedRead::Status::Ok)
            throw ConfigFault{raw.error};
        QSettings settings(path, QSettings::IniFormat);
        if (settings.status() != QSettings::NoError)
            throw ConfigFault{QStringLiteral("not an INI file QSettings can read (a section heading without "
                                             "its \"]\"?)")};
        const Reader r(settings, raw.bytes);

        QSet<QString> known;
        for (const BridgeConfigKey &k : bridgeConfigKeys()) {
            if (!k.name.startsWith(u'['))
                known.insert(k.name);
        }
        for (const QString &key : settings.allKeys()) {
            const qsizetype slash = key.indexOf(u'/');
            const QString group = slash < 0 ? QString() : key.left(slash);
            if (group.isEmpty() ? known.contains(key)
                                : (group == kNames || group == kModuleChannels || group == kModuleSensors)) {
                if (!group.isEmpty() && !isModuleKey(key.mid(slash + 1)))
                    fault(key, QStringLiteral("a module is named by its IP address and device address "
                                              "(1 to 249), as 10.0.0.7-3"));
                continue;
            }
            fault(key, QStringLiteral("unknown key (kx90n-bridge --help lists them)"));
        }

        c.listenAddress = r.text(QStringLiteral("listenAddress"), c.listenAddress);
        if (!parseIpv4(c.listenAddress))
            fault(QStringLiteral("listenAddress"),
                  QStringLiteral("\"%1\" is not an IPv4 address").arg(c.listenAddress));
        // Read before clientId, whose default contains it.
        c.listenPort = quint16(r.whole(QStringLiteral("listenPort"), c.listenPort, 1, 65535));

        NetworkListError allowError{};
        const auto allow = AllowList::parse(r.networkList(QStringLiteral("allow")), &allowError);
        if (!allow)
            fault(QStringLiteral("allow"), allowFault(allowError));
        // An empty list is a slip, not "every address": leaving the key out says that.
        if (r.has(QStringLiteral("allow")) && allow->allowsEveryAddress())
            fault(QStringLiteral("allow"),
                  QStringLiteral("names no network; leave the key out to take modules from every address"));
        c.allow = *allow;

        // ModSet.set is left alone when both keys are given, so a bad one does no harm then. With
        // one key missing, both of its fields must be valid, even the one the other key overrides.
        if (!r.has(kChannels) || !r.has(kSensors))
            readModuleSettingsDefaults(QFileInfo(path).absolutePath(), &c.plan);
        c.plan.channels = int(r.whole(kChannels, c.plan.channels, 1, kMaxChannels));
        c.plan.sensors = int(r.whole(kSensors, c.plan.sensors, 1, kMaxSensors));
        // Rounded because the product can fall just short: 1.005 seconds times 1000 is 1004.999...
        // in binary, which a plain cast would make 1004. The upper limit, 86400 seconds, is
        // 86,400,000 ms and fits an int.
        c.pollIntervalMs =
            int(std::lround(1000 * r.number(QStringLiteral("pollInterval"), c.pollIntervalMs / 1000.0, 0.1,
                                            86400, "seconds")));
        c.replyTimeoutMs = int(r.whole(QStringLiteral("replyTimeout"), c.replyTimeoutMs, 10, 60000));
        c.offlineAfter = int(r.whole(QStringLiteral("offlineAfter"), c.offlineAfter, 1, 1000));
        // Zero is allowed here, unlike for the two other intervals, because it has a meaning of
        // its own: silent connections stay open.
        c.closeSilentAfterMs =
            int(std::lround(1000 * r.number(QStringLiteral("closeSilentAfter"), c.closeSilentAfterMs / 1000.0,
                                            0, 86400, "seconds")));
        c.suspectJump = r.number(QStringLiteral("suspectJump"), c.suspectJump, 0.01, 1000, "degrees");
        c.statsIntervalMs =
            int(std::lround(1000 * r.number(QStringLiteral("statsInterval"), c.statsIntervalMs / 1000.0, 0.1,
                                            86400, "seconds")));

        c.brokerHost = r.text(QStringLiteral("brokerHost"), c.brokerHost);
        if (c.brokerHost.isEmpty())
            fault(QStringLiteral("brokerHost"), QStringLiteral("must not be empty"));
        // These three paths are used as written, so a relative one counts from the working
        // directory, not from the config file as for alarmsFile and namesFile.
        c.caFile = r.text(QStringLiteral("caFile"));
        c.certFile = r.text(QStringLiteral("certFile"));
        c.keyFile = r.text(QStringLiteral("keyFile"));
        // caFile must be set by now, since it turns TLS on and so picks the default port; a port
        // given in the file wins either way.
        c.brokerPort = int(r.whole(QStringLiteral("brokerPort"), c.tls() ? 8883 : 1883, 1, 65535));
        if (!c.caFile.isEmpty())
            checkReadable(QStringLiteral("caFile"), c.caFile);
        // Exactly one of the two is set; the fault is put on the missing one.
        if (c.certFile.isEmpty() != c.keyFile.isEmpty())
            fault(c.certFile.isEmpty() ? QStringLiteral("certFile") : QStringLiteral("keyFile"),
                  QStringLiteral("a client certificate needs both certFile and keyFile"));
        if (!c.certFile.isEmpty()) {
            if (!c.tls())
                fault(QStringLiteral("certFile"),
                      QStringLiteral("a client certificate needs TLS: set caFile too"));
            checkReadable(QStringLiteral("certFile"), c.certFile);
            checkReadable(QStringLiteral("keyFile"), c.keyFile);
        }

        // Host name and port together give several bridges on one machine different identifiers,
        // as long as they listen on different ports.
        c.clientId =
            r.text(QStringLiteral("clientId"),
                   QStringLiteral("kx90n-bridge-%1-%2").arg(QSysInfo::machineHostName()).arg(c.listenPort));
        // MQTT writes a string's length in two bytes, hence the limit of 65535, counted in UTF-8.
        if (c.clientId.isEmpty() || c.clientId.toUtf8().size() > 65535)
            fault(QStringLiteral("clientId"), QStringLiteral("must be 1 to 65535 bytes"));
        c.username = r.text(QStringLiteral("username"));
        const QString passwordFile = r.text(QStringLiteral("passwordFile"));
        // The file wins over the environment. The environment's bytes are copied deeply, because
        // readBridgeConfig wipes its own afterwards.
        if (!passwordFile.isEmpty())
            c.password = readPassword(passwordFile);
        else if (environmentPassword)
            c.password = QByteArray(environmentPassword->constData(), environmentPassword->size());
        if (c.password && c.username.isEmpty())
            fault(QStringLiteral("username"), QStringLiteral("a password is given but no user name"));

        c.prefix = r.text(QStringLiteral("prefix"), c.prefix);
        checkTopicPart(QStringLiteral("prefix"), c.prefix, false);
        c.qos = int(r.whole(QStringLiteral("qos"), c.qos, 0, 2));
        c.queueLimit = int(r.whole(QStringLiteral("queueLimit"), c.queueLimit, 1, 10000000));
        c.queueFile = r.text(QStringLiteral("queueFile"));
        // Compared as written: "True" is refused here, while discovery below is lowered first and
        // takes it.
        const QString reset = r.text(QStringLiteral("resetModuleStatus"), QStringLiteral("true"));
        if (reset != QLatin1String("true") && reset != QLatin1String("false"))
            fault(QStringLiteral("resetModuleStatus"),
                  QStringLiteral("\"%1\" is neither true nor false").arg(reset));
        c.resetModuleStatus = reset == QLatin1String("true");
        const QString discovery = r.text(QStringLiteral("discovery"), QStringLiteral("false")).toLower();
        if (discovery != QLatin1String("true") && discovery != QLatin1String("false"))
            fault(QStringLiteral("discovery"),
                  QStringLiteral("\"%1\" is neither true nor false").arg(discovery));
        c.discovery = discovery == QLatin1String("true");
        c.discoveryPrefix = r.text(QStringLiteral("discoveryPrefix"), c.discoveryPrefix);
        checkTopicPart(QStringLiteral("discoveryPrefix"), c.discoveryPrefix, false);

        c.alarmsFile = r.text(QStringLiteral("alarmsFile"));
        if (!c.alarmsFile.isEmpty()) {
            // An absolute path comes through unchanged. The resolved path is stored, so later
            // users need not know where the config file lies.
            c.alarmsFile = QFileInfo(path).absoluteDir().absoluteFilePath(c.alarmsFile);
            checkReadable(QStringLiteral("alarmsFile"), c.alarmsFile);
        }

        c.namesFile = r.text(QStringLiteral("namesFile"));
        if (!c.namesFile.isEmpty()) {
            c.namesFile = QFileInfo(path).absoluteDir().absoluteFilePath(c.namesFile);
            checkReadable(QStringLiteral("namesFile"), c.namesFile);
            QList<FileProblem> problems;
            // Two kinds of trouble: why is set when the file cannot be loaded, which stops the
            // start, while problems lists bad lines, which are kept as text in namesProblems and
            // leave the rest of the names usable.
            QString why;
            // Named in this file like the others: a link is followed.
            auto site = SiteNames::load(c.namesFile, &problems, &why, true);
            if (!site)
                fault(QStringLiteral("namesFile"), why);
            c.siteNames = std::move(*site);
            if (!problems.isEmpty())
                c.namesProblems = fileProblemsText(c.namesFile, problems);
        }

        // Maps each name back to its module, so that a duplicate can be reported together with the
        // module that has it already. The comparison is case-sensitive, as MQTT topics are.
        QHash<QString, QString> byName;
        settings.beginGroup(kNames);
        const QStringList nameKeys = settings.childKeys();
        // The group must be closed before values are read: with it open, the full key below would
        // be looked up as "names/names/...".
        settings.endGroup();
        for (const QString &module : nameKeys) {
            const QString key = kNames + u'/' + module;
            const QString name = r.text(key);
            checkTopicPart(key, name, true);
            // A module named by its own key is accepted, since that is its topic anyway.
            if (name == QLatin1String("bridge") || (isModuleKey(name) && name != module))
                fault(key,
                      QStringLiteral("\"%1\" is the topic of %2")
                          .arg(name, name == QLatin1String("bridge") ? QStringLiteral("the bridge itself")
                                                                     : QStringLiteral("another module")));
            if (byName.contains(name))
                fault(key, QStringLiteral("\"%1\" is also the name of %2").arg(name, byName.value(name)));
            byName.insert(name, module);
            c.names.insert(module, name);
        }
        // One loop serves both sections, each with its own limit and target table: 12 is refused
        // under [moduleChannels] but accepted under [moduleSensors].
        for (const auto &[group, max, table] : {std::tuple{kModuleChannels, kMaxChannels, &c.channels},
                                                std::tuple{kModuleSensors, kMaxSensors, &c.sensors}}) {
            settings.beginGroup(group);
            const QStringList modules = settings.childKeys();
            settings.endGroup();
            // The fallback 0 is not used, as every key here was just listed by QSettings; the
            // range starts at 1, so no 0 enters the tables.
            for (const QString &module : modules)
                table->insert(module, int(r.whole(group + u'/' + module, 0, 1, max)));
        }
    } catch (const ConfigFault &f) {
        if (error)
            *error = path + QStringLiteral(": ") + f.text;
        return std::nullopt;
    }
    return c;
}

} // namespace kx
