// The alarm engine's cost on the window thread: one reply of 160 readings evaluated, over a
// module of 10 x 160 read every 3 s with a few sensors standing in alarm and rise24h judged
// against a day-before lookup; then 1,600 sensors crossing at once.
// Last line: eval_us_per_reply= (median) eval_us_p95= flood_engine_ms=

#include "rules/alarmengine.h"

#include <QElapsedTimer>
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

int main()
{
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

    // 1,600 sensors crossing at once: the engine's part of a flood (the page's part is not built).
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
    std::printf("flood: %lld transitions, %lld alarms listed; flood_ms (page up to date, window answering) "
                "needs the alarms page, which is not built: flood_engine_ms is the engine's part alone\n",
                static_cast<long long>(raised), static_cast<long long>(list.size()));
    std::printf("eval_us_per_reply=%.2f eval_us_p95=%.2f flood_engine_ms=%.2f\n", median, p95, floodMs);
    return 0;
}
