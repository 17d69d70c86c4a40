// Rounds over several targets with a transport that answers from a script after a short delay:
// one request in flight per target, a failed target sends nothing more in the round (unless it
// goes on after failures), a stop
// lets what is in its wait end and sends nothing after it.

#include "poll/roundpoller.h"

#include <QTest>
#include <QTimer>

using namespace kx;

namespace {

struct Script {
    // target -> how its requests end, in order: true answered, false not
    QMap<quint64, QList<bool>> answers;
    QMap<quint64, int> sent;
    QMap<quint64, int> inFlight;
    int mostInFlight = 0; // of one target at once
    RoundPoller::Send send()
    {
        return [this](quint64 t, const QByteArray &frame, int, RoundPoller::Done done) {
            const int n = sent[t]++;
            const int now = ++inFlight[t];
            mostInFlight = std::max(mostInFlight, now);
            const bool ok = n < answers[t].size() && answers[t][n];
            QTimer::singleShot(5, [this, t, ok, frame, done] {
                --inFlight[t];
                done(ok ? std::optional<QByteArray>(frame) : std::nullopt);
            });
            return true;
        };
    }
};

RoundPoller::Target target(quint64 id, int requests)
{
    RoundPoller::Target t{id, {}};
    for (int i = 1; i <= requests; ++i)
        t.requests.append({i, QByteArray::number(i), 5});
    return t;
}

} // namespace

class tst_RoundPoller : public QObject {
    Q_OBJECT
private slots:
    void round_data()
    {
        QTest::addColumn<QList<bool>>("answers"); // target 2's; targets 1 and 3 answer all
        QTest::addColumn<int>("sent");            // by target 2
        QTest::addColumn<int>("failed");
        QTest::addColumn<bool>("goOn"); // target 2 goes on after a failure
        QTest::newRow("all answered") << QList<bool>{true, true, true, true} << 4 << 0 << false;
        QTest::newRow("silent") << QList<bool>{} << 1 << 1 << false;
        QTest::newRow("fails in the middle") << QList<bool>{true, true, false} << 3 << 1 << false;
        QTest::newRow("silent, going on") << QList<bool>{} << 4 << 4 << true;
        QTest::newRow("fails in the middle, going on") << QList<bool>{true, false, true, true} << 4 << 1 << true;
    }
    void round()
    {
        QFETCH(QList<bool>, answers);
        QFETCH(int, sent);
        QFETCH(int, failed);
        QFETCH(bool, goOn);
        Script s;
        s.answers = {{1, {true, true, true, true}}, {2, answers}, {3, {true, true, true, true}}};
        RoundPoller p(s.send());
        QList<QPair<quint64, int>> replies;
        connect(&p, &RoundPoller::replied, &p, [&](quint64 t, int tag, const QByteArray &) { replies << qMakePair(t, tag); });
        int fails = 0, done = 0;
        connect(&p, &RoundPoller::failed, &p, [&] { ++fails; });
        connect(&p, &RoundPoller::roundDone, &p, [&] { ++done; });
        RoundPoller::Target second = target(2, 4);
        second.goOnAfterFailure = goOn;
        QVERIFY(p.startRound({target(1, 4), second, target(3, 4)}));
        QVERIFY(!p.startRound({target(1, 1)})); // one round at a time
        // all three start at once
        QCOMPARE(s.sent.value(1) + s.sent.value(2) + s.sent.value(3), 3);
        QTRY_COMPARE(done, 1);
        QCOMPARE(s.mostInFlight, 1);
        QCOMPARE(s.sent.value(1), 4);
        QCOMPARE(s.sent.value(3), 4);
        QCOMPARE(s.sent.value(2), sent);
        QCOMPARE(fails, failed);
        QCOMPARE(replies.count(qMakePair(quint64(1), 4)), 1);
        QVERIFY(!p.isRunning());
    }

    void stopEndsAfterTheWait()
    {
        Script s;
        s.answers = {{1, {true, true, true}}};
        RoundPoller p(s.send());
        int done = 0;
        connect(&p, &RoundPoller::roundDone, &p, [&] { ++done; });
        p.startRound({target(1, 3)});
        p.stop();
        QTRY_COMPARE(done, 1);
        QTest::qWait(30);
        QCOMPARE(s.sent.value(1), 1);
        QCOMPARE(done, 1);
        // an empty round is done at once
        QVERIFY(p.startRound({}));
        QCOMPARE(done, 2);
    }

    // The transport may hold a request's done past the poller: it may be deleted with requests
    // in their wait, or start the next round from the end of one (as the bridge does), and a late
    // done then reaches nothing.
    void lateAnswers_data()
    {
        QTest::addColumn<bool>("nextRoundFromRoundDone");
        QTest::newRow("deleted mid-round") << false;
        QTest::newRow("deleted in the round started from roundDone") << true;
    }
    void lateAnswers()
    {
        QFETCH(bool, nextRoundFromRoundDone);
        QList<RoundPoller::Done> held;
        int sent = 0;
        auto *p = new RoundPoller([&](quint64, const QByteArray &, int, RoundPoller::Done done) {
            ++sent;
            held.append(std::move(done));
            return true;
        });
        int rounds = 0;
        connect(p, &RoundPoller::roundDone, p, [&] {
            if (++rounds == 1 && nextRoundFromRoundDone)
                QVERIFY(p->startRound({target(1, 2), target(2, 2)}));
        });
        QVERIFY(p->startRound({target(1, 1), target(2, 1)}));
        if (nextRoundFromRoundDone) {
            for (const RoundPoller::Done &d : std::exchange(held, {}))
                d(QByteArray("r"));
            QCOMPARE(rounds, 1);
            QCOMPARE(sent, 4); // the second round's first requests
        }
        delete p;
        for (const RoundPoller::Done &d : std::as_const(held))
            d(QByteArray("r"));
        for (const RoundPoller::Done &d : std::as_const(held))
            d(std::nullopt);
        QCOMPARE(sent, nextRoundFromRoundDone ? 4 : 2);
        QCOMPARE(rounds, nextRoundFromRoundDone ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(tst_RoundPoller)
#include "tst_roundpoller.moc"
