// Alarms end to end in the window: the simulator program's --drift carries four sensors over
// "high"; the page, the counter, the journal, the value boxes' tooltips and a desktop
// notification (received by a test notification service on a private session bus) say so.
// The operator acknowledges; a second module run drifting down clears the alarms only below the
// deadband; the module lost while polled raises its one "通信中断".

#include "acquisition/valuegrid.h"
#include "alarms/alarmcontroller.h"
#include "alarms/alarmpage.h"
#include "app/mainwindow.h"
#include "session/dialogs.h"
#include "session/session.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtWidgets>

using namespace kx;

namespace {

// Opening with WriteOnly empties a file already there, and f closes as it goes out of scope, so
// the bytes are on disk before the caller goes on. A failed QVERIFY returns only from this helper;
// the test is marked failed but its caller continues.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Reads the whole log anew at each call, which is what lets the QTRY_ macros poll it while the
// service is still appending. A log not there yet gives an empty list, the same as no
// notifications.
QList<QJsonObject> notifications(const QString &path)
{
    QList<QJsonObject> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    // The piece after the last newline is empty and is skipped. A line that doesn't parse becomes
    // an empty object, whose fields read as "" or 0.
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (!line.isEmpty())
            out.append(QJsonDocument::fromJson(line).object());
    }
    return out;
}

} // namespace

// A single slot tells one story: each stage starts from the alarms, journal rows and log lines
// left by the stage before, so stages can't be reordered or run alone.
class tst_AlarmsE2E : public QObject {
    Q_OBJECT
private:
    // Returns without waiting; the caller watches List1 to learn that the module has connected.
    // The test object is the parent, so a run that an early failed check leaves behind is still
    // deleted with it.
    QProcess *startSim(quint16 port, double temperature, double drift)
    {
        auto *sim = new QProcess(this);
        sim->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sim->start(QStringLiteral(KX_SIM_PROGRAM),
                   {QStringLiteral("--port"), QString::number(port), QStringLiteral("--channels"),
                    QStringLiteral("1"), QStringLiteral("--sensors"), QStringLiteral("4"),
                    QStringLiteral("--temperature"), QString::number(temperature), QStringLiteral("--drift"),
                    QString::number(drift), QStringLiteral("--retry-interval"), QStringLiteral("100")});
        return sim;
    }
    // Waits for the process to end before deleting it, since a QProcess must not be destroyed
    // while its program runs.
    static void stopSim(QProcess *sim)
    {
        sim->kill();
        sim->waitForFinished();
        delete sim;
    }

private slots:
    void driftAcknowledgeClearAndLoss()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs a private session bus (dbus-run-session)");
        QTemporaryDir dir;
        // The settings must be in the directory before the window is built on it. With high=35 and
        // deadband=0.5 an alarm raised above 35 clears only below 34.5. highHigh=45 lies ten
        // degrees further, 20 seconds more at half a degree a second, so the four alarms expected
        // are all High.
        writeFile(dir.filePath(QStringLiteral("ModSet.set")), "1,1,4,1\r\n");
        writeFile(dir.filePath(QStringLiteral("alarms.ini")),
                  "[default]\nhigh=35\nhighHigh=45\nrise24h=off\ndeadband=0.5\ndelayReadings=2\n"
                  "commLossMinutes=1\n");
        writeFile(dir.filePath(QStringLiteral("names.ini")),
                  "[module 127.0.0.1-1]\nname=3号仓\nchannel 1=东1缆\n");
        const QString log = dir.filePath(QStringLiteral("notifications.jsonl"));
        QProcess service;
        service.start(QStringLiteral(KX_NOTIFY_SERVICE), {log});
        // The service has to be listening before the window can send anything, so its "ready" line
        // is awaited ahead of building the window.
        QVERIFY(service.waitForReadyRead(10000));
        QCOMPARE(service.readLine().trimmed(), QByteArray("ready"));

        ScriptedDialogs dialogs;
        MainWindow w(MainWindowOptions{dir.path(), QStringList{QStringLiteral("127.0.0.2;255.255.255.255")},
                                       &dialogs, QStringLiteral("tester")});
        w.show();
        AlarmController &alarms = w.alarms();
        QVERIFY2(alarms.stateText().isEmpty(), qPrintable(alarms.stateText()));
        // Adding to offset moves the alarms' clock ahead by minutes without waiting; a call to
        // tick() then has the rules judged at the new time.
        qint64 offset = 0;
        alarms.setClock([&offset] { return QDateTime::currentMSecsSinceEpoch() + offset; });
        QList<AlarmEvent> events;
        connect(&alarms, &AlarmController::transitions, this,
                [&events](const QList<AlarmEvent> &e) { events.append(e); });
        auto *counter = w.findChild<AlarmCounter *>(QStringLiteral("cmdAlarmCounter"));
        auto *page = &w.alarmPage();
        QVERIFY(counter && page);
        QCOMPARE(counter->text(), QStringLiteral("未确认报警 0"));
        QVERIFY(!counter->styleSheet().contains(QStringLiteral("255, 0, 0")));

        MainForm &f = w.form();
        // Port 0 lets the system pick a free port, which is known only after listen() and is then
        // handed to both simulator runs.
        QVERIFY(w.session().server().listen(QStringLiteral("127.0.0.1"), 0));
        const quint16 port = w.session().server().serverPort();
        const ModuleId module{0x7f000001, 1};
        // Position 0 stands for the module as a whole and goes with channel 0, so key(0,
        // AlarmKind::CommLoss) is {module, 0, 0, CommLoss}, while key(3) is sensor 3 of channel 1.
        auto key = [&](int position, AlarmKind kind = AlarmKind::High) {
            return AlarmKey{module, position == 0 ? 0 : 1, position, kind};
        };
        auto poll = [&] {
            f.txtTimerSet[1]->setText(QStringLiteral("300"));
            f.CmdReadDataCircle->click();
        };

        // Rising from 33.0x at half a degree a second: over 35 within seconds.
        QProcess *sim = startSim(port, 31, 0.5);
        QTRY_COMPARE(f.List1->count(), 1);
        poll();
        // From about 33 to 35 takes some 4 seconds at this drift, plus the readings that
        // delayReadings asks for; 20 seconds leaves room for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(alarms.engine().alarm(key(4)) && alarms.engine().alarm(key(1)), 20000);
        QCOMPARE(alarms.engine().alarm(key(1))->state, AlarmState::ActiveUnacknowledged);
        QVERIFY(alarms.engine().alarm(key(1))->value > 35);
        QCOMPARE(alarms.engine().alarm(key(1))->limit, 35.0);
        QCOMPARE(alarms.engine().alarm(key(1))->moduleName, QStringLiteral("3号仓"));
        // The box keeps its black text, and tells why in its tooltip.
        QVERIFY(f.grid->txtValue(1, 0).toolTip().contains(QStringLiteral("报警：高温")));

        // The counter outside the pages, red; a click brings up the page with the four rows.
        QTRY_COMPARE(counter->count(), 4);
        QCOMPARE(counter->text(), QStringLiteral("未确认报警 4"));
        QVERIFY(counter->styleSheet().contains(QStringLiteral("255, 0, 0")));
        // The alarm page is the last tab. Checking that it isn't current yet proves that the click
        // is what brings it up.
        QVERIFY(f.SSTab2->currentIndex() != f.SSTab2->count() - 1);
        counter->click();
        QCOMPARE(f.SSTab2->tabText(f.SSTab2->currentIndex()), QStringLiteral("报警"));
        QTRY_COMPARE(page->model().rowCount(), 4);
        const QModelIndex first = page->model().index(0, AlarmModel::Module);
        QCOMPARE(first.data().toString(), QStringLiteral("3号仓"));
        QCOMPARE(page->model().index(0, AlarmModel::Kind).data().toString(), QStringLiteral("高温"));
        QCOMPARE(page->model().index(0, AlarmModel::State).data().toString(), QStringLiteral("未确认"));
        QCOMPARE(page->model().index(0, AlarmModel::Channel).data().toString(), QStringLiteral("1 东1缆"));

        // One notification for the four raised together, brought up to date in place.
        QTRY_VERIFY(!notifications(log).isEmpty());
        const QJsonObject opened = notifications(log).first();
        // A replacesId of 0 marks a new notification. Every later one must carry the id of this
        // first one, or the desktop would pile up several.
        QCOMPARE(opened[QStringLiteral("replacesId")].toInt(), 0);
        QVERIFY(opened[QStringLiteral("body")].toString().contains(QStringLiteral("3号仓")));
        QTRY_VERIFY_WITH_TIMEOUT(notifications(log).last()[QStringLiteral("summary")].toString() ==
                                     QStringLiteral("4条新报警"),
                                 10000);
        for (const QJsonObject &n : notifications(log).mid(1))
            QCOMPARE(n[QStringLiteral("replacesId")].toInt(), opened[QStringLiteral("id")].toInt());

        // Ending the run here stops the drift, so the values stay above 35 and the alarms are
        // still active when they are acknowledged.
        stopSim(sim);
        QTRY_COMPARE(f.List1->count(), 0);

        // "确认" on the rows selected: all four, by the logged-in operator.
        page->table()->selectAll();
        page->acknowledgeButton()->click();
        for (int p = 1; p <= 4; ++p) {
            const Alarm *a = alarms.engine().alarm(key(p));
            QVERIFY(a);
            QCOMPARE(a->state, AlarmState::ActiveAcknowledged);
            QCOMPARE(a->acknowledgedBy, QStringLiteral("tester"));
        }
        QCOMPARE(counter->text(), QStringLiteral("未确认报警 0"));
        QVERIFY(!counter->styleSheet().contains(QStringLiteral("255, 0, 0")));

        // Falling from 34.9x at a tenth of a degree a second: under 35 at once, yet the alarms
        // stand until under 34.5.
        struct Seen {
            double value;
            bool standing;
        };
        QList<Seen> seen;
        // Notes for each reading shown whether sensor 1's alarm stood at that moment; the deadband
        // is judged from these pairs afterwards.
        connect(&w.session(), &Session::readingsShown, this, [&](const ReadingsEvent &e) {
            if (!e.readings.isEmpty())
                seen.append({e.readings[0].celsius(), alarms.engine().alarm(key(1)) != nullptr});
        });
        // The first sensor shows about two degrees more than the temperature given: 31 gave 33.0x,
        // 32.89 gives 34.9x. At a tenth of a degree a second it spends some 4 seconds between 35
        // and 34.5.
        sim = startSim(port, 32.89, -0.1);
        QTRY_COMPARE(f.List1->count(), 1);
        QTRY_VERIFY(f.CmdReadDataCircle->isEnabled());
        poll();
        // Acknowledged alarms leave the engine once they clear, so a null pointer is the sign of
        // clearing.
        QTRY_VERIFY_WITH_TIMEOUT(!alarms.engine().alarm(key(4)), 20000);
        QVERIFY(!seen.isEmpty());
        // Without a reading from 34.5 up to 35 the loop would prove nothing about the deadband:
        // 34.7 with the alarm standing counts, 35.2 doesn't.
        bool inBand = false;
        for (const Seen &s : std::as_const(seen)) {
            if (s.value >= 34.5) {
                QVERIFY2(s.standing, qPrintable(QString::number(s.value)));
                inBand = inBand || s.value < 35;
            }
        }
        QVERIFY(inBand);
        QVERIFY(!f.grid->txtValue(1, 0).toolTip().contains(QStringLiteral("报警")));
        QCOMPARE(alarms.engine().count(), 0);

        // Lost while polled: one alarm, however many sensors it has.
        stopSim(sim);
        QTRY_COMPARE(f.List1->count(), 0);
        // Drops the raises, acknowledgements and clears so far, so that the size checked below
        // counts the loss alone.
        events.clear();
        // Two minutes is past the commLossMinutes=1 set above.
        offset += 2 * 60000;
        alarms.tick();
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].type, AlarmEvent::Type::Raised);
        QCOMPARE(events[0].alarm.key, key(0, AlarmKind::CommLoss));
        QCOMPARE(counter->text(), QStringLiteral("未确认报警 1"));
        QTRY_VERIFY(notifications(log).last()[QStringLiteral("summary")].toString() ==
                    QStringLiteral("报警：通信中断"));
        // Urgency 2 is "critical" in the desktop notification specification.
        QCOMPARE(notifications(log).last()[QStringLiteral("urgency")].toInt(), 2);
        QTRY_COMPARE(page->model().rowCount(), 1);
        QCOMPARE(page->model().index(0, AlarmModel::Kind).data().toString(), QStringLiteral("通信中断"));

        // "搁置" for 15 minutes: out of the count while it lasts, back unacknowledged after it,
        // since the module is still silent.
        page->table()->selectRow(0);
        page->shelveFor()->setCurrentIndex(page->shelveFor()->findText(QStringLiteral("15分钟")));
        page->shelveButton()->click();
        const AlarmKey lost = key(0, AlarmKind::CommLoss);
        QCOMPARE(alarms.engine().alarm(lost)->state, AlarmState::Shelved);
        QCOMPARE(alarms.engine().alarm(lost)->shelvedUntilMs - alarms.engine().now(), 15 * 60000);
        QVERIFY(page->model().index(0, AlarmModel::State).data().toString().startsWith(QStringLiteral("已搁置至")));
        QCOMPARE(counter->text(), QStringLiteral("未确认报警 0"));
        // One minute past the end of the 15 minutes of shelving.
        offset += 16 * 60000;
        alarms.tick();
        QCOMPARE(alarms.engine().alarm(lost)->state, AlarmState::ActiveUnacknowledged);
        // A change close after another shows a moment later.
        QTRY_COMPARE(counter->text(), QStringLiteral("未确认报警 1"));

        // The journal has every transition; its export reads as a spreadsheet would take it.
        alarms.flushJournal();
        QVERIFY2(alarms.stateText().isEmpty(), qPrintable(alarms.stateText()));
        // 5 raised (four High and the loss), 4 acknowledged, 4 cleared, 1 shelved and 1 unshelved
        // make 15.
        QCOMPARE(alarms.journal().count(), qint64(15));
        QMap<QString, int> byType;
        bool clearedBelowDeadband = false;
        alarms.journal().forEach(0, std::numeric_limits<qint64>::max(), [&](const JournalRow &r) {
            ++byType[alarmEventTypeText(r.type)];
            if (r.type == AlarmEvent::Type::Cleared && r.position == 1)
                clearedBelowDeadband = r.value < 34.5;
            // QCOMPARE returns without a value when it fails, which a lambda returning bool can't
            // do, so it gets a void lambda of its own.
            if (r.type == AlarmEvent::Type::Acknowledged)
                [&] { QCOMPARE(r.operatorName, QStringLiteral("tester")); }();
            return true;
        });
        QCOMPARE(byType.value(QStringLiteral("报警")), 5);
        QCOMPARE(byType.value(QStringLiteral("确认")), 4);
        QCOMPARE(byType.value(QStringLiteral("恢复")), 4);
        QCOMPARE(byType.value(QStringLiteral("搁置")), 1);
        QCOMPARE(byType.value(QStringLiteral("取消搁置")), 1);
        QVERIFY(clearedBelowDeadband);
        const QString csv = dir.filePath(QStringLiteral("alarms.csv"));
        // The answer must be queued before the click, because the export asks for its file name
        // while the click is handled.
        dialogs.fileAnswers.enqueue(csv);
        page->exportButton()->click();
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The UTF-8 byte order mark lets a spreadsheet recognise the encoding; mid(3) skips its
        // three bytes before decoding.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // A header and the 15 journal rows; SkipEmptyParts drops the empty piece after the last
        // line end.
        QCOMPARE(lines.size(), 1 + 15);
        QVERIFY(lines[0].startsWith(QStringLiteral("时间(UTC")));
        QVERIFY(lines[1].contains(QStringLiteral(",报警,3号仓,1,127.0.0.1,1 东1缆,")));
        // The field after the cable's name is the sensor position, so this finds only the raise of
        // sensor 1.
        QCOMPARE(lines.filter(QStringLiteral(",报警,3号仓,1,127.0.0.1,1 东1缆,1,高温,")).size(), 1);
        QVERIFY(lines.filter(QStringLiteral(",确认,")).constFirst().contains(QStringLiteral("tester")));
        QVERIFY(lines.filter(QStringLiteral(",搁置,")).constFirst().contains(QStringLiteral("tester")));
        service.kill();
        service.waitForFinished();
    }
};

QTEST_MAIN(tst_AlarmsE2E)
#include "tst_alarms_e2e.moc"
