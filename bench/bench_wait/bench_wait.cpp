// CPU time of the event-pumping wait over 2 s, beside a loop around processEvents over the
// same 2 s. Runs offscreen.

#include "app/mainwindow.h"
#include "session/dialogs.h"
#include "session/session.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

namespace {
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}
} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    kx::ScriptedDialogs dialogs;
    kx::MainWindow window({dir.path(), QStringList{QStringLiteral("127.0.0.2;255.255.255.255")}, &dialogs});
    window.show();
    QApplication::processEvents();

    const int ms = 2000;
    double c0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    window.session().WaitWithEvents(ms);
    const double waitCpu = cpuSeconds() - c0;
    const double waitWall = wall.elapsed() / 1000.0;

    c0 = cpuSeconds();
    wall.restart();
    while (wall.elapsed() < ms)
        QApplication::processEvents();
    const double spinCpu = cpuSeconds() - c0;

    std::printf("WaitWithEvents: %.3f s wall, %.6f s CPU\n", waitWall, waitCpu);
    std::printf("processEvents loop: %.3f s wall, %.6f s CPU\n", ms / 1000.0, spinCpu);
    std::printf("ratio=%.6f\n", spinCpu > 0 ? waitCpu / spinCpu : 0.0);
    return 0;
}
