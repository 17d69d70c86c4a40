// Two pieces of the alarms that once went by the words on the screen: the counter finds page
// "报警" by the page, whatever its tab is captioned; the journal tells a lock held by another
// connection (worth another try) from other failures by SQLite's code, not by the message.

#include "alarms/alarmcontroller.h"
#include "alarms/alarmjournal.h"
#include "alarms/alarmpage.h"
#include "app/mainwindow.h"
#include "session/dialogs.h"

#include <QElapsedTimer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QtWidgets>
#include <atomic>
#include <cmath>
#include <mutex>

using namespace kx;

namespace {

AlarmEvent raisedEvent(qint64 timeMs)
{
    AlarmEvent e;
    e.type = AlarmEvent::Type::Raised;
    e.timeMs = timeMs;
    e.alarm.key = AlarmKey{ModuleId{0x7f000001, 1}, 1, 2, AlarmKind::High};
    e.alarm.raisedMs = timeMs;
    e.alarm.value = 36.5;
    e.alarm.limit = 35;
    e.alarm.state = AlarmState::ActiveUnacknowledged;
    e.alarm.conditionActive = true;
    return e;
}

} // namespace

class tst_AlarmWiring : public QObject {
    Q_OBJECT
private slots:
    void counterFindsThePageWhateverItsCaption_data()
    {
        QTest::addColumn<bool>("built");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("wrapped");
        // Not built yet, its stand-in is known by the caption the window gave it.
        QTest::newRow("stand-in, caption as written") << false << kAlarmPageCaption << false;
        QTest::newRow("stand-in, caption translated") << false << alarmPageCaption() << false;
        QTest::newRow("built, other caption") << true << QStringLiteral("Alarms") << false;
        QTest::newRow("built and wrapped, other caption") << true << QStringLiteral("Alarms") << true;
    }
    void counterFindsThePageWhateverItsCaption()
    {
        QFETCH(bool, built);
        QFETCH(QString, caption);
        QFETCH(bool, wrapped);
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        MainWindow w(MainWindowOptions{dir.path(), QStringList{QStringLiteral("127.0.0.2;255.255.255.255")},
                                       &dialogs, QStringLiteral("tester")});
        QTabWidget *tabs = w.form().SSTab2;
        auto *counter = w.findChild<AlarmCounter *>(QStringLiteral("cmdAlarmCounter"));
        QVERIFY(counter);
        int index = tabs->count() - 1;
        QCOMPARE(tabs->tabText(index), kAlarmPageCaption);
        if (built) {
            AlarmPage &page = w.alarmPage();
            index = tabs->indexOf(&page);
            QVERIFY(index >= 0);
            if (wrapped) {
                tabs->removeTab(index);
                auto *scroll = new QScrollArea;
                scroll->setWidget(&page);
                tabs->insertTab(index, scroll, caption);
            }
        }
        tabs->setTabText(index, caption);
        tabs->setCurrentIndex(0);
        QCOMPARE(alarmTabIndex(tabs), index);
        counter->click();
        QCOMPARE(tabs->currentIndex(), index);

        // A strip without the page: the click changes nothing.
        QTabWidget other;
        other.addTab(new QWidget, QStringLiteral("Other"));
        other.addTab(new QWidget, QStringLiteral("Another"));
        other.setCurrentIndex(1);
        QCOMPARE(alarmTabIndex(&other), -1);
        QCOMPARE(alarmTabIndex(nullptr), -1);
    }

    // Events waiting for the journal keep only what their rows hold: every kind of event, with
    // and without names, operators, values and a shelving time, reads back from the file as
    // journalRowOf made it from the event itself.
    void journalRowsAsTheEventsGave()
    {
        QList<AlarmEvent> events;
        AlarmEvent e = raisedEvent(1000);
        e.alarm.id = 7;
        e.alarm.moduleName = QStringLiteral("3号仓");
        events << e;
        e.type = AlarmEvent::Type::Acknowledged;
        e.timeMs = 2000;
        e.alarm.state = AlarmState::ActiveAcknowledged;
        e.operatorName = QStringLiteral("张工");
        events << e;
        e.type = AlarmEvent::Type::Shelved;
        e.timeMs = 3000;
        e.alarm.state = AlarmState::Shelved;
        e.alarm.shelvedUntilMs = 903000;
        e.operatorName = QStringLiteral("李工");
        events << e;
        AlarmEvent lost = raisedEvent(4000); // a sensor state: no value, no limit, no name
        lost.alarm.id = 8;
        lost.alarm.key = AlarmKey{ModuleId{0x7f000002, 250}, 10, 255, AlarmKind::SensorLost};
        lost.alarm.value = NAN;
        lost.alarm.limit = NAN;
        events << lost;
        AlarmEvent silent = raisedEvent(5000);
        silent.alarm.id = 9;
        silent.alarm.key = AlarmKey{ModuleId{0x7f000001, 1}, 0, 0, AlarmKind::CommLoss};
        silent.alarm.value = 12.25;
        silent.alarm.limit = 10;
        silent.alarm.moduleName = QStringLiteral("3号仓");
        events << silent;
        silent.type = AlarmEvent::Type::Cleared;
        silent.timeMs = 6000;
        silent.alarm.state = AlarmState::ClearedUnacknowledged;
        silent.alarm.conditionActive = false;
        silent.alarm.moduleName = QStringLiteral(""); // empty, not null
        events << silent;

        QTemporaryDir dir;
        AlarmJournal journal;
        QVERIFY2(journal.open(dir.filePath(QStringLiteral("history.sqlite"))), qPrintable(journal.error()));
        JournalQueue queue;
        queue.add(events.first(3));
        queue.add(events.mid(3));
        QCOMPARE(queue.size(), events.size());
        QVERIFY2(journal.append(queue), qPrintable(journal.error()));
        QList<JournalRow> rows;
        QVERIFY(journal.forEach(0, 10000, [&](const JournalRow &r) {
            rows << r;
            return true;
        }));
        QCOMPARE(rows.size(), events.size());
        auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
        for (qsizetype k = 0; k < rows.size(); ++k) {
            const JournalRow want = journalRowOf(events[k]);
            const JournalRow &got = rows[k];
            const QByteArray at = QByteArray::number(k);
            QVERIFY2(got.timeMs == want.timeMs && got.type == want.type && got.alarmId == want.alarmId, at);
            QVERIFY2(got.module == want.module && got.channel == want.channel && got.position == want.position, at);
            QVERIFY2(got.kind == want.kind && got.state == want.state && got.conditionActive == want.conditionActive,
                     at);
            QVERIFY2(same(got.value, want.value) && same(got.limit, want.limit), at);
            QVERIFY2(got.moduleName == want.moduleName && got.operatorName == want.operatorName, at);
            QVERIFY2(got.shelvedUntilMs == want.shelvedUntilMs, at);
            // What waited reads the same as what came.
            const JournalRow queued = queue.row(k);
            QVERIFY2(queued.moduleName.isNull() == want.moduleName.isNull() && queued.moduleName == want.moduleName &&
                         queued.operatorName.isNull() == want.operatorName.isNull() &&
                         same(queued.limit, want.limit) && queued.shelvedUntilMs == want.shelvedUntilMs,
                     at);
        }
        queue.clear();
        QVERIFY(queue.isEmpty());
        QVERIFY(journal.append(queue));
        QCOMPARE(journal.count(), events.size());
    }

    // A flood of raises is written as it grows, not all at the timer's turn, and off the window's
    // thread: thousands of rows never wait at once, and none is lost or written twice.
    void floodIsWrittenAsItGrows()
    {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        MainWindow w(MainWindowOptions{dir.path(), QStringList{QStringLiteral("127.0.0.2;255.255.255.255")},
                                       &dialogs, QStringLiteral("tester")});
        AlarmController &alarms = w.alarms();
        QVERIFY2(alarms.journal().isOpen(), qPrintable(alarms.stateText()));
        QSignalSpy transitions(&alarms, &AlarmController::transitions);
        // 10 cables of 255 sensors at 50 °C: High and HighHigh each, however many readings the
        // rules ask for before a raise.
        int raised = 0;
        for (int read = 0; read < 1000 && raised == 0; ++read) {
            for (int group = 1; group <= 10; ++group) {
                ReadingsEvent e;
                e.timeMs = 1767225600000 + read * 1000;
                e.ipv4 = 0x7f000001;
                e.address = 1;
                e.group = group;
                for (int p = 1; p <= AlarmEngine::kMaxPosition; ++p)
                    e.readings.append(Reading{p, Reading::State::Temperature, 5000});
                alarms.onReadings(e);
            }
            raised = alarms.engine().count();
        }
        QCOMPARE(raised, 10 * AlarmEngine::kMaxPosition * 2);
        // Every full batch was handed over as it filled; the journal's thread writes them while
        // this thread processes no event at all.
        QElapsedTimer waited;
        waited.start();
        while (alarms.journal().count() < AlarmController::kJournalFlushRows && waited.elapsed() < 20000)
            QTest::qSleep(20);
        QVERIFY2(alarms.journal().count() >= AlarmController::kJournalFlushRows,
                 qPrintable(QString::number(alarms.journal().count())));
        alarms.flushJournal();
        QCOMPARE(alarms.journal().count(), qint64(raised));
        qint64 events = 0;
        for (const QList<QVariant> &args : transitions)
            events += args[0].value<QList<AlarmEvent>>().size();
        QCOMPARE(events, qint64(raised));
        // The counter catches up once the flood's changes have shown together; the operator's
        // own acknowledgement shows at once.
        auto *counter = w.findChild<AlarmCounter *>(QStringLiteral("cmdAlarmCounter"));
        QVERIFY(counter);
        QTRY_COMPARE(counter->count(), raised);
        alarms.setOperatorName(QStringLiteral("tester"));
        QCOMPARE(alarms.acknowledge({AlarmKey{ModuleId{0x7f000001, 1}, 1, 1, AlarmKind::High}}), 1);
        QCOMPARE(counter->count(), raised - 1);
        QCOMPARE(counter->text(), AlarmCounter::textOf(raised - 1));
    }

    // A flood waits over many of the queue's pages: rows dropped a piece at a time (across a page's
    // end, a page whole) leave the rest as they were added, texts included; a queue moved on
    // leaves an empty one that takes rows again.
    void queueAcrossPages()
    {
        QList<AlarmEvent> events;
        for (int k = 0; k < 2500; ++k) {
            AlarmEvent e = raisedEvent(1000 + k);
            e.alarm.key.position = k % 160 + 1;
            e.alarm.moduleName = k % 3 ? QStringLiteral("3号仓") : QString();
            events.append(e);
        }
        JournalQueue queue;
        queue.add(events);
        QCOMPARE(queue.size(), events.size());
        auto holds = [&](const JournalQueue &q, qsizetype from) {
            if (q.size() != events.size() - from)
                return false;
            for (qsizetype k = 0; k < q.size(); ++k) {
                const JournalRow got = q.row(k);
                const JournalRow want = journalRowOf(events[from + k]);
                if (got.timeMs != want.timeMs || got.position != want.position ||
                    got.moduleName != want.moduleName || got.moduleName.isNull() != want.moduleName.isNull())
                    return false;
            }
            return true;
        };
        qsizetype dropped = 0;
        for (const qsizetype piece : {1, 908, 2, 910, 300}) {
            queue.dropFront(piece);
            dropped += piece;
            QVERIFY2(holds(queue, dropped), qPrintable(QString::number(dropped)));
        }
        JournalQueue moved = std::move(queue);
        QVERIFY(queue.isEmpty());
        QVERIFY(holds(moved, dropped));
        queue.add(events.first(2));
        QCOMPARE(queue.row(1).timeMs, events[1].timeMs);
        moved.dropFront(moved.size());
        QVERIFY(moved.isEmpty());
    }

    void journalTellsALockFromOtherFailures()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.sqlite"));
        AlarmJournal journal;
        QVERIFY2(journal.open(path), qPrintable(journal.error()));
        QVERIFY(journal.append({raisedEvent(1000)}));
        QVERIFY(!journal.busy());

        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(path);
            QVERIFY(other.open());
            QSqlQuery q(other);
            // Another writer holds the file past the journal's busy timeout.
            QVERIFY2(q.exec(QStringLiteral("BEGIN EXCLUSIVE")), qPrintable(q.lastError().text()));
            QVERIFY(!journal.append({raisedEvent(2000)}));
            QVERIFY(journal.busy());
            QVERIFY(!journal.error().isEmpty());
            QVERIFY(q.exec(QStringLiteral("COMMIT")));
            // Free again, the same rows go in.
            QVERIFY2(journal.append({raisedEvent(2000)}), qPrintable(journal.error()));
            QVERIFY(!journal.busy());
            QCOMPARE(journal.count(), 2);

            // A failure that no waiting mends is not taken for a lock.
            QVERIFY(q.exec(QStringLiteral("DROP TABLE alarm_journal")));
            QVERIFY(!journal.append({raisedEvent(3000)}));
            QVERIFY(!journal.busy());
            QVERIFY(!journal.error().isEmpty());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }
    // The journal's writer gives way to the history's while that has replies waiting, but not
    // while someone waits for the journal (an export, the end of the program): the rows go in
    // without giving way piece after piece.
    void journalWriterGivesWayToNobodyWhileDrained()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.sqlite"));
        AlarmJournal journal;
        QVERIFY2(journal.open(path), qPrintable(journal.error()));
        std::atomic<int> asked{0};
        JournalWriter writer(path, {}, [&] { return ++asked, true; });
        writer.start();
        JournalQueue rows;
        QList<AlarmEvent> events;
        for (int k = 0; k < 10 * JournalWriter::kPieceRows; ++k)
            events.append(raisedEvent(1000 + k));
        rows.add(events);
        writer.hand(std::move(rows));
        writer.drain();
        QCOMPARE(journal.count(), qint64(events.size()));
        // Giving way for every piece would have asked some 50 times a piece, 500 in all.
        const int giveWay = JournalWriter::kYieldAtMostMs / 2 + 1;
        QVERIFY2(asked.load() <= 2 * giveWay, qPrintable(QString::number(asked.load())));
    }

    // The journal's writer: a lock held by another connection is waited out and the same rows go
    // in once (none lost, none twice); a failure no waiting mends ends the writing, told once.
    void journalWriterWaitsOutALockAndReportsFailureOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.sqlite"));
        AlarmJournal journal;
        QVERIFY2(journal.open(path), qPrintable(journal.error()));
        QStringList failures;
        std::mutex failuresMutex;
        {
            JournalWriter writer(path, [&](const QString &why) {
                std::lock_guard lock(failuresMutex);
                failures.append(why);
            });
            writer.setRetryMs(20);
            writer.start();
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
            other.setDatabaseName(path);
            QVERIFY(other.open());
            {
                QSqlQuery q(other);
                QVERIFY2(q.exec(QStringLiteral("BEGIN EXCLUSIVE")), qPrintable(q.lastError().text()));
                JournalQueue rows;
                rows.add(QList<AlarmEvent>{raisedEvent(1000), raisedEvent(2000)});
                writer.hand(std::move(rows));
                QVERIFY(rows.isEmpty());
                // Past one busy timeout of the writer's connection: it tries again, not gives up.
                QTest::qSleep(3500);
                QCOMPARE(writer.waiting(), 2);
                QVERIFY(!writer.hasFailed());
                QVERIFY(q.exec(QStringLiteral("COMMIT")));
                writer.drain();
                QCOMPARE(writer.waiting(), 0);
                QCOMPARE(journal.count(), 2);

                QVERIFY(q.exec(QStringLiteral("DROP TABLE alarm_journal")));
                for (int k = 0; k < 2; ++k) {
                    JournalQueue more;
                    more.add(QList<AlarmEvent>{raisedEvent(3000 + k)});
                    writer.hand(std::move(more));
                    writer.drain();
                }
                QVERIFY(writer.hasFailed());
            }
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("locker"));
        }
        QCOMPARE(failures.size(), 1);
        QVERIFY(!failures[0].isEmpty());
    }

};

QTEST_MAIN(tst_AlarmWiring)
#include "tst_alarmwiring.moc"
