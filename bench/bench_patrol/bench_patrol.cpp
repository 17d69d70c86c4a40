// Patrol rounds of the tool against kx90n-sim --count N (another process), 10 channels x 160
// sensors each: the time of a round over one module and over N, the longest the window's event
// loop was held up while rounds ran, and the memory the tool holds per module.
//
// Last line: modules=<N> round_s=<round over N> stall_ms=<longest gap> rss_kb_per_module=<KB>
//
//   bench_patrol [modules] [rounds] [reply delay ms]     50 modules, 3 rounds, no delay unless given

#include "app/mainwindow.h"
#include "session/dialogs.h"
#include "session/session.h"
#include "site/patrol.h"
#include "site/sitecontroller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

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
    double roundS = 0;
    qint64 stallMs = 0;
    long rssPerModuleKb = 0;
};

// Rounds over `modules` simulated modules; the round time is the mean over `rounds`.
Result run(int modules, int rounds, int delayMs)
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
    sim.start(QStringLiteral(KX_SIM_PROGRAM),
              {QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
               QString::number(w.session().server().serverPort()), QStringLiteral("--count"), QString::number(modules),
               QStringLiteral("--channels"), QStringLiteral("10"), QStringLiteral("--sensors"), QStringLiteral("160"),
               QStringLiteral("--retry-interval"), QStringLiteral("50"), QStringLiteral("--reply-delay"),
               QString::number(delayMs)});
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
    QElapsedTimer clock;
    double total = 0;
    for (int i = 0; i < rounds; ++i) {
        const int before = patrol.roundsDone();
        sinceTick.restart();
        measuring = true;
        clock.start();
        if (i == 0)
            patrol.start();
        else
            QMetaObject::invokeMethod(&patrol, [&] { patrol.stop(); patrol.start(); });
        waitFor([&] { return patrol.roundsDone() > before; }, 60000);
        total += clock.elapsed() / 1000.0;
        measuring = false;
    }
    patrol.stop();
    result.roundS = total / rounds;
    result.stallMs = longest;
    result.rssPerModuleKb = (rssKb() - rssBefore) / std::max(1, modules);
    std::printf("modules=%d rss_kb_connected=%ld rss_kb_after_rounds=%ld\n", modules, rssConnected - rssBefore,
                rssKb() - rssBefore);
    sim.terminate();
    sim.waitForFinished(3000);
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int modules = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const int delayMs = argc > 3 ? std::max(0, atoi(argv[3])) : 0;
    const Result one = run(1, rounds, delayMs);
    std::printf("one_module round_s=%.3f\n", one.roundS);
    const Result many = run(modules, rounds, delayMs);
    std::printf("modules=%d round_s=%.3f stall_ms=%lld rss_kb_per_module=%ld\n", modules, many.roundS,
                static_cast<long long>(many.stallMs), many.rssPerModuleKb);
    return 0;
}
