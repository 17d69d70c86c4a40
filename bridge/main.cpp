// kx90n-bridge: polls every KX90N module that dials in and publishes the readings over MQTT.

#include "bridge/bridge.h"
#include "bridge/secret.h"
#include "i18n/language.h"

#include <kxversion.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocale>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

enum Exit { Ok = 0, BadCommandLine = 1, BadConfiguration = 2, Refused = 3, CannotStart = 4 };

void print(FILE *to, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fflush(to);
}

QString keysHelp()
{
    QString out = QStringLiteral(
        "\nConfiguration keys:\n"
        "  The file given with --config is an INI file; keys without a section stand at its top\n"
        "  (or under [General]). A bad key or value stops the bridge at start with a message\n"
        "  naming it. Channels and sensors default to ModSet.set in the same directory, when\n"
        "  there is one.\n\n");
    for (const kx::BridgeConfigKey &k : kx::bridgeConfigKeys()) {
        out += QStringLiteral("  %1 = %2\n").arg(k.name, k.value);
        QString line;
        for (const QString &word : k.meaning.split(u' ')) {
            if (!line.isEmpty() && line.size() + 1 + word.size() > 72) {
                out += QStringLiteral("      ") + line + u'\n';
                line.clear();
            }
            line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        out += QStringLiteral("      ") + line + u'\n';
    }
    out += QStringLiteral(
        "\nTopics:\n"
        "  PREFIX/MODULE/CHANNEL  one JSON message per channel read: time (UTC), address, channel,\n"
        "                         readings (null where none came), states, suspect positions\n"
        "  PREFIX/MODULE/status   \"online\" or \"offline\", retained\n"
        "  PREFIX/bridge/status   \"online\", or \"offline\" (retained; also the last will)\n"
        "  PREFIX/bridge/stats    modules, polls, timeouts, crcFailures, queued, dropped,\n"
        "                         published, refused, every statsInterval\n"
        "\nExit status:\n"
        "  0 stopped by SIGTERM or SIGINT; 1 bad command line; 2 bad configuration;\n"
        "  3 the broker refused the login before any connection; 4 cannot listen or set up MQTT.\n");
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    // SIGTERM and SIGINT are read from a descriptor on the event loop, so a stop runs as any other
    // event does; blocked before any thread starts, so that none takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Out of the environment before anything else reads or copies it: every process of the same
    // user can read /proc/PID/environ for as long as the bridge runs.
    std::optional<QByteArray> environmentPassword = kx::takeEnvironmentVariable(kx::kBridgePasswordVariable);

    // Qt's own event dispatcher rather than GLib's: GLib keeps socket notifiers in a list, which
    // a thousand module connections, each turning its write notifier on and off with every frame,
    // make the better part of the bridge's work.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kx90n-bridge"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kx::kVersion));
    // The texts the bridge shares with the tool (what is wrong in a names or rules file, names in
    // the discovery messages) are Chinese as written; in an English session they are English.
    if (kx::chooseLanguage(std::nullopt, QLocale::system().uiLanguages()).language == kx::Language::English)
        kx::installLanguage(&app, kx::Language::English);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Polls every KX90N module that dials in (device address, then each channel, every\n"
        "pollInterval seconds, each connection on its own) and publishes the readings to an\n"
        "MQTT broker. Messages wait in memory while the broker is away. Logs one line per event\n"
        "to standard error."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on the options and the configuration keys."));
    const QCommandLineOption config(QStringLiteral("config"), QStringLiteral("The configuration file (INI)."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     QStringLiteral("Logs every frame sent and received."));
    parser.addOption(help);
    parser.addVersionOption();
    parser.addOption(config);
    parser.addOption(verbose);
    if (!parser.parse(QCoreApplication::arguments())) {
        print(stderr, QStringLiteral("kx90n-bridge: %1; see --help\n").arg(parser.errorText()));
        return BadCommandLine;
    }
    if (parser.isSet(help)) {
        print(stdout, parser.helpText() + keysHelp());
        return Ok;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        parser.showVersion();
        return Ok;
    }
    if (!parser.positionalArguments().isEmpty()) {
        print(stderr, QStringLiteral("kx90n-bridge: unexpected argument \"%1\"; see --help\n")
                          .arg(parser.positionalArguments().constFirst()));
        return BadCommandLine;
    }
    if (!parser.isSet(config)) {
        print(stderr, QStringLiteral("kx90n-bridge: --config FILE is required; see --help\n"));
        return BadCommandLine;
    }

    kx::BridgeLog log;
    log.setVerbose(parser.isSet(verbose));
    QString error;
    auto settings = kx::readBridgeConfigWithPassword(parser.value(config), environmentPassword, &error);
    kx::wipeSecret(environmentPassword);
    if (!settings) {
        log.error(error);
        return BadConfiguration;
    }

    kx::Bridge bridge(*settings, log);
    int status = Ok;
    QObject::connect(&bridge, &kx::Bridge::fatal, &app, [&](const QString &why) {
        log.error(why);
        status = Refused;
        QCoreApplication::exit(status);
    });
    QObject::connect(&bridge, &kx::Bridge::finished, &app, [&] { QCoreApplication::exit(status); });

    const int signalFd = signalfd(-1, &stopSignals, SFD_NONBLOCK | SFD_CLOEXEC);
    QSocketNotifier stopNotifier(signalFd, QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &app, [&] {
        signalfd_siginfo info{};
        while (::read(signalFd, &info, sizeof info) == sizeof info) {
        }
        log.info(QStringLiteral("signal %1").arg(info.ssi_signo));
        bridge.stop();
    });

    if (!bridge.start(&error)) {
        log.error(error);
        return CannotStart;
    }
    const int rc = app.exec();
    ::close(signalFd);
    // The bridge's copies share these bytes.
    kx::wipeSecret(settings->password);
    return rc;
}
