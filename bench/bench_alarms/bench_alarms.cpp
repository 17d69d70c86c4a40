// The alarm engine's cost on the window thread: one reply of 160 readings evaluated, over a
// module of 10 x 160 read every 3 s with a few sensors standing in alarm and rise24h judged
// against a day-before lookup; then 1,600 sensors crossing at once, in the engine alone and in
// the whole window with page "报警" shown (from the first reply of the round until the page lists
// every alarm and the window answers a posted event).
// Last, the journal's cost: the flood's raises written as rows, 20 times over, in one file.
// Last line: eval_us_per_reply= (median) eval_us_p95= flood_engine_ms= flood_ms= journal_us_per_row=

#include "alarms/alarmcontroller.h"
#include "alarms/alarmjournal.h"
#include "alarms/alarmpage.h"
#include "app/mainwindow.h"
#include "rules/alarmengine.h"
#include "session/dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace kx;

namespace {

constexpr qint64 kBase = 1767225600000;
constexpr int kChannels = 10;
constexpr int kSensors = 160;

QList<Reading> reply(QRandomGenerator &random, int channel, double offset)
{
    QList<Reading> out;
    out.reserve(kSensors);
    for (int p = 1; p <= kSensors; ++p) {
        Reading r;
        r.position = p;
        if (p == 40 && channel == 3) {
            r.state = Reading::State::NotConnected;
        } else {
            // A few hot spots stand above the limit; the rest wander around 25 °C.
            const double base = (p % 53 == 0) ? 37.0 : 25.0;
            r.hundredths = int((base + offset + random.bounded(100) / 100.0) * 100);
        }
        out.append(r);
    }
    return out;
}

} // namespace

// 1,600 sensors over "high" in one round of reads of 10 channels, through the window.
// Also the whole of one reply in the window's alarms (suspect checks, engine, value boxes'
// tooltips), median over many replies of readings that stand: *replyUs.
double windowFlood(const std::vector<QList<Reading>> &calm, const std::vector<QList<Reading>> &hot, int *shown,
                   double *replyUs)
{
    QTemporaryDir dir;
    QFile modules(dir.filePath(QStringLiteral("ModSet.set")));
    if (!modules.open(QIODevice::WriteOnly))
        return -1;
    modules.write("1,10,160,1\r\n");
    modules.close();
    ScriptedDialogs dialogs;
    MainWindow w(MainWindowOptions{dir.path(), QStringList{QStringLiteral("127.0.0.2;255.255.255.255")}, &dialogs,
                                   QStringLiteral("bench")});
    w.show();
    AlarmController &alarms = w.alarms();
    auto *page = &w.alarmPage();
    QTabWidget *tabs = w.form().SSTab2;
    tabs->setCurrentIndex(tabs->indexOf(page));
    qint64 now = QDateTime::currentMSecsSinceEpoch();
    alarms.setClock([&now] { return now; });
    auto round = [&](const std::vector<QList<Reading>> &replies, std::vector<double> *us = nullptr) {
        QElapsedTimer each;
        for (int c = 1; c <= kChannels; ++c) {
            ReadingsEvent e;
            e.ipv4 = 0x7F000001;
            e.address = 1;
            e.group = c;
            e.endpoint = QStringLiteral("127.0.0.1:4001");
            e.timeMs = now;
            e.readings = replies[size_t(c - 1)];
            each.start();
            alarms.onReadings(e);
            if (us)
                us->push_back(double(each.nsecsElapsed()) / 1000.0);
        }
    };
    std::vector<double> us;
    for (int k = 0; k < 300; ++k, now += 3000)
        round(calm, &us);
    std::sort(us.begin(), us.end());
    *replyUs = us[us.size() / 2];
    for (int k = 0; k < 20; ++k)
        QApplication::processEvents();
    // A pause of over ten minutes: the step to the hot readings is no suspect jump.
    now += 11 * 60000;
    round(hot); // the first of delayReadings=2
    for (int k = 0; k < 20; ++k)
        QApplication::processEvents();
    now += 3000;
    QElapsedTimer timer;
    timer.start();
    round(hot);
    bool answered = false;
    while (page->model().rowCount() < alarms.engine().count() || !answered) {
        if (page->model().rowCount() >= alarms.engine().count() && !answered) {
            QTimer::singleShot(0, &w, [&answered] { answered = true; });
            while (!answered)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            break;
        }
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    *shown = page->model().rowCount();
    alarms.flushJournal();
    return ms;
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QRandomGenerator random(42);
    const AlarmRules rules = AlarmRules::parse(AlarmRules::defaultText());
    AlarmEngine engine(rules, SiteNames{}, [](const ModuleId &, int, qint64, qint64) {
        std::vector<double> day(kSensors + 1, 24.0);
        for (size_t p = 0; p < day.size(); p += 17)
            day[p] = NAN; // gaps
        return day;
    });
    const ModuleId module{0x7F000001, 1};

    std::vector<QList<Reading>> replies;
    for (int c = 1; c <= kChannels; ++c)
        replies.push_back(reply(random, c, 0));
    const QList<int> suspect{7, 99};

    // Warm up: every sensor known, the standing alarms raised.
    qint64 t = kBase;
    for (int round = 0; round < 5; ++round, t += 3000) {
        for (int c = 1; c <= kChannels; ++c)
            engine.evaluateReply(module, c, t, replies[size_t(c - 1)], suspect);
    }

    std::vector<double> us;
    const int rounds = 3000; // 2.5 hours of polling: the day-before lookups refresh 15 times
    us.reserve(size_t(rounds) * kChannels);
    QElapsedTimer timer;
    qsizetype events = 0;
    for (int round = 0; round < rounds; ++round, t += 3000) {
        for (int c = 1; c <= kChannels; ++c) {
            const QList<Reading> &r = replies[size_t(c - 1)];
            timer.start();
            events += engine.evaluateReply(module, c, t, r, suspect).size();
            us.push_back(double(timer.nsecsElapsed()) / 1000.0);
        }
        if (round % 100 == 0)
            events += engine.tick(t).size();
    }
    std::sort(us.begin(), us.end());
    const double median = us[us.size() / 2];
    const double p95 = us[us.size() * 95 / 100];

    // 1,600 sensors crossing at once: the engine's part of a flood.
    AlarmEngine flood(rules);
    std::vector<QList<Reading>> hot;
    for (int c = 1; c <= kChannels; ++c)
        hot.push_back(reply(random, c, 12.0));
    for (int c = 1; c <= kChannels; ++c)
        flood.evaluateReply(module, c, kBase, hot[size_t(c - 1)]); // first of delayReadings=2
    timer.start();
    qsizetype raised = 0;
    for (int c = 1; c <= kChannels; ++c)
        raised += flood.evaluateReply(module, c, kBase + 3000, hot[size_t(c - 1)]).size();
    const QList<Alarm> list = flood.alarms();
    const double floodMs = double(timer.nsecsElapsed()) / 1e6;

    std::printf("replies=%zu readings_per_reply=%d transitions_during_run=%lld active_alarms=%d\n", us.size(),
                kSensors, static_cast<long long>(events), engine.count());
    int shown = 0;
    double replyUs = 0;
    const double windowMs = windowFlood(replies, hot, &shown, &replyUs);
    std::printf("flood: %lld transitions, %lld alarms listed by the engine, %d rows on page 报警\n",
                static_cast<long long>(raised), static_cast<long long>(list.size()), shown);
    std::printf("window_us_per_reply=%.2f (suspect checks, engine and tooltips in the window, median)\n",
                replyUs);
    // The journal: rows of the flood's raises, in transactions of the journal writer's size.
    QList<AlarmEvent> raises;
    for (int c = 1; c <= kChannels; ++c) {
        AlarmEngine again(rules);
        again.evaluateReply(module, c, kBase, hot[size_t(c - 1)]);
        for (const AlarmEvent &e : again.evaluateReply(module, c, kBase + 3000, hot[size_t(c - 1)]))
            if (e.type == AlarmEvent::Type::Raised)
                raises.append(e);
    }
    QTemporaryDir journalDir;
    AlarmJournal journal;
    double journalUs = 0;
    if (journal.open(journalDir.filePath(QStringLiteral("history.sqlite")))) {
        JournalQueue rows;
        for (int k = 0; k < 20; ++k)
            rows.add(raises);
        const qsizetype total = rows.size();
        timer.start();
        while (!rows.isEmpty()) {
            const qsizetype piece = std::min<qsizetype>(JournalWriter::kPieceRows, rows.size());
            if (!journal.append(rows, piece))
                break;
            rows.dropFront(piece);
        }
        journalUs = double(timer.nsecsElapsed()) / 1000.0 / double(std::max<qsizetype>(1, total - rows.size()));
        std::printf("journal: %lld rows written\n", static_cast<long long>(total - rows.size()));
    }
    std::printf("eval_us_per_reply=%.2f eval_us_p95=%.2f flood_engine_ms=%.2f flood_ms=%.2f journal_us_per_row=%.2f\n",
                median, p95, floodMs, windowMs, journalUs);
    return 0;
}
