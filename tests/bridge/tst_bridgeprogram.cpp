// kx90n-bridge as a service manager runs it: its command line, its exit status, a broker that
// refuses the login, TLS, and an orderly stop on SIGTERM.

#include "bridge/bridgeconfig.h"
#include "mqttfixture.h"

#include <kxversion.h>

#include "sim/modulesimulator.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <vector>

using namespace kx;
using kx::test::Broker;
using kx::test::Subscriber;

namespace {

// Replaces what the file held and counts a short write as a failure. The QFile closes on return,
// so the bytes are handed over before a test starts the program that reads them.
bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// An exitCode of -1 stands for a run that crashed or had to be killed. No test expects it, so a
// hang can't be mistaken for an exit status.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// For runs that should end by themselves. Tests that need the bridge alive drive a QProcess of
// their own.
Run run(const QStringList &arguments,
        const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KX_BRIDGE_PROGRAM), arguments);
    Run r;
    // A bridge that starts where it should refuse would run on, so it is killed after 20 s. The
    // second wait lets the process end before its status and output are read.
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// The start of a bridge.ini, to which callers append further keys. Each line ends in a newline, so
// appending needs no separator. The login test replaces the brokerHost line by its exact text, so
// keep the two in step.
QByteArray brokerLines(const Broker &broker)
{
    return "listenAddress = 127.0.0.1\nlistenPort = " + QByteArray::number(test::freeLoopbackPort()) +
           "\nbrokerHost = 127.0.0.1\nbrokerPort = " + QByteArray::number(broker.port()) + "\n";
}

// Runs in `dir`, so the arguments can use bare file names. A tool that is not installed, takes
// over 20 s or exits with another status than 0 gives false.
bool openssl(const QStringList &arguments, const QString &dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("openssl"), arguments);
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Lines for the broker's configuration that turn its listener into a TLS one. They hold paths
// only, so the directory must outlive the broker.
QString tlsListener(const QTemporaryDir &certs)
{
    return QStringLiteral("cafile %1\ncertfile %2\nkeyfile %3\n")
        .arg(certs.filePath("ca.pem"), certs.filePath("server.pem"), certs.filePath("server.key"));
}

// A CA of its own in `dir` (ca.pem) and the broker's certificate from it for `subjectAltName`.
bool makeCertificates(const QString &dir, const QByteArray &subjectAltName)
{
    // -nodes leaves the keys without a passphrase; otherwise openssl would ask for one, and nobody
    // is there to type it.
    const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    // The order matters, as each step reads files of the one before: the CA, then the server's key
    // and request, then the name file, then the signature. The name goes in through -extfile at
    // signing, since the certificate's extensions are taken from there. The && chain stops at the
    // first failure.
    return openssl(QStringList{"req", "-x509"} + ec +
                       QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-subj", "/CN=kx90n test CA",
                                   "-days", "2"},
                   dir) &&
           openssl(QStringList{"req"} + ec +
                       QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=kx90n broker"},
                   dir) &&
           write(dir + "/san", "subjectAltName=" + subjectAltName + "\n") &&
           openssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                    "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "san"},
                   dir);
}

// A retained message the broker keeps, as an earlier run would have left it.
bool publishRetained(quint16 port, const char *topic, const QByteArray &payload)
{
    // Uses libmosquitto directly, so the message is on the broker before any bridge runs. Without
    // a client id the library makes one up, which it allows only with a clean session, hence the
    // `true`.
    mosquitto_lib_init();
    mosquitto *m = mosquitto_new(nullptr, true, nullptr);
    bool done = false;
    mosquitto_user_data_set(m, &done);
    // At QoS 1 this callback comes when the broker has acknowledged the message, so `done` means
    // stored and not merely sent.
    mosquitto_publish_callback_set(m, [](mosquitto *, void *flag, int) { *static_cast<bool *>(flag) = true; });
    bool ok = mosquitto_connect(m, "127.0.0.1", port, 10) == MOSQ_ERR_SUCCESS &&
              mosquitto_publish(m, nullptr, topic, int(payload.size()), payload.constData(), 1, true) ==
                  MOSQ_ERR_SUCCESS;
    // No thread serves the connection, so the loop has to be turned by hand. 100 turns of up to
    // 100 ms bound the wait at about 10 s, and an error ends it sooner.
    for (int i = 0; ok && !done && i < 100; ++i)
        ok = mosquitto_loop(m, 100, 1) == MOSQ_ERR_SUCCESS;
    mosquitto_disconnect(m);
    mosquitto_destroy(m);
    return ok && done;
}

} // namespace

class tst_BridgeProgram : public QObject {
    Q_OBJECT
private slots:
    void version()
    {
        const Run r = run({QStringLiteral("--version")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out.trimmed(), QByteArray("kx90n-bridge ") + kVersion);
    }

    void helpListsEveryKey()
    {
        const Run r = run({QStringLiteral("--help")});
        QCOMPARE(r.exitCode, 0);
        // The list comes from the program's own table of keys, so a key added there without a line
        // in the help fails here. The spaces and " = " around the name keep it from matching
        // inside a longer name or in running text.
        for (const BridgeConfigKey &k : bridgeConfigKeys())
            QVERIFY2(r.out.contains("  " + k.name.toUtf8() + " = "), qPrintable(k.name));
        for (const char *option : {"--config", "--verbose", "--version"})
            QVERIFY2(r.out.contains(option), option);
        QVERIFY(r.out.contains(kBridgePasswordVariable));
    }

    // Exit status 1 means the command line itself was wrong. Status 2 means the command line was
    // fine but the configuration could not be used.
    void commandLineFaults_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("no --config") << QStringList{} << 1 << QByteArray("--config FILE is required");
        QTest::newRow("unknown option")
            << QStringList{"--password", "x"} << 1 << QByteArray("Unknown option");
        QTest::newRow("stray argument")
            << QStringList{"--config", "a.ini", "b.ini"} << 1 << QByteArray("b.ini");
        QTest::newRow("missing file") << QStringList{"--config", "/nonexistent/bridge.ini"} << 2
                                      << QByteArray("error /nonexistent/bridge.ini: ");
    }
    void commandLineFaults()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, message);
        const Run r = run(arguments);
        QCOMPARE(r.exitCode, exitCode);
        // Messages are matched as fragments of stderr, so the wording around them may change
        // without touching the rows.
        QVERIFY2(r.err.contains(message), r.err.constData());
    }

    // Each row is a whole bridge.ini of one line; the other keys keep their defaults. The message
    // must name the key, so that the user can find the line.
    void badValueStopsTheStart_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("interval") << QByteArray("pollInterval = soon\n")
                                  << QByteArray("pollInterval: \"soon\"");
        // Neither may start "for modules from every address".
        QTest::newRow("allow a comma") << QByteArray("allow = ,\n") << QByteArray("allow: names no network");
        QTest::newRow("allow empty quotes")
            << QByteArray("allow = \"\"\n") << QByteArray("allow: names no network");
    }
    void badValueStopsTheStart()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QByteArray, message);
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath("bridge.ini"), ini));
        const Run r = run({"--config", dir.filePath("bridge.ini")});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(message), r.err.constData());
        // The exit status alone would not show how far the start had got. The absence of this
        // phrase shows the bridge had not announced that it was taking modules.
        QVERIFY2(!r.err.contains("for modules from"), r.err.constData());
    }

    void missingTlsFile()
    {
        QTemporaryDir dir;
        // The path lies in the test's fresh directory and is never created. The file is checked at
        // the start, with status 2 as for a bad value, instead of surfacing later as a connection
        // error.
        QVERIFY(write(dir.filePath("bridge.ini"), "caFile = " + dir.filePath("ca.pem").toUtf8() + "\n"));
        const Run r = run({"--config", dir.filePath("bridge.ini")});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains("caFile: " + dir.filePath("ca.pem").toUtf8() + ": no such file"),
                 r.err.constData());
    }

    // A broker that refuses the login at start: a message and exit status 3. With the right
    // password it runs, and SIGTERM ends it in order with the bridge's offline status.
    void login_data()
    {
        // An empty user leaves the username key out of the file, which makes the login anonymous.
        // The expected exit code also picks the path through login(): 3 ends by itself, 0 is
        // stopped by the test.
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QString>("password"); // from the environment; empty: none
        QTest::addColumn<int>("exitCode");
        QTest::newRow("wrong password") << QByteArray("bridge") << "guess" << 3;
        QTest::newRow("no user name") << QByteArray() << QString() << 3;
        QTest::newRow("right password") << QByteArray("bridge") << "s3cret" << 0;
    }
    void login()
    {
        QFETCH(QByteArray, user);
        QFETCH(QString, password);
        QFETCH(int, exitCode);
        // The password file lies in the broker's own directory, whose path is known only once the
        // Broker exists. The %1 is therefore left in the configuration here and filled in below,
        // before start().
        Broker broker({}, QStringLiteral("allow_anonymous false\npassword_file %1\n"));
        {
            QProcess p;
            // -c creates the file and -b takes the password from the arguments, so the tool does
            // not prompt.
            p.start(QStringLiteral("mosquitto_passwd"),
                    {"-c", "-b", broker.path("passwd"), "bridge", "s3cret"});
            QVERIFY(p.waitForFinished(10000) && p.exitCode() == 0);
        }
        // The lambda is an argument, so it has read the whole file and closed it before write()
        // opens the same file and empties it.
        QVERIFY(write(broker.path("mosquitto.conf"), [&] {
            QFile f(broker.path("mosquitto.conf"));
            f.open(QIODevice::ReadOnly);
            return f.readAll().replace("%1", broker.path("passwd").toUtf8());
        }()));
        QVERIFY(broker.start());
        QTemporaryDir dir;
        QByteArray ini = brokerLines(broker) + "prefix = t\n";
        if (exitCode == 0)
            ini.replace("brokerHost = 127.0.0.1", "brokerHost = localhost"); // a name, looked up first
        if (!user.isEmpty())
            ini += "username = " + user + "\n";
        QVERIFY(write(dir.filePath("bridge.ini"), ini));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A value set in the shell that runs the tests would otherwise reach the bridge and change
        // the case without a password.
        env.remove(QLatin1String(kBridgePasswordVariable));
        if (!password.isEmpty())
            env.insert(QLatin1String(kBridgePasswordVariable), password);
        if (exitCode != 0) {
            const Run r = run({"--config", dir.filePath("bridge.ini")}, env);
            QCOMPARE(r.exitCode, exitCode);
            QVERIFY2(r.err.contains("refuses the login"), r.err.constData());
            // The password must not be echoed in the error. Every text contains the empty string,
            // so the row without a password has to be let through.
            QVERIFY2(!r.err.contains(password.toUtf8()) || password.isEmpty(), r.err.constData());
            return;
        }
        QProcess bridge;
        bridge.setProcessEnvironment(env);
        bridge.start(QStringLiteral(KX_BRIDGE_PROGRAM), {"--config", dir.filePath("bridge.ini")});
        QVERIFY(bridge.waitForStarted());
        QByteArray err;
        // Each read returns only what is new, so the output is added up across the polls. The text
        // looked for may also arrive split over two reads.
        QTRY_VERIFY_WITH_TIMEOUT((err += bridge.readAllStandardError()).contains(" connected"), 10000);
        // What any process of the same user can read for as long as the bridge runs.
        QFile environ(QStringLiteral("/proc/%1/environ").arg(bridge.processId()));
        QVERIFY(environ.open(QIODevice::ReadOnly));
        const QByteArray environment = environ.readAll();
        // Shows that the read returned a real environment. An empty result would satisfy the two
        // checks after it without proving anything.
        QVERIFY(environment.contains("PATH="));
        QVERIFY(!environment.contains(password.toUtf8()));
        QVERIFY(!environment.contains(kBridgePasswordVariable));
        // terminate() sends SIGTERM on Unix, as a service manager does.
        bridge.terminate();
        QVERIFY(bridge.waitForFinished(10000));
        // Picks up what was written between the last poll and the exit, which is where the line
        // about stopping appears.
        err += bridge.readAllStandardError();
        QCOMPARE(bridge.exitStatus(), QProcess::NormalExit);
        QCOMPARE(bridge.exitCode(), 0);
        QVERIFY2(err.contains(" info stopping"), err.constData());
        QVERIFY2(!err.contains(password.toUtf8()), err.constData());
    }

    // Under a descriptor limit, more silent peers than descriptors dial in first, then three
    // modules. The peers that never answer are closed after offlineAfter rounds, or sooner to
    // make room; the modules get in and publish; the pause in accepting is logged once.
    void silentPeersUnderADescriptorLimit()
    {
        Broker broker;
        QVERIFY(broker.start());
        Subscriber sub(broker.port(), "t/#");
        QTRY_VERIFY(sub.subscribed());
        QTemporaryDir dir;
        const quint16 port = test::freeLoopbackPort();
        // With rounds of 1 s and offlineAfter at 2, a silent peer is given up within a few
        // seconds, well inside the 20 s allowed below.
        QVERIFY(write(dir.filePath("bridge.ini"),
                      "listenAddress = 127.0.0.1\nlistenPort = " + QByteArray::number(port) +
                          "\nbrokerHost = 127.0.0.1\nbrokerPort = " + QByteArray::number(broker.port()) +
                          "\nprefix = t\npollInterval = 1\nofflineAfter = 2\nchannels = 1\nsensors = 4\n"));
        QProcess bridge;
        // Runs in the child between fork and exec, so the limit binds the bridge alone; the test
        // itself needs 300 sockets. The hard limit is set too, so the bridge can't raise its own.
        bridge.setChildProcessModifier([] {
            const rlimit limit{200, 200};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
        bridge.start(QStringLiteral(KX_BRIDGE_PROGRAM), {"--config", dir.filePath("bridge.ini")});
        QVERIFY(bridge.waitForStarted());
        QByteArray err;
        QTRY_VERIFY_WITH_TIMEOUT((err += bridge.readAllStandardError()).contains(" connected"), 10000);

        constexpr int kSilent = 300;
        std::vector<std::unique_ptr<QTcpSocket>> silent;
        // Held by pointer because a QTcpSocket can be neither copied nor moved. The vector keeps
        // all of them open, so a socket that closes was closed from the bridge's end.
        for (int i = 0; i < kSilent; ++i) {
            silent.push_back(std::make_unique<QTcpSocket>());
            silent.back()->connectToHost(QHostAddress::LocalHost, port);
        }
        // Every peer has dialled: connected, or already closed by the bridge to make room.
        QTRY_VERIFY(std::none_of(silent.begin(), silent.end(), [](const auto &s) {
            return s->state() == QAbstractSocket::ConnectingState || s->state() == QAbstractSocket::HostLookupState;
        }));
        std::vector<std::unique_ptr<sim::ModuleSimulator>> modules;
        for (int i = 0; i < 3; ++i) {
            sim::SimConfig cfg;
            cfg.address = uint8_t(21 + i);
            cfg.channels = 1;
            cfg.sensorsPerChannel = 4;
            // A module may be turned away or kept waiting while the silent peers hold the
            // descriptors, so it tries again every 100 ms.
            cfg.retryIntervalMs = 100;
            modules.push_back(std::make_unique<sim::ModuleSimulator>(cfg));
            modules.back()->connectTo(QStringLiteral("127.0.0.1"), port);
        }
        for (int i = 0; i < 3; ++i)
            QTRY_VERIFY_WITH_TIMEOUT(sub.last(QStringLiteral("t/127.0.0.1-%1/1").arg(21 + i).toUtf8()),
                                     15000);
        // Unconnected means the bridge has let go of the peer, whether its rounds ran out or room
        // was needed.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(silent.begin(), silent.end(),
                        [](const auto &s) { return s->state() == QAbstractSocket::UnconnectedState; }),
            20000);
        // The modules still answer, and go on publishing.
        const qsizetype before = sub.on("t/127.0.0.1-21/1").size();
        // One message may already have been on its way when `before` was taken, so two new ones
        // are asked for. At one round a second they take about 2 s of the 5 allowed.
        QTRY_VERIFY_WITH_TIMEOUT(sub.on("t/127.0.0.1-21/1").size() > before + 1, 5000);
        bridge.terminate();
        QVERIFY(bridge.waitForFinished(10000));
        err += bridge.readAllStandardError();
        QCOMPARE(bridge.exitCode(), 0);
        // None is fine too: the bridge may have made room without having to pause. More than one
        // would mean the log grows with each peer.
        QVERIFY2(err.count("accepting modules paused") <= 1, err.constData());
    }

    // A stream of peers that never answer, more than the bridge has descriptors for, takes the
    // modules' share only: the descriptors the bridge keeps for itself (a new broker connection,
    // the queue file, name lookups) stay free while the peers hold theirs.
    void silentPeersLeaveTheReserveFree()
    {
        Broker broker;
        QVERIFY(broker.start());
        QTemporaryDir dir;
        const quint16 port = test::freeLoopbackPort();
        // Rounds a minute apart: the silent peers keep their descriptors for the whole test.
        QVERIFY(write(dir.filePath("bridge.ini"),
                      "listenAddress = 127.0.0.1\nlistenPort = " + QByteArray::number(port) +
                          "\nbrokerHost = 127.0.0.1\nbrokerPort = " + QByteArray::number(broker.port()) +
                          "\nprefix = t\npollInterval = 60\nofflineAfter = 2\nchannels = 1\nsensors = 4\n"));
        // Being constexpr, it can be used in the child's lambda below without a capture and again
        // in the final bound.
        constexpr int kLimit = 200;
        QProcess bridge;
        bridge.setChildProcessModifier([] {
            const rlimit limit{kLimit, kLimit};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
        bridge.start(QStringLiteral(KX_BRIDGE_PROGRAM), {"--config", dir.filePath("bridge.ini")});
        QVERIFY(bridge.waitForStarted());
        QByteArray err;
        // Adds the new output to `err` and returns the whole text so far, so each caller searches
        // everything since the start.
        const auto log = [&] { return err += bridge.readAllStandardError(); };
        QTRY_VERIFY_WITH_TIMEOUT(log().contains("broker 127.0.0.1:"), 10000);

        std::vector<std::unique_ptr<QTcpSocket>> silent;
        for (int i = 0; i < 300; ++i) {
            silent.push_back(std::make_unique<QTcpSocket>());
            silent.back()->connectToHost(QHostAddress::LocalHost, port);
        }
        // The bridge has taken every one in, closing others to make room.
        const auto accepted = [&] {
            // Counts the bridge's own log lines, not the sockets' states. The kernel completes a
            // TCP connection before the program accepts it, so a connected socket would not prove
            // that the bridge took it. The whole log is counted afresh on each call.
            qsizetype n = 0;
            const QString text = QString::fromUtf8(log());
            for (auto m = QRegularExpression(QStringLiteral("module \\S+ connected\n")).globalMatch(text);
                 m.hasNext(); m.next())
                ++n;
            return n;
        };
        QTRY_VERIFY_WITH_TIMEOUT(accepted() >= qsizetype(silent.size()), 20000);
        QCOMPARE(bridge.state(), QProcess::Running);
        // Each entry in this directory is a link to one open descriptor. Those of sockets and
        // pipes point to no real path, and QDir lists such links only with the System filter.
        const qsizetype held = QDir(QStringLiteral("/proc/%1/fd").arg(bridge.processId()))
                                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                                   .size();
        // Its reserve is 16; a descriptor or two may be on their way in or out.
        QVERIFY2(held > 100 && held <= kLimit - 8, QByteArray::number(held).constData());

        bridge.terminate();
        QVERIFY(bridge.waitForFinished(10000));
        QCOMPARE(bridge.exitCode(), 0);
    }

    // TLS with a CA of the test's own: the bridge checks the broker's certificate and publishes.
    void tls()
    {
        QTemporaryDir certs;
        QVERIFY(makeCertificates(certs.path(), "IP:127.0.0.1"));
        // The TLS listener for the bridge, a plain one for the test's subscriber.
        const quint16 plain = test::freeLoopbackPort();
        Broker broker(tlsListener(certs),
                      QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\n").arg(plain));
        QVERIFY(broker.start());
        Subscriber sub(plain, "t/#");
        QTRY_VERIFY(sub.subscribed());
        QTemporaryDir dir;
        // Naming a caFile is all it takes for the bridge to speak TLS; the file sets nothing else
        // for it.
        QVERIFY(write(dir.filePath("bridge.ini"), brokerLines(broker) + "prefix = t\ncaFile = " +
                                                      certs.filePath("ca.pem").toUtf8() + "\n"));
        QProcess bridge;
        bridge.start(QStringLiteral(KX_BRIDGE_PROGRAM), {"--config", dir.filePath("bridge.ini")});
        // This status can reach the plain subscriber only through the TLS listener, so it shows
        // both the handshake and the publishing.
        QTRY_COMPARE_WITH_TIMEOUT(sub.last("t/bridge/status"), QByteArray("online"), 10000);
        bridge.terminate();
        QVERIFY(bridge.waitForFinished(10000));
        QCOMPARE(bridge.exitCode(), 0);
        QTRY_COMPARE(sub.last("t/bridge/status"), QByteArray("offline"));
    }

    // A broker whose certificate does not verify: the log names the broker and what failed,
    // not only that "a TLS error occurred".
    void tlsRefusalSaysWhy_data()
    {
        // Each row breaks one thing. With otherCa the name is right but the bridge is given a
        // different CA; without it the CA is right but the name belongs to another host.
        QTest::addColumn<QByteArray>("subjectAltName");
        QTest::addColumn<bool>("otherCa");
        QTest::addColumn<QByteArray>("why");
        // Only a word is expected here, as the exact phrase is the TLS library's and may differ
        // between its versions.
        QTest::newRow("issuer unknown") << QByteArray("IP:127.0.0.1") << true << QByteArray("certificate");
        QTest::newRow("another host's") << QByteArray("DNS:broker.example") << false
                                        << QByteArray("host name did not match");
    }
    void tlsRefusalSaysWhy()
    {
        QFETCH(QByteArray, subjectAltName);
        QFETCH(bool, otherCa);
        QFETCH(QByteArray, why);
        QTemporaryDir certs;
        QVERIFY(makeCertificates(certs.path(), subjectAltName));
        QTemporaryDir other;
        // A second CA with the same subject name but its own key, so the name alone can't make the
        // broker's certificate pass.
        if (otherCa)
            QVERIFY(makeCertificates(other.path(), subjectAltName));
        Broker broker(tlsListener(certs));
        QVERIFY(broker.start());
        QTemporaryDir dir;
        // QTemporaryDir can't be copied. Both sides of the choice are lvalues of one type, so it
        // yields a reference to the directory and makes no copy.
        const QString ca = (otherCa ? other : certs).filePath(QStringLiteral("ca.pem"));
        QVERIFY(write(dir.filePath("bridge.ini"), brokerLines(broker) + "caFile = " + ca.toUtf8() + "\n"));
        QProcess bridge;
        bridge.start(QStringLiteral(KX_BRIDGE_PROGRAM), {"--config", dir.filePath("bridge.ini")});
        QVERIFY(bridge.waitForStarted());
        QByteArray err;
        const QByteArray named = "broker 127.0.0.1:" + QByteArray::number(broker.port()) +
                                 ": its TLS certificate does not verify: ";
        QTRY_VERIFY_WITH_TIMEOUT((err += bridge.readAllStandardError()).contains(named), 15000);
        // Cuts the log from the expected text to the end of its line, so the reason is looked for
        // in this message and not elsewhere in the output.
        const QByteArray line = err.mid(err.indexOf(named)).split('\n').first();
        QVERIFY2(line.toLower().contains(why), line.constData());
        // Unlike a refused login, which ends the program with status 3, a certificate that does
        // not verify leaves it running. It therefore has to be stopped, and exits with 0.
        bridge.terminate();
        QVERIFY(bridge.waitForFinished(10000));
        err += bridge.readAllStandardError();
        QCOMPARE(bridge.exitCode(), 0);
        QCOMPARE(err.count(named), 1); // once, not on every try
    }

    // A bridge killed outright leaves its modules' retained status "online". The next start sets
    // every such status under its prefix offline, except a module it hears from again.
    void staleModuleStatusGoesOffline()
    {
        Broker broker;
        QVERIFY(broker.start());
        // Two modules that will not return, one of them from another host, and module 21, which
        // will.
        for (const char *topic : {"t/127.0.0.1-7/status", "t/10.0.0.5-1/status", "t/127.0.0.1-21/status"})
            QVERIFY(publishRetained(broker.port(), topic, "online"));
        QVERIFY(publishRetained(broker.port(), "u/127.0.0.1-7/status", "online")); // another prefix
        Subscriber sub(broker.port(), "#");
        QTRY_VERIFY(sub.subscribed());
        // The old value must have arrived before the bridge starts; only then does a later
        // "offline" show a change the bridge made.
        QTRY_COMPARE_WITH_TIMEOUT(sub.last("t/10.0.0.5-1/status"), QByteArray("online"), 10000);
        QTemporaryDir dir;
        const quint16 port = test::freeLoopbackPort();
        QVERIFY(write(dir.filePath("bridge.ini"),
                      "listenAddress = 127.0.0.1\nlistenPort = " + QByteArray::number(port) +
                          "\nbrokerHost = 127.0.0.1\nbrokerPort = " + QByteArray::number(broker.port()) +
                          "\nprefix = t\npollInterval = 1\nchannels = 1\nsensors = 4\n"));
        sim::SimConfig cfg;
        // The same address as the third retained status. This module starts dialling before the
        // bridge listens, and the 100 ms retry gets it in soon after.
        cfg.address = 21;
        cfg.channels = 1;
        cfg.sensorsPerChannel = 4;
        cfg.retryIntervalMs = 100;
        sim::ModuleSimulator module(cfg);
        module.connectTo(QStringLiteral("127.0.0.1"), port);
        QProcess bridge;
        bridge.start(QStringLiteral(KX_BRIDGE_PROGRAM), {"--config", dir.filePath("bridge.ini")});
        QVERIFY(bridge.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(sub.last("t/127.0.0.1-7/status"), QByteArray("offline"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(sub.last("t/10.0.0.5-1/status"), QByteArray("offline"), 10000);
        // A channel message shows that the bridge has heard from module 21 in this run, which is
        // the condition for its status to stay online.
        QTRY_VERIFY_WITH_TIMEOUT(sub.last("t/127.0.0.1-21/1"), 10000);
        QTest::qWait(3500); // the start's look at the retained statuses is over
        // Checked only after the wait, since a reset that came late would overwrite the online
        // status the module had just been given.
        QCOMPARE(sub.last("t/127.0.0.1-21/status"), QByteArray("online"));
        // The status under "u" belongs to another prefix, so a bridge working under "t" must leave
        // it as it was.
        QCOMPARE(sub.last("u/127.0.0.1-7/status"), QByteArray("online"));
        QCOMPARE(sub.last("t/bridge/status"), QByteArray("online"));
        bridge.terminate();
        QVERIFY(bridge.waitForFinished(10000));
        QCOMPARE(bridge.exitCode(), 0);
    }

    // The bridge is killed outright while the broker is away. With a queue file, every message it
    // had counted as queued reaches the subscriber once both are back.
    void killWhileBrokerAwayLosesNothing()
    {
        Broker broker;
        QVERIFY(broker.start());
        // An optional, so that the subscriber can be replaced once the broker is back. Both are
        // built with the same arguments, "kept" included, so the second takes up the first one's
        // session.
        std::optional<Subscriber> sub(std::in_place, broker.port(), "t/#", "kept", true);
        QTRY_VERIFY(sub->subscribed());
        // Disconnected before the broker stops. What the bridge delivers later, even before the
        // subscriber returns, is then held for it in the saved session.
        sub->disconnect();
        broker.stop(); // saves the subscriber's session
        QTemporaryDir dir;
        const quint16 port = test::freeLoopbackPort();
        // Shared by both runs: the second must find the same queue file, prefix and broker port,
        // or it would not deliver what the first one left.
        const QByteArray common = "listenAddress = 127.0.0.1\nlistenPort = " + QByteArray::number(port) +
                                  "\nbrokerHost = 127.0.0.1\nbrokerPort = " + QByteArray::number(broker.port()) +
                                  "\nprefix = t\npollInterval = 0.2\nchannels = 1\nsensors = 4\nqueueFile = " +
                                  dir.filePath("queue").toUtf8() + "\n";
        QVERIFY(write(dir.filePath("bridge.ini"), common + "statsInterval = 0.5\n"));
        sim::SimConfig cfg;
        cfg.address = 21;
        cfg.channels = 1;
        cfg.sensorsPerChannel = 4;
        cfg.retryIntervalMs = 100;
        sim::ModuleSimulator module(cfg);
        module.connectTo(QStringLiteral("127.0.0.1"), port);
        QProcess bridge;
        bridge.start(QStringLiteral(KX_BRIDGE_PROGRAM), {"--config", dir.filePath("bridge.ini")});
        QVERIFY(bridge.waitForStarted());
        QByteArray err;
        int queued = 0;
        const QRegularExpression queuedRe(QStringLiteral("queued (\\d+),"));
        // The lambda runs anew at each poll. It takes the last "queued N," in the log, as the
        // count grows with each statistics line. One channel every 0.2 s gives 5 messages a
        // second, so 20 are reached in about 4 s.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                err += bridge.readAllStandardError();
                const auto all = queuedRe.globalMatch(QString::fromUtf8(err));
                auto last = QRegularExpressionMatch();
                for (auto it = all; it.hasNext();)
                    last = it.next();
                queued = last.hasMatch() ? last.captured(1).toInt() : 0;
                return queued >= 20;
            }(),
            20000);
        // SIGKILL leaves no chance for an orderly stop, so only what is already in the queue file
        // can survive.
        bridge.kill();
        QVERIFY(bridge.waitForFinished(5000));

        QVERIFY(broker.start());
        sub.emplace(broker.port(), "t/#", "kept", true);
        QTRY_VERIFY(sub->subscribed());
        // Stopped before the second run, so new channel reads can't be counted as delivered ones.
        module.stop();
        // This run takes no module and publishes one statistics message of its own.
        QVERIFY(write(dir.filePath("bridge.ini"), common + "statsInterval = 3600\nresetModuleStatus = false\n"));
        QProcess again;
        again.start(QStringLiteral(KX_BRIDGE_PROGRAM), {"--config", dir.filePath("bridge.ini")});
        QVERIFY(again.waitForStarted());
        auto fromBefore = [&] {
            // Starting at -1 takes off the one statistics message this run sends: 20 kept messages
            // and that one make 21, and the result is 20. The bridge's own status is left out of
            // the count.
            int n = -1; // this run's own statistics
            for (const test::Received &r : sub->messages())
                n += r.topic != "t/bridge/status";
            return n;
        };
        // At least, not exactly: more messages may have been queued between the last statistics
        // line and the kill.
        QTRY_VERIFY2_WITH_TIMEOUT(fromBefore() >= queued,
                                  qPrintable(QStringLiteral("queued at the kill: %1 or more, delivered after: %2")
                                                 .arg(queued)
                                                 .arg(fromBefore())),
                                  15000);
        // The count could be reached by statistics alone, so this makes sure that the module's
        // reads came through too.
        QVERIFY(!sub->on("t/127.0.0.1-21/1").isEmpty());
        again.terminate();
        QVERIFY(again.waitForFinished(10000));
        QCOMPARE(again.exitCode(), 0);
        QVERIFY2(QByteArray(again.readAllStandardError()).contains("messages not yet delivered from before"),
                 "the start says what it found");
        // Looked at after the orderly exit, when the second run has finished with the file.
        QCOMPARE(QFileInfo(dir.filePath("queue")).size(), 0); // everything delivered: nothing kept
    }
};

// The tests need an event loop for their processes and sockets but no display.
QTEST_GUILESS_MAIN(tst_BridgeProgram)
#include "tst_bridgeprogram.moc"
