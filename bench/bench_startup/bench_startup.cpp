// Time from process start to the first shown main window: the full window with a 10 x 160
// value grid beside an empty QMainWindow, both offscreen, each started as a child process of
// this program, the kinds taking turns. The full window with a 1 x 1 grid runs beside them
// to show what the rest of the window costs. Each child also reports its resident memory at
// that moment.
//
// Last line: ratio=<full / empty> grid_ratio=<full / 1 x 1 grid>
//            rss_ratio=<resident memory at first paint, full / empty>
//
//   bench_startup [runs]          runs of each kind, 15 unless given (at least 10)
//   bench_startup --maps          what a full and an empty window have resident at their first
//                                 paint, by mapped file, on stderr

#include "app/mainwindow.h"
#include "session/dialogs.h"

#include <QApplication>
#include <QMainWindow>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

long long monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

long long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atoll(line.c_str() + 6);
    return 0;
}

// What is resident, summed by the file it maps ("[anon]" for memory of no file), largest first.
void printResidentByMapping(FILE *out)
{
    std::ifstream smaps("/proc/self/smaps");
    std::string line, name;
    std::map<std::string, long long> kb;
    while (std::getline(smaps, line)) {
        if (line.rfind("Rss:", 0) == 0) {
            kb[name] += std::atoll(line.c_str() + 4);
            continue;
        }
        // A mapping's first line: address range, flags, offset, device, inode, path.
        const char *c = line.c_str();
        if (!std::isxdigit(static_cast<unsigned char>(*c)) || line.find('-') == std::string::npos ||
            line.find(':') < line.find(' '))
            continue;
        std::istringstream fields(line);
        std::string range, perms, offset, dev, inode;
        fields >> range >> perms >> offset >> dev >> inode;
        // A mapping of no file has no path: the name must not stay the one of the line before.
        name.clear();
        std::getline(fields >> std::ws, name);
        if (name.empty() || name.rfind("[heap]", 0) == 0)
            name = "[anon]";
    }
    std::vector<std::pair<long long, std::string>> byKb;
    long long total = 0;
    for (const auto &[n, k] : kb) {
        byKb.emplace_back(k, n);
        total += k;
    }
    std::sort(byKb.rbegin(), byKb.rend());
    std::fprintf(out, "resident at first paint: %lld KiB\n", total);
    for (size_t i = 0; i < byKb.size() && i < 25; ++i)
        std::fprintf(out, "%8lld KiB  %s\n", byKb[i].first, byKb[i].second.c_str());
}

bool g_printMaps = false;

// Prints the clock and the resident memory once the first expose of a window has been handled (the window is
// painted by then) and leaves without tearing down.
class FirstExpose : public QObject {
public:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Expose && !m_seen && qobject_cast<QWindow *>(o)) {
            m_seen = true;
            QMetaObject::invokeMethod(
                this,
                [] {
                    const long long now = monotonicNs();
                    if (g_printMaps)
                        printResidentByMapping(stderr);
                    std::printf("%lld %lld\n", now, residentKb());
                    std::fflush(stdout);
                    std::_Exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool m_seen = false;
};

int child(bool full, const char *dir, int argc, char **argv)
{
    QApplication app(argc, argv);
    FirstExpose watch;
    app.installEventFilter(&watch);
    kx::ScriptedDialogs dialogs;
    std::unique_ptr<QMainWindow> window;
    if (full)
        window = std::make_unique<kx::MainWindow>(kx::MainWindowOptions{
            QString::fromLocal8Bit(dir), QStringList{QStringLiteral("127.0.0.2;255.255.255.255")}, &dialogs});
    else
        window = std::make_unique<QMainWindow>();
    window->show();
    return app.exec();
}

struct Sample {
    double ms = -1; // from just before the spawn to the child's report
    double rssKb = 0;
};

// ms is -1 on failure.
Sample runChild(const char *self, const char *kind, const char *dir)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char *args[] = {const_cast<char *>(self), const_cast<char *>("--child"), const_cast<char *>(kind),
                    const_cast<char *>(dir), nullptr};
    const long long start = monotonicNs();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self, &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return {};
    }
    std::string out;
    char buf[64];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long long at = 0, rss = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(out.c_str(), "%lld %lld", &at, &rss) != 2)
        return {};
    return {double(at - start) / 1e6, double(rss)};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

bool writeFile(const std::string &path, const char *text)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fputs(text, f);
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc >= 4 && std::strcmp(argv[1], "--child") == 0) {
        g_printMaps = std::getenv("BENCH_STARTUP_MAPS") != nullptr;
        return child(std::strcmp(argv[2], "full") == 0, argv[3], 1, argv);
    }
    const bool maps = argc >= 2 && std::strcmp(argv[1], "--maps") == 0;
    if (maps)
        setenv("BENCH_STARTUP_MAPS", "1", 1);

    const int runs = std::max(10, argc > 1 ? std::atoi(argv[1]) : 15);
    char dirTemplate[] = "/tmp/bench_startup.XXXXXX";
    const char *dir = mkdtemp(dirTemplate);
    if (!dir) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string d(dir);
    const std::string fullDir = d + "/full", baseDir = d + "/base";
    // Every file the start-up reads is there.
    const auto settings = [](const std::string &at, const char *modSet) {
        return mkdir(at.c_str(), 0700) == 0 && writeFile(at + "/ModSet.set", modSet) &&
               writeFile(at + "/comm.set", "1,0\r\n") && writeFile(at + "/login.set", "");
    };
    if (!settings(fullDir, "1,10,160,1\r\n") || !settings(baseDir, "1,1,1,1\r\n")) {
        std::perror("settings");
        return 1;
    }
    const std::string self = "/proc/self/exe";
    char exe[4096];
    const ssize_t len = readlink(self.c_str(), exe, sizeof exe - 1);
    if (len <= 0)
        return 1;
    exe[len] = '\0';

    // One of each first, not counted: the page cache and the font cache warm up. With --maps,
    // each of them prints what it maps, the full window first.
    runChild(exe, "full", fullDir.c_str());
    runChild(exe, "empty", fullDir.c_str());
    std::vector<double> full, empty, base, fullRss, emptyRss, baseRss;
    for (int i = 0; i < (maps ? 0 : runs); ++i) {
        const Sample f = runChild(exe, "full", fullDir.c_str());
        const Sample e = runChild(exe, "empty", fullDir.c_str());
        const Sample b = runChild(exe, "full", baseDir.c_str());
        if (f.ms < 0 || e.ms < 0 || b.ms < 0) {
            std::fprintf(stderr, "a child failed\n");
            return 1;
        }
        full.push_back(f.ms);
        empty.push_back(e.ms);
        base.push_back(b.ms);
        fullRss.push_back(f.rssKb);
        emptyRss.push_back(e.rssKb);
        baseRss.push_back(b.rssKb);
        std::printf(
            "run %2d: full %7.1f ms %6.0f KiB, empty %7.1f ms %6.0f KiB, 1 x 1 grid %7.1f ms %6.0f KiB\n",
            i + 1, f.ms, f.rssKb, e.ms, e.rssKb, b.ms, b.rssKb);
    }
    // The windows leave files of their own there (the history, the traffic log): all of it goes.
    std::error_code ignored;
    std::filesystem::remove_all(d, ignored);
    if (maps)
        return 0;
    const double mf = median(full), me = median(empty), mb = median(base);
    const double rf = median(fullRss), re = median(emptyRss), rb = median(baseRss);
    std::printf("medians over %d runs each: full %.1f ms, empty %.1f ms, 1 x 1 grid %.1f ms\n", runs, mf, me,
                mb);
    std::printf("grid's own cost above the 1 x 1 grid window: %.1f ms\n", mf - mb);
    std::printf("resident at first paint: full %.0f KiB, empty %.0f KiB, 1 x 1 grid %.0f KiB\n", rf, re, rb);
    std::printf("ratio=%.3f grid_ratio=%.3f rss_ratio=%.3f\n", mf / me, mf / mb, rf / re);
    return 0;
}
