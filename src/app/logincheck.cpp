#include "app/logincheck.h"

#include "app/loginpassword.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <functional>

namespace kx {

namespace {

// Nanoseconds per unit of hash work (KiB x passes) on this machine, from the last hash timed;
// 0 until one was.
std::atomic<double> g_nsPerUnit{0.0};

} // namespace

LoginCheckResult checkLogin(const QString &userName, const QList<LoginCandidate> &candidates,
                            QByteArrayView password, const LoginLimits &limits)
{
    LoginCheckResult r;
    const double budgetNs = double(limits.hashBudgetMs) * 1e6;
    const double defaultUnits = defaultHashCost().units();
    double spentNs = 0;
    const auto timed = [&](double units, const std::function<bool()> &hash) {
        QElapsedTimer clock;
        clock.start();
        const bool matched = hash();
        const double ns = double(clock.nsecsElapsed());
        spentNs += ns;
        ++r.hashesRun;
        // A tiny hash is mostly fixed overhead and would overprice the large ones.
        if (units >= 1024)
            g_nsPerUnit = ns / units;
        return matched;
    };
    const auto equalise = [&] {
        timed(defaultUnits, [&] {
            equalisingHash(password);
            return false;
        });
    };

    const qsizetype checked = std::min<qsizetype>(candidates.size(), std::max(0, limits.maxEntries));
    if (candidates.size() > checked)
        r.problems << QCoreApplication::translate("kx::LoginCheck",
                                                  "用户“%1”在用户文件中有%2个条目，每次登录只检查前%3个")
                          .arg(userName)
                          .arg(candidates.size())
                          .arg(checked);
    for (qsizetype k = 0; k < checked; ++k) {
        const LoginCandidate &c = candidates[k];
        const int record = c.entry + 1;
        if (!isPasswordHash(c.stored)) {
            if (passwordMatchesUtf8(c.stored, password)) {
                r.matches << c.entry;
                r.clearText << c.entry;
            }
            continue;
        }
        const std::optional<HashCost> cost = hashCost(c.stored);
        if (!cost)
            continue; // malformed: matches nothing
        if (!hashCostAcceptable(*cost)) {
            r.problems << QCoreApplication::translate(
                              "kx::LoginCheck",
                              "用户“%1”的第%2条记录的密码散列要求%3 MiB内存、%4遍，超出上限，未检查")
                              .arg(userName)
                              .arg(record)
                              .arg(cost->memoryKiB / 1024)
                              .arg(cost->passes);
            continue;
        }
        // Before the first hash of the process nothing says how fast this machine is; a hash dearer
        // than the default is priced after one at the default costs has been timed.
        if (g_nsPerUnit == 0.0 && cost->units() > defaultUnits)
            equalise();
        const double predictedNs = g_nsPerUnit * cost->units();
        if (spentNs + predictedNs > budgetNs) {
            r.problems << QCoreApplication::translate(
                              "kx::LoginCheck",
                              "用户“%1”的第%2条记录的密码散列预计需要%3秒，超出每次登录%4秒的限额，未检查")
                              .arg(userName)
                              .arg(record)
                              .arg(predictedNs / 1e9, 0, 'f', 1)
                              .arg(double(limits.hashBudgetMs) / 1000.0, 0, 'g', 3);
            continue;
        }
        if (timed(cost->units(), [&] { return passwordMatchesUtf8(c.stored, password); }))
            r.matches << c.entry;
    }
    if (r.hashesRun == 0)
        equalise();
    if (!r.clearText.isEmpty())
        r.newHash = hashPasswordUtf8(password);
    return r;
}

} // namespace kx
