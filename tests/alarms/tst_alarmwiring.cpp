// Two pieces of the alarms that once went by the words on the screen: the counter finds page
// "报警" by the page, whatever its tab is captioned; the journal tells a lock held by another
// connection (worth another try) from other failures by SQLite's code, not by the message.

#include "alarms/alarmcontroller.h"
#include "alarms/alarmjournal.h"
#include "alarms/alarmpage.h"
#include "app/mainwindow.h"
#include "session/dialogs.h"

#include <QScrollArea>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QtWidgets>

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
};

QTEST_MAIN(tst_AlarmWiring)
#include "tst_alarmwiring.moc"
