#pragma once
// What tests/history/fixtures/history-v1.sqlite holds: the replies below, recorded by the program
// that kept one row per reading (layout 1), then closed. The migration test compares what the
// converted file gives back with these.

#include "historyfixture.h"

#include <vector>

namespace kx::test {

inline std::vector<ReplyRecord> v1FixtureReplies()
{
    using S = Reading::State;
    std::vector<ReplyRecord> out;
    // Channel 1 of module 1: eight sensors every 30 s for three hours, a slow wave.
    for (int k = 0; k < 360; ++k) {
        ReplyRecord r = reply(kT0 + 30000LL * k + 250, 1, {});
        for (int p = 1; p <= 8; ++p)
            r.readings.push_back(temp(p, 2000 + 10 * p + (k * 7 + p * 13) % 150 - 40));
        out.push_back(r);
    }
    // Channel 2: states, suspect marks and positions with gaps, now and then.
    for (int k = 0; k < 12; ++k) {
        out.push_back(
            reply(kT0 + 900000LL * k + 1000, 2,
                  {temp(1, 2500 + k), state(3, S::NotConnected), state(4, S::NotRecognised),
                   temp(7, k == 3 ? 8500 : 2600, k == 3 ? Suspicion::PowerOnValue : Suspicion::None),
                   temp(160, k == 5 ? 4700 : 2700, k == 5 ? Suspicion::Jump : Suspicion::None)}));
    }
    // Module 7 at another address: the extremes a reading word gives, and values no word gives.
    out.push_back(reply(kT0 + 5000, 1, {temp(1, 40000), temp(2, -25535), temp(3, 0)}, 7, 0x7F000001));
    out.push_back(reply(kT0 + 65000, 1, {temp(1, 70000), temp(2, -30000), temp(3, -1)}, 7, 0x7F000001));
    out.push_back(
        reply(kT0 + 7200000, 1, {state(1, S::NotConnected), temp(2, 1), temp(3, 2)}, 7, 0x7F000001));
    return out;
}

} // namespace kx::test
