// A fleet on one bridge: simulated modules in a few kx90n-sim processes dial the real kx90n-bridge
// program, which polls them and publishes to a real Mosquitto broker of its own; a subscriber in
// this process takes every message. Loopback only, bounded in time. Figures of the bridge process
// over the measured window, after every module is online and one interval has passed:
//
//   modules=          modules online (status topics)
//   cpu_per_wall=     the bridge's CPU time / wall time
//   rss_kb_per_module= growth of the bridge's resident memory from before the first module to
//                      the end, per module
//   p99_ms=           99th percentile from a reply whole at the bridge (the message's time) to its
//                      delivery here
//
//   bench_bridge [--modules 1000] [--processes 5] [--interval 10] [--seconds 60]
//                [--channels 10] [--sensors 160] [--queue-file 0|1]
//
// With --queue-file 1 the bridge keeps its queue in a file as well (its cost: compare the two).

#include <functional>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <mosquitto.h>
#include <mutex>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

// Flushes after each line, so that progress shows at once even when the output goes to a pipe or a
// file and stdio would otherwise hold it back.
void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Listening on port 0 makes the system choose an unused port. The server is destroyed on return,
// which gives the port up again so that the program started later can bind it.
quint16 freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// Waits in an event loop of its own instead of sleeping, so the QProcess objects and timers of
// this thread keep being served meanwhile.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// utime + stime of a process, in seconds.
double cpuSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    // The process name stands in parentheses and may itself hold spaces or brackets, so the split
    // starts two characters after the last ')'. Index 0 is then field 3, which puts fields 14 and
    // 15 at indexes 11 and 12.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // After the name: state is field 3, utime 14, stime 15 (from 1).
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// Reads the resident size from the VmRSS line: of "VmRSS:   20480 kB" the label is cut, the blanks
// trimmed and 20480 returned. The result is 0 when the file can't be opened, as after the process
// has ended, or has no such line.
qint64 rssKb(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Finds the time by a plain text search instead of parsing the JSON, which keeps the subscriber's
// own cost per message low. The key must match to the blank after the colon, and the value must be
// 24 characters, the length of 2030-01-01T00:00:00.000Z. Without the key the result is 0, which no
// measured window contains.
qint64 messageTimeMs(const char *payload, int length)
{
    static const QByteArray key = "\"time\": \"";
    // Wraps the payload without copying it, so these bytes are valid only as long as the message
    // is, which covers this call.
    const QByteArray bytes = QByteArray::fromRawData(payload, length);
    const qsizetype at = bytes.indexOf(key);
    if (at < 0)
        return 0;
    return QDateTime::fromString(QString::fromLatin1(bytes.mid(at + key.size(), 24)), Qt::ISODateWithMs)
        .toMSecsSinceEpoch();
}

// Every message, counted per module and channel topic, with the latency of those in the window.
class Collector {
public:
    // Sets both callbacks before connecting and then starts the library's network thread. From
    // there on take() runs on that thread while main reads through the getters, which is why the
    // shared members are used under m_mutex.
    explicit Collector(quint16 port)
    {
        mosquitto_lib_init();
        m_mosq = mosquitto_new("bench-subscriber", true, this);
        // Subscribes from the connect callback, not once after connecting: the session is a clean
        // one, so the broker forgets the subscription when the connection drops and it has to be
        // made anew on each connect.
        mosquitto_connect_callback_set(m_mosq, [](mosquitto *m, void *, int rc) {
            if (rc == 0)
                mosquitto_subscribe(m, nullptr, "bench/#", 1);
        });
        mosquitto_message_callback_set(m_mosq, [](mosquitto *, void *self, const mosquitto_message *msg) {
            static_cast<Collector *>(self)->take(msg);
        });
        mosquitto_connect(m_mosq, "127.0.0.1", port, 30);
        mosquitto_loop_start(m_mosq);
    }
    // The order matters: the disconnect lets the network thread's loop end, the unforced stop
    // waits for that thread, and only then may the handle it was using be destroyed.
    ~Collector()
    {
        mosquitto_disconnect(m_mosq);
        mosquitto_loop_stop(m_mosq, false);
        mosquitto_destroy(m_mosq);
    }
    // Sets the half-open range [fromMs, toMs) and drops what was collected before. The end may lie
    // in the future: main opens the window first and then waits it out.
    void openWindow(qint64 fromMs, qint64 toMs)
    {
        std::lock_guard lock(m_mutex);
        m_from = fromMs;
        m_to = toMs;
        m_latencies.clear();
        m_inWindow.clear();
    }
    // Counts the modules whose latest status is "online". The figure can fall again, because a
    // later status with other text overwrites the entry for that topic.
    int online() const
    {
        std::lock_guard lock(m_mutex);
        return int(std::count_if(m_status.begin(), m_status.end(), [](bool on) { return on; }));
    }
    QByteArray lastStats() const
    {
        std::lock_guard lock(m_mutex);
        return m_stats;
    }
    // Returns a copy made under the lock, so the caller can sort it while messages still arrive.
    std::vector<qint64> latencies() const
    {
        std::lock_guard lock(m_mutex);
        return m_latencies;
    }
    QHash<QByteArray, int> inWindow() const
    {
        std::lock_guard lock(m_mutex);
        return m_inWindow;
    }
    quint64 total() const
    {
        std::lock_guard lock(m_mutex);
        return m_total;
    }

private:
    // Runs on the network thread for each message. Stats and status messages return early, so the
    // total and the latencies cover only the remaining topics, the readings.
    void take(const mosquitto_message *msg)
    {
        // Taken before the lock, so that waiting for a getter to finish does not count as delivery
        // time.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const QByteArray topic(msg->topic);
        std::lock_guard lock(m_mutex);
        if (topic == "bench/bridge/stats") {
            m_stats = QByteArray(static_cast<const char *>(msg->payload), msg->payloadlen);
            return;
        }
        if (topic.endsWith("/status")) {
            // The bridge's own status is left out, or online() would be one too high and main
            // would stop waiting one module early.
            if (topic != "bench/bridge/status")
                m_status[topic] =
                    QByteArray(static_cast<const char *>(msg->payload), msg->payloadlen) == "online";
            return;
        }
        ++m_total;
        const qint64 t = messageTimeMs(static_cast<const char *>(msg->payload), msg->payloadlen);
        // A message belongs to the window by the time it carries, not by its arrival, so one sent
        // just before the end still counts when it comes later. Sender and receiver share one
        // machine's clock, which makes the difference a latency.
        if (t >= m_from && t < m_to) {
            m_latencies.push_back(now - t);
            ++m_inWindow[topic];
        }
    }

    mosquitto *m_mosq;
    mutable std::mutex m_mutex;
    QHash<QByteArray, bool> m_status;
    QHash<QByteArray, int> m_inWindow;
    std::vector<qint64> m_latencies;
    QByteArray m_stats;
    // With both bounds at 0 the range is empty, so nothing is recorded until openWindow() is
    // called.
    qint64 m_from = 0;
    qint64 m_to = 0;
    quint64 m_total = 0;
};

// Tests the condition first and then about every 100 ms, with the event loop running in between. A
// condition that already holds returns true without any wait, and one that comes true during the
// last pause is still seen before the deadline is looked at.
bool waitUntil(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        pause(100);
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    auto option = [&](const char *name, const char *value) {
        QCommandLineOption o(QString::fromLatin1(name), QString(), QStringLiteral("N"),
                             QString::fromLatin1(value));
        parser.addOption(o);
        return o;
    };
    const auto modulesOption = option("modules", "1000");
    const auto processesOption = option("processes", "5");
    const auto intervalOption = option("interval", "10");
    const auto secondsOption = option("seconds", "60");
    const auto channelsOption = option("channels", "10");
    const auto sensorsOption = option("sensors", "160");
    const auto queueFileOption = option("queue-file", "0");
    parser.process(app);
    const int modules = parser.value(modulesOption).toInt();
    const int processes = std::max(1, parser.value(processesOption).toInt());
    const int interval = parser.value(intervalOption).toInt();
    const int seconds = parser.value(secondsOption).toInt();
    const int channels = parser.value(channelsOption).toInt();
    const int sensors = parser.value(sensorsOption).toInt();
    // Rounds up, so that the processes together hold every module: 1000 over 5 gives 200 each,
    // while 7 over 3 gives 3 and the processes then take 3, 3 and 1.
    const int perProcess = (modules + processes - 1) / processes;
    // Seconds of at least one interval keep the number of rounds, computed below by whole
    // division, from being 0, with which any channel seen once would pass as fully polled.
    if (modules < 1 || perProcess > 249 || interval < 1 || seconds < interval) {
        say(QStringLiteral(
            "bench_bridge: at most 249 modules per process, and --seconds at least --interval"));
        return 2;
    }

    QTemporaryDir dir;
    const quint16 brokerPort = freePort();
    const quint16 bridgePort = freePort();
    {
        const passwd *pw = ::getpwuid(::getuid());
        QFile conf(dir.filePath(QStringLiteral("mosquitto.conf")));
        conf.open(QIODevice::WriteOnly);
        // A limit of 0 means no limit on queued messages, so the broker drops none for a
        // subscriber that falls behind. The user line names the current account, since Mosquitto
        // started by root switches to the user given there.
        conf.write(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\nuser %2\nlog_dest none\n"
                                  "max_queued_messages 0\n")
                       .arg(brokerPort)
                       .arg(QString::fromLocal8Bit(pw ? pw->pw_name : "root"))
                       .toUtf8());
        QFile ini(dir.filePath(QStringLiteral("bridge.ini")));
        ini.open(QIODevice::WriteOnly);
        // The marker %4 stands twice and arg() fills both places, so the bridge is told to publish
        // its stats at the same interval as it polls.
        ini.write(QStringLiteral(
                      "listenAddress = 127.0.0.1\nlistenPort = %1\nallow = 127.0.0.0/8\n"
                      "channels = %2\nsensors = %3\npollInterval = %4\nstatsInterval = %4\n"
                      "brokerHost = 127.0.0.1\nbrokerPort = %5\nprefix = bench\nclientId = bench-bridge\n")
                      .arg(bridgePort)
                      .arg(channels)
                      .arg(sensors)
                      .arg(interval)
                      .arg(brokerPort)
                      .toUtf8());
        if (parser.value(queueFileOption) == QLatin1String("1"))
            ini.write("queueFile = " + dir.filePath(QStringLiteral("queue")).toUtf8() + "\n");
    }
    QProcess broker;
    broker.start(QStringLiteral("/usr/sbin/mosquitto"),
                 {QStringLiteral("-c"), dir.filePath(QStringLiteral("mosquitto.conf"))});
    broker.waitForStarted();
    // A started process is not yet a listening one, so the port is probed until it accepts a
    // connection. The collector and the bridge are created only after that.
    if (!waitUntil(
            [&] {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, brokerPort);
                return probe.waitForConnected(200);
            },
            10000)) {
        say(QStringLiteral("bench_bridge: the broker did not start"));
        return 1;
    }
    Collector collector(brokerPort);

    QProcess bridge;
    bridge.setStandardOutputFile(QProcess::nullDevice());
    bridge.setStandardErrorFile(dir.filePath(QStringLiteral("bridge.log")));
    bridge.start(QStringLiteral(KX_BRIDGE_PROGRAM),
                 {QStringLiteral("--config"), dir.filePath(QStringLiteral("bridge.ini"))});
    bridge.waitForStarted();
    pause(1000);
    const qint64 pid = bridge.processId();
    // Taken after a second of start-up and before the first simulator exists, so the growth
    // measured against it leaves out what the bridge needs with no modules at all.
    const qint64 rssBefore = rssKb(pid);

    std::vector<std::unique_ptr<QProcess>> sims;
    int left = modules;
    // The last process takes the remainder, and the loop ends early when none are left: 5 modules
    // over 4 processes are 2, 2 and 1, and the fourth is not started.
    for (int k = 0; k < processes && left > 0; ++k) {
        const int n = std::min(perProcess, left);
        left -= n;
        auto sim = std::make_unique<QProcess>();
        sim->setStandardOutputFile(QProcess::nullDevice());
        sim->setStandardErrorFile(QProcess::nullDevice());
        sim->start(QStringLiteral(KX_SIM_PROGRAM),
                   {"--port", QString::number(bridgePort), "--count", QString::number(n), "--source",
                    QStringLiteral("127.0.1.%1").arg(k + 1), "--channels", QString::number(channels),
                    "--sensors", QString::number(sensors), "--drift", "0.001", "--retry-interval", "200"});
        sims.push_back(std::move(sim));
    }
    QElapsedTimer clock;
    clock.start();
    // Running out of the two minutes does not end the run: the figures are still taken with the
    // modules that came, and all_online=0 tells the reader so.
    const bool allOnline = waitUntil([&] { return collector.online() >= modules; }, 120000);
    say(QStringLiteral("online=%1 after_s=%2")
            .arg(collector.online())
            .arg(clock.elapsed() / 1000.0, 0, 'f', 1));

    pause(interval * 1000); // every module through one round at least
    const qint64 from = QDateTime::currentMSecsSinceEpoch();
    const qint64 to = from + qint64(seconds) * 1000;
    collector.openWindow(from, to);
    const double cpu0 = cpuSeconds(pid);
    QElapsedTimer wall;
    wall.start();
    pause(seconds * 1000);
    const double cpu1 = cpuSeconds(pid);
    const double wallSeconds = wall.elapsed() / 1000.0;
    const qint64 rssAfter = rssKb(pid);
    pause(2000); // the window's last messages on their way

    const int rounds = seconds / interval;
    const QHash<QByteArray, int> counts = collector.inWindow();
    QHash<QByteArray, int> channelsFull; // module -> channels read every interval
    // The part of a topic before its last '/' is the module. A channel is counted for it only when
    // the window holds at least one message per round: with 60 s and an interval of 10 s, at least
    // 6.
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        const QByteArray module = it.key().left(it.key().lastIndexOf('/'));
        if (it.value() >= rounds)
            ++channelsFull[module];
    }
    const int polledEveryInterval =
        int(std::count_if(channelsFull.begin(), channelsFull.end(), [&](int c) { return c >= channels; }));
    std::vector<qint64> latencies = collector.latencies();
    std::sort(latencies.begin(), latencies.end());
    // Needs the latencies sorted. The index is p times the count, cut to a whole number: with 7
    // values p=0.5 gives 3, the middle one. The clamp keeps p=1 inside the vector, and an empty
    // window gives -1.
    auto percentile = [&](double p) {
        return latencies.empty()
                   ? -1
                   : latencies[std::min(latencies.size() - 1, size_t(p * double(latencies.size())))];
    };
    const int online = collector.online();
    // A value of 1 is one core fully used: 3 s of CPU time in 60 s of wall time gives 0.050.
    const double cpuPerWall = (cpu1 - cpu0) / wallSeconds;
    // Divides by the modules that are really online, not by those asked for. The floor of 1 avoids
    // a division by zero when none came.
    const double rssPerModule = double(rssAfter - rssBefore) / std::max(1, online);

    say(QStringLiteral("all_online=%1 polled_every_interval=%2 of %3 rounds=%4 messages_in_window=%5")
            .arg(allOnline ? 1 : 0)
            .arg(polledEveryInterval)
            .arg(modules)
            .arg(rounds)
            .arg(latencies.size()));
    say(QStringLiteral("bridge: cpu_s=%1 wall_s=%2 rss_before_kb=%3 rss_after_kb=%4")
            .arg(cpu1 - cpu0, 0, 'f', 2)
            .arg(wallSeconds, 0, 'f', 1)
            .arg(rssBefore)
            .arg(rssAfter));
    say(QStringLiteral("latency_ms: p50=%1 p90=%2 p99=%3 max=%4")
            .arg(percentile(0.5))
            .arg(percentile(0.9))
            .arg(percentile(0.99))
            .arg(latencies.empty() ? -1 : latencies.back()));
    say(QStringLiteral("stats: %1").arg(QString::fromUtf8(collector.lastStats())));

    // All simulators are told to stop before any is waited for, so they shut down side by side.
    // The bridge follows and the broker comes last, so each program goes before the one it
    // connects to.
    for (auto &sim : sims)
        sim->terminate();
    for (auto &sim : sims)
        sim->waitForFinished(10000);
    bridge.terminate();
    bridge.waitForFinished(10000);
    broker.terminate();
    broker.waitForFinished(10000);

    say(QStringLiteral("queue_file=%1 modules=%2 cpu_per_wall=%3 rss_kb_per_module=%4 p99_ms=%5")
            .arg(parser.value(queueFileOption))
            .arg(online)
            .arg(cpuPerWall, 0, 'f', 3)
            .arg(rssPerModule, 0, 'f', 1)
            .arg(percentile(0.99)));
    return 0;
}
