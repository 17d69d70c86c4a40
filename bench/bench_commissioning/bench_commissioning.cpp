// A commissioning check of a full module (10 channels of 160 sensors) against a simulated module
// in the same process, then its report: wall and CPU time of the check, time, pages and size of
// the PDF, time of the JSON. Runs offscreen.

#include "app/mainwindow.h"
#include "commissioning/commissioningcontroller.h"
#include "commissioning/commissioningpage.h"
#include "commissioning/report.h"
#include "session/dialogs.h"
#include "session/session.h"
#include "sim/modulesimulator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace {
// CPU time of the whole process, all threads together. The simulated module runs in this process
// too, so its work is part of the check's figure.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}
} // namespace

int main(int argc, char *argv[])
{
    // Has to be set before QApplication is built, since the platform plugin is chosen there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QFile set(dir.filePath(QStringLiteral("ModSet.set")));
    if (!set.open(QIODevice::WriteOnly))
        return 1;
    set.write("1,10,160,1\r\n");
    set.close();
    kx::ScriptedDialogs dialogs;
    kx::MainWindow window({dir.path(), QStringList{QStringLiteral("127.0.0.2;255.255.255.255")}, &dialogs});
    // Port 0 lets the system choose a port. The module below is told the real one through
    // serverPort().
    window.session().server().listen(QStringLiteral("127.0.0.1"), 0);
    kx::sim::SimConfig cfg;
    cfg.channels = 10;
    cfg.sensorsPerChannel = 160;
    cfg.badSerials = {{1, 3}, {4, 77}};
    cfg.notConnected = {{2, 9}};
    kx::sim::ModuleSimulator module(cfg);
    module.connectTo(QStringLiteral("127.0.0.1"), window.session().server().serverPort());
    QElapsedTimer dialled;
    dialled.start();
    // The server and the simulated module both depend on this thread's events, so the wait has to
    // process them. After 5 s without a module in the list the run ends with 1.
    while (window.form().List1->count() == 0 && dialled.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (window.form().List1->count() == 0)
        return 1;
    window.form().List1->setCurrentRow(0);

    const double c0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // The click returns only when the check is over, which is why the wall time can be read and
    // the finished run fetched right after it.
    window.commissioningForm().cmdStartCheck->click();
    const qint64 checkMs = wall.elapsed();
    const double checkCpu = cpuSeconds() - c0;
    const auto &run = window.commissioning().lastRun();
    // A check that ended in any other way would give a meaningless time, so no figures are printed
    // for it.
    if (!run || run->end != kx::CheckRun::End::Completed)
        return 1;
    // What the same steps would take if each waited its whole wait.
    const int fixedMs = 2 * kx::kReplyWindowMs + 10 * kx::kReplyWindowMs + 10 * 300;

    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    wall.restart();
    // Called directly here, which gives the time of the writing alone. The export further down
    // goes through the button and measures what the window feels.
    if (!kx::writeReportPdf(pdf, *run))
        return 1;
    const qint64 pdfMs = wall.elapsed();
    wall.restart();
    const QByteArray json = kx::reportJson(*run);
    const qint64 jsonMs = wall.elapsed();
    // The same report through "导出报告", with a 10 ms timer on the window's thread: how late it
    // ran at most while the report was written.
    qint64 stallMs = 0;
    QElapsedTimer sinceTick;
    QTimer tick;
    // The time since the last tick less the 10 ms period is how late this tick came: a gap of 35
    // ms is a stall of 25 ms.
    QObject::connect(&tick, &QTimer::timeout, [&] { stallMs = std::max(stallMs, sinceTick.restart() - 10); });
    // The answer to the file dialog has to be queued before the click that asks for it.
    dialogs.fileAnswers.enqueue(dir.filePath(QStringLiteral("button.pdf")));
    tick.start(10);
    sinceTick.start();
    wall.restart();
    window.commissioningForm().cmdExportReport->click();
    const qint64 buttonMs = wall.elapsed();
    // Counts the last gap by hand: if the thread was held up until the click returned, no tick has
    // run to report it.
    stallMs = std::max(stallMs, sinceTick.elapsed() - 10);
    tick.stop();
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished();
    // Takes the number between "Pages:" and the end of that line. If pdfinfo can't be run the
    // output is empty and the page count is printed as 0.
    const int pages = QString::fromUtf8(info.readAllStandardOutput())
                          .section(QStringLiteral("Pages:"), 1)
                          .section(u'\n', 0, 0)
                          .trimmed()
                          .toInt();

    std::printf("check of 10 x 160 sensors: %lld ms wall, %.0f ms CPU (whole waits: %d ms)\n",
                static_cast<long long>(checkMs), checkCpu * 1000, fixedMs);
    std::printf("report: PDF %lld ms, %d pages, %lld bytes; JSON %lld ms, %lld bytes\n",
                static_cast<long long>(pdfMs), pages, static_cast<long long>(QFile(pdf).size()),
                static_cast<long long>(jsonMs), static_cast<long long>(json.size()));
    std::printf("export through the button: %lld ms, the window's longest stall meanwhile %lld ms\n",
                static_cast<long long>(buttonMs), static_cast<long long>(stallMs));
    std::printf("check_ms=%lld check_cpu_ms=%.0f pdf_ms=%lld pdf_pages=%d json_ms=%lld export_ms=%lld "
                "export_stall_ms=%lld\n",
                static_cast<long long>(checkMs), checkCpu * 1000, static_cast<long long>(pdfMs), pages,
                static_cast<long long>(jsonMs), static_cast<long long>(buttonMs),
                static_cast<long long>(stallMs));
    return 0;
}
