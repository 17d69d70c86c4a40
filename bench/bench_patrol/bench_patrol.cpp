// Patrol rounds of the tool against kx90n-sim --count N (another process), 10 channels x 160
// sensors each: the time of a round over one module and over N, the longest the window's event
// loop was held up while rounds ran, and the memory the tool holds per module.
//
// Each size runs in a process of its own (this program again, with --one), so that no run lives
// on memory another one left. Memory is the growth of the process's resident set from just
// before the modules dial in to the end of the rounds, once their history and alarm journal are
// written, which is what the tool holds until its next round (the line before the last gives it
// also the moment the last round ended, its writes still to do). What the tool holds whatever the number
// of modules (the window, the traffic log's ring as far as the traffic has filled it, the
// databases' page caches) would be shared out over the modules if the growth of one run were
// divided by N; so rss_kb_per_module is what one more module costs: the growth over N modules
// less the growth over 10 (1 when N is 10 or fewer), divided by the difference in modules. The
// line before the last gives the whole growth and that growth divided by N.
//
// A round is timed as the patrol's interval starts it, the history and the alarm journal of the
// round before written; round_s is the mean of the rounds after the first, which also looks up
// every channel's readings of a day before and has the history's writer load every channel's rows
// (first_round_s). The line before the last gives that first round and round_back_to_back_s: as
// many rounds again, each started the moment the one before ended, where the history's writer sets
// the pace; memory is taken before them.
//
// Last line: modules=<N> round_s=<round over N> stall_ms=<longest gap> rss_kb_per_module=<KB>
//
//   bench_patrol [modules] [rounds] [reply delay ms] [base temperature]
//       50 modules, 3 rounds, no delay and the simulator's own temperatures unless given (a base
//       of 10 keeps every reading under the default alarm limits: the figures without a flood)

#include "alarms/alarmcontroller.h"
#include "app/mainwindow.h"
#include "history/historycontroller.h"
#include "history/historywriter.h"
#include "session/dialogs.h"
#include "session/session.h"
#include "site/patrol.h"
#include "site/sitecontroller.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

long rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

int learned(kx::MainWindow &w)
{
    int n = 0;
    for (const kx::SiteRow &r : w.site().model().rows())
        n += r.connection != 0 && r.address.has_value();
    return n;
}

struct Result {
    double roundS = 0; // the rounds after the first
    double firstRoundS = 0;
    double roundBackToBackS = 0;
    qint64 stallMs = 0;
    long rssKb = 0; // growth from before the modules dial in to after the rounds (not the back-to-back ones)
    long rssAtRoundEndKb = 0; // the same the moment the last round ended, its writes not done
    long rssConnectedKb = 0;  // growth once all have dialled in and been learnt
    int queuePeak = 0;        // the history writer's queue at its longest: replies and bytes
    qint64 queuePeakBytes = 0;
    quint64 refused = 0; // replies the history could not take (its queue full)
};

// Rounds over `modules` simulated modules; the round time is the mean over `rounds`.
Result run(int modules, int rounds, int delayMs, const QString &temperature)
{
    Result result;
    QTemporaryDir dir;
    QFile set(dir.filePath(QStringLiteral("ModSet.set")));
    if (set.open(QIODevice::WriteOnly))
        set.write("1,10,160,1\r\n");
    set.close();
    kx::ScriptedDialogs dialogs;
    kx::MainWindowOptions o{dir.path(), QStringList{QStringLiteral("127.0.0.2;255.255.255.255")}, &dialogs};
    o.learnAddresses = true;
    kx::MainWindow w(o);
    w.show();
    w.session().server().listen(QStringLiteral("127.0.0.1"), 0);
    const long rssBefore = rssKb();
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList simArgs{
        QStringLiteral("--host"),           QStringLiteral("127.0.0.1"),
        QStringLiteral("--port"),           QString::number(w.session().server().serverPort()),
        QStringLiteral("--count"),          QString::number(modules),
        QStringLiteral("--channels"),       QStringLiteral("10"),
        QStringLiteral("--sensors"),        QStringLiteral("160"),
        QStringLiteral("--retry-interval"), QStringLiteral("50"),
        QStringLiteral("--reply-delay"),    QString::number(delayMs)};
    if (!temperature.isEmpty())
        simArgs << QStringLiteral("--temperature") << temperature;
    sim.start(QStringLiteral(KX_SIM_PROGRAM), simArgs);
    if (!waitFor([&] { return learned(w) == modules; }, 30000)) {
        std::fprintf(stderr, "only %d of %d modules learnt\n", learned(w), modules);
        return result;
    }
    const long rssConnected = rssKb();
    // The loop's longest gap while the rounds run: a timer asks to run every 2 ms.
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    bool measuring = false;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (measuring)
            longest = std::max(longest, sinceTick.elapsed());
        sinceTick.restart();
    });
    ticker.start();
    kx::Patrol &patrol = w.site().patrol();
    patrol.setIntervalSeconds(kx::kShortestPatrolSeconds);
    const kx::HistoryWriter *writer = w.history().writer();
    QElapsedTimer clock;
    // The history and the alarm journal have written everything handed to them.
    auto written = [&] { return (!writer || writer->queued() == 0) && w.alarms().journalWaiting() == 0; };
    auto round = [&](bool first) {
        const int before = patrol.roundsDone();
        sinceTick.restart();
        measuring = true;
        clock.start();
        if (first)
            patrol.start();
        else
            QMetaObject::invokeMethod(&patrol, [&] { patrol.roundNow(); });
        waitFor([&] { return patrol.roundsDone() > before; }, 60000);
        measuring = false;
        return clock.elapsed() / 1000.0;
    };
    // Rounds as the patrol's interval (10 s at the shortest) starts them: with the history and the
    // alarm journal of the round before written. The first one also looks up every channel's
    // readings of a day before and has the history's writer load every channel's rows; it is given
    // apart.
    double steady = 0;
    for (int i = 0; i < rounds; ++i) {
        waitFor(written, 60000);
        const double s = round(i == 0);
        if (i == 0)
            result.firstRoundS = s;
        else
            steady += s;
    }
    result.roundS = rounds > 1 ? steady / (rounds - 1) : result.firstRoundS;
    result.rssAtRoundEndKb = rssKb() - rssBefore;
    // What the tool holds until the next round: the history and the journal of these written.
    waitFor(written, 60000);
    {
        QEventLoop settle;
        QTimer::singleShot(50, &settle, &QEventLoop::quit);
        settle.exec();
    }
    result.rssKb = rssKb() - rssBefore;
    // Then as many again back to back, each started the moment the one before ended, the
    // history's writer still behind: its pace is the limit.
    double backToBack = 0;
    for (int i = 0; i < rounds; ++i)
        backToBack += round(false);
    result.roundBackToBackS = backToBack / rounds;
    patrol.stop();
    result.stallMs = longest;
    result.rssConnectedKb = rssConnected - rssBefore;
    if (writer) {
        result.queuePeak = writer->peakQueued();
        result.queuePeakBytes = writer->peakQueuedBytes();
        result.refused = writer->refused();
    }
    sim.terminate();
    sim.waitForFinished(3000);
    return result;
}

// The figures of one size, from a process of its own.
std::map<QString, QString> runApart(int modules, int rounds, int delayMs, const QString &temperature)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--one"), QString::number(modules), QString::number(rounds),
             QString::number(delayMs), temperature});
    std::map<QString, QString> out;
    if (!p.waitForFinished(600000))
        return out;
    const QList<QByteArray> lines = p.readAllStandardOutput().trimmed().split('\n');
    static const QRegularExpression pair(QStringLiteral("(\\w+)=(\\S+)"));
    auto it = pair.globalMatch(QString::fromUtf8(lines.last()));
    while (it.hasNext()) {
        const auto m = it.next();
        out[m.captured(1)] = m.captured(2);
    }
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--one") == 0) {
        QApplication app(argc, argv);
        const int modules = argc > 2 ? std::max(1, atoi(argv[2])) : 50;
        const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 3;
        const int delayMs = argc > 4 ? std::max(0, atoi(argv[4])) : 0;
        const Result r =
            run(modules, rounds, delayMs, argc > 5 ? QString::fromLocal8Bit(argv[5]) : QString());
        std::printf(
            "modules=%d round_s=%.3f first_round_s=%.3f round_back_to_back_s=%.3f stall_ms=%lld rss_kb=%ld "
            "rss_kb_at_round_end=%ld "
            "rss_kb_connected=%ld history_queue_peak=%d history_queue_peak_kb=%lld history_refused=%llu\n",
            modules, r.roundS, r.firstRoundS, r.roundBackToBackS, static_cast<long long>(r.stallMs), r.rssKb,
            r.rssAtRoundEndKb, r.rssConnectedKb, r.queuePeak, static_cast<long long>(r.queuePeakBytes / 1024),
            static_cast<unsigned long long>(r.refused));
        return 0;
    }
    QCoreApplication app(argc, argv);
    const int modules = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const int delayMs = argc > 3 ? std::max(0, atoi(argv[3])) : 0;
    const QString temperature = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    auto one = runApart(1, rounds, delayMs, temperature);
    auto text = [](std::map<QString, QString> &m, const char *key) {
        return m[QString::fromLatin1(key)].toStdString();
    };
    std::printf("one_module round_s=%s first_round_s=%s round_back_to_back_s=%s rss_kb=%s\n",
                text(one, "round_s").c_str(), text(one, "first_round_s").c_str(),
                text(one, "round_back_to_back_s").c_str(), text(one, "rss_kb").c_str());
    const int baseModules = modules > 10 ? 10 : 1;
    auto base = baseModules == 1 ? one : runApart(baseModules, rounds, delayMs, temperature);
    if (baseModules != 1)
        std::printf("modules=%d round_s=%s rss_kb=%s\n", baseModules,
                    qPrintable(base[QStringLiteral("round_s")]), qPrintable(base[QStringLiteral("rss_kb")]));
    auto many = modules == 1 ? one : runApart(modules, rounds, delayMs, temperature);
    const long total = many[QStringLiteral("rss_kb")].toLong();
    const long perModule = modules == baseModules
                               ? total
                               : (total - base[QStringLiteral("rss_kb")].toLong()) / (modules - baseModules);
    const long atEnd = many[QStringLiteral("rss_kb_at_round_end")].toLong();
    const long perModuleAtEnd =
        modules == baseModules
            ? atEnd
            : (atEnd - base[QStringLiteral("rss_kb_at_round_end")].toLong()) / (modules - baseModules);
    std::printf(
        "modules=%d first_round_s=%s round_back_to_back_s=%s rss_kb_per_module_at_round_end=%ld "
        "rss_kb_total=%ld "
        "rss_kb_total_per_module=%ld rss_kb_connected=%s history_queue_peak=%s history_queue_peak_kb=%s "
        "history_refused=%s\n",
        modules, text(many, "first_round_s").c_str(), text(many, "round_back_to_back_s").c_str(),
        perModuleAtEnd, total, total / modules, text(many, "rss_kb_connected").c_str(),
        text(many, "history_queue_peak").c_str(), text(many, "history_queue_peak_kb").c_str(),
        text(many, "history_refused").c_str());
    std::printf("modules=%d round_s=%s stall_ms=%s rss_kb_per_module=%ld\n", modules,
                qPrintable(many[QStringLiteral("round_s")]), qPrintable(many[QStringLiteral("stall_ms")]),
                perModule);
    return many.empty() ? 1 : 0;
}
