// The site overview against simulated modules, through the real server, session and commands:
// address learning beside the operator's commands, and the rows across a hang-up and a return.

#include "alarms/alarmcontroller.h"
#include "acquisition/valuegrid.h"
#include "app/mainwindow.h"
#include "protocol/addressframes.h"
#include "session/dialogs.h"
#include "session/session.h"
#include "sim/modulesimulator.h"
#include "site/addresslearner.h"
#include "site/namesdialog.h"
#include "site/patrol.h"
#include "site/sitecontroller.h"
#include "site/sitepage.h"
#include "traffic/trafficcontroller.h"
#include "traffic/trafficformat.h"
#include "traffic/trafficmodel.h"
#include "traffic/trafficpage.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHostAddress>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace kx;

namespace {

struct Rig {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> w;
    std::vector<std::unique_ptr<sim::ModuleSimulator>> modules;
    explicit Rig(int defaultAddress = 1, const QByteArray &names = {}, const QByteArray &alarms = {})
    {
        write(QStringLiteral("ModSet.set"), QStringLiteral("%1,2,40,1\r\n").arg(defaultAddress).toLatin1());
        if (!names.isEmpty())
            write(QStringLiteral("names.ini"), names);
        if (!alarms.isEmpty())
            write(QStringLiteral("alarms.ini"), alarms);
        MainWindowOptions o{dir.path(), QStringList{QStringLiteral("127.0.0.2;255.255.255.255")}, &dialogs};
        o.learnAddresses = true;
        w = std::make_unique<MainWindow>(o);
        [&] { QVERIFY(s().server().listen(QStringLiteral("127.0.0.1"), 0)); }();
    }
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        [&] { QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size()); }();
    }
    sim::ModuleSimulator &add(sim::SimConfig cfg)
    {
        cfg.channels = 2;
        cfg.sensorsPerChannel = 40;
        cfg.retryIntervalMs = 20;
        modules.push_back(std::make_unique<sim::ModuleSimulator>(cfg));
        return *modules.back();
    }
    void dial(sim::ModuleSimulator &m)
    {
        const int before = f().List1->count();
        m.connectTo(QStringLiteral("127.0.0.1"), s().server().serverPort());
        [&] { QTRY_COMPARE(f().List1->count(), before + 1); }();
    }
    MainForm &f() { return w->form(); }
    Session &s() { return w->session(); }
    SiteModel &model() { return w->site().model(); }
    QString cell(int row, SiteModel::Column c) { return model().cellText(row, c); }
};

// Text as an input method hands it to the focused box once the operator picks it.
void typeText(QWidget *box, const QString &text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(box, &commit);
}

QString endpointOf(const sim::ModuleSimulator &m)
{
    return QStringLiteral("127.0.0.1:%1").arg(m.localPort());
}

} // namespace

class tst_Site : public QObject {
    Q_OBJECT
private slots:
    // The learning frame goes out as the module dials in; an operator's read pressed while it
    // waits goes out after its reply, and neither the boxes nor any handler see the learning.
    void learningStaysOutOfTheOperatorsWay()
    {
        Rig r(7);
        sim::SimConfig cfg;
        cfg.address = 7;
        cfg.replyDelayMs = 200;
        sim::ModuleSimulator &m = r.add(cfg);
        QStringList order; // what the module saw, in order
        connect(&m, &sim::ModuleSimulator::frameReceived, &m,
                [&](const QByteArray &f) { order << QStringLiteral("frame ") + f.toHex(); });
        connect(&m, &sim::ModuleSimulator::replied, &m,
                [&](const QByteArray &f) { order << QStringLiteral("reply %1").arg(quint8(f[1])); });
        int handled = 0;
        r.s().registerHandler(99, [&](const QByteArray &) { return ++handled, true; });
        r.s().pendingCommand = 99;
        const QString currentAdd = r.f().txtCurrentAdd->text();
        r.dial(m);
        QTRY_COMPARE(order.size(), 1);
        QCOMPARE(order.first(), QStringLiteral("frame ") + readAddressFrame().toHex());
        r.f().cmdDoonce->click(); // in the learning's wait
        QTRY_COMPARE(order.size(), 4);
        QCOMPARE(order[1], QStringLiteral("reply 37")); // 0x25 answered before the read went out
        QVERIFY(order[2].startsWith(QStringLiteral("frame 0703")));
        QTRY_VERIFY(r.f().txtState->toPlainText().startsWith(QStringLiteral(" 07 03 ")));
        QCOMPARE(r.cell(0, SiteModel::Address), QStringLiteral("7"));
        QCOMPARE(handled, 0);
        QVERIFY(!r.f().txtCommand->text().contains(QStringLiteral("FA")));
        QCOMPARE(r.f().txtCurrentAdd->text(), currentAdd); // the read-address handler never ran
        QCOMPARE(r.dialogs.messages.size(), 0);
    }

    // A module that never answers is "无应答" without an address after its tries; the others
    // are learnt meanwhile.
    void silentModuleIsNoAnswer()
    {
        Rig r;
        sim::SimConfig silent;
        silent.address = 4;
        silent.dropEvery = 1;
        sim::SimConfig fine;
        fine.address = 5;
        r.dial(r.add(silent));
        r.dial(r.add(fine));
        QSignalSpy gaveUp(&r.w->site().learner(), &AddressLearner::notLearned);
        QTRY_COMPARE(r.cell(1, SiteModel::Address), QStringLiteral("5"));
        QCOMPARE(r.cell(1, SiteModel::State), QStringLiteral("在线"));
        QTRY_COMPARE_WITH_TIMEOUT(gaveUp.size(), 1, AddressLearner::kTries * AddressLearner::kWaitMs + 2000);
        QCOMPARE(r.modules[0]->config().dropEvery, 1);
        QCOMPARE(r.cell(0, SiteModel::State), QStringLiteral("无应答"));
        QCOMPARE(r.cell(0, SiteModel::Address), QString());
        QCOMPARE(r.cell(0, SiteModel::Timeouts), QString::number(AddressLearner::kTries));
        QCOMPARE(r.dialogs.messages.size(), 0);
    }

    // A module that hangs up keeps its row; when it dials back in from the same IP with the same
    // address the row goes on, with its readings, and a double click selects its new entry.
    void rowAcrossHangUpAndReturn()
    {
        Rig r(3, "[module 127.0.0.1-3]\nname=3号仓\nchannel 1=东1缆\nposition 40=第5层\n");
        QCOMPARE(r.w->startupProblems(), QStringList());
        sim::SimConfig cfg;
        cfg.address = 3;
        sim::ModuleSimulator &m = r.add(cfg);
        r.dial(m);
        QTRY_COMPARE(r.cell(0, SiteModel::Address), QStringLiteral("3"));
        QCOMPARE(r.cell(0, SiteModel::Name), QStringLiteral("3号仓"));
        QCOMPARE(r.cell(0, SiteModel::Ip), QStringLiteral("127.0.0.1"));
        QCOMPARE(r.cell(0, SiteModel::State), QStringLiteral("在线"));
        r.f().txtChannel->setText(QStringLiteral("1"));
        r.f().cmdDoonce->click();
        QTRY_COMPARE(r.cell(0, SiteModel::ChannelsRead), QStringLiteral("1"));
        // channel 1 reads 25 + 2 + p/100 at position p
        QCOMPARE(r.cell(0, SiteModel::Lowest), QStringLiteral("27.01"));
        QCOMPARE(r.cell(0, SiteModel::Highest), QStringLiteral("27.40"));
        QVERIFY(qAbs(r.cell(0, SiteModel::Mean).toDouble() - 27.205) < 0.006);
        QCOMPARE(r.cell(0, SiteModel::Hottest), QStringLiteral("通道1 东1缆 位置40 第5层"));
        const QString lastRead = r.cell(0, SiteModel::LastRead);
        QVERIFY(!lastRead.isEmpty());

        m.stop();
        QTRY_COMPARE(r.cell(0, SiteModel::State), QStringLiteral("已断开"));
        QVERIFY(!r.cell(0, SiteModel::Since).isEmpty());
        QCOMPARE(r.model().rowCount(), 1);
        QVERIFY(!r.w->site().selectInClientList(0)); // nothing to select while it is away

        r.dial(m);
        QTRY_COMPARE(r.model().rowCount(), 1); // the new connection's row merged into the old
        QTRY_COMPARE(r.cell(0, SiteModel::State), QStringLiteral("在线"));
        QCOMPARE(r.cell(0, SiteModel::Address), QStringLiteral("3"));
        QCOMPARE(r.cell(0, SiteModel::ChannelsRead), QStringLiteral("1"));
        QCOMPARE(r.cell(0, SiteModel::LastRead), lastRead);
        QCOMPARE(r.model().rows()[0].endpoint, endpointOf(m));

        r.f().List1->clearSelection();
        r.w->show();
        r.f().SSTab2->setCurrentWidget(&r.w->sitePage());
        QTableView *view = r.w->sitePage().tblSite;
        QTRY_VERIFY(view->isVisible());
        const QRect cell = view->visualRect(r.model().index(0, SiteModel::Name));
        // As a mouse does it: a press and release, then the second press as a double click.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(!r.f().List1->currentItem() || !r.f().List1->currentItem()->isSelected());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(r.f().List1->currentItem());
        QVERIFY(r.f().List1->currentItem()->isSelected());
        QCOMPARE(r.f().List1->currentItem()->text(), endpointOf(m));
        QCOMPARE(r.dialogs.messages.size(), 0);
    }

    // A module that hangs up on the learning frame, and does so at every redial, is 已断开 without
    // a message box and keeps one row, not one per connection.
    void hangUpWhileLearning()
    {
        Rig r;
        sim::SimConfig cfg;
        cfg.address = 9;
        cfg.dropEvery = 1;        // the learning frame gets no reply:
        cfg.closeAfterFrames = 1; // the module hangs up on it, then dials again
        sim::ModuleSimulator &m = r.add(cfg);
        int connections = 0;
        connect(&m, &sim::ModuleSimulator::connected, &m, [&] { ++connections; });
        m.connectTo(QStringLiteral("127.0.0.1"), r.s().server().serverPort());
        QTRY_VERIFY(connections >= 4);
        m.stop();
        QTRY_COMPARE(r.cell(r.model().rowCount() - 1, SiteModel::State), QStringLiteral("已断开"));
        QCOMPARE(r.model().rowCount(), 1);
        QCOMPARE(r.cell(0, SiteModel::Address), QString());
        QCOMPARE(r.dialogs.messages.size(), 0);
        QCOMPARE(r.s().pressesQueued(), 0);
    }

    // A patrol over three modules, one silent and one that hangs up in the round: the others
    // are read on, nothing asks the operator, and a read pressed meanwhile goes out in a gap of
    // its module's line. The patrol runs again after a restart.
    void patrolReadsOnPastFailures()
    {
        Rig r;
        sim::SimConfig cfg;
        cfg.replyDelayMs = 60;
        std::vector<sim::ModuleSimulator *> m;
        for (int a = 1; a <= 3; ++a) {
            cfg.address = uint8_t(a);
            m.push_back(&r.add(cfg));
            r.dial(*m.back());
        }
        for (int row = 0; row < 3; ++row)
            QTRY_COMPARE(r.cell(row, SiteModel::Address), QString::number(row + 1));
        QStringList line; // what module 1 saw: never two frames without a reply between
        connect(m[0], &sim::ModuleSimulator::frameReceived, m[0], [&](const QByteArray &) { line << "f"; });
        connect(m[0], &sim::ModuleSimulator::replied, m[0], [&](const QByteArray &) { line << "r"; });
        m[1]->config().dropEvery = 1;       // silent from now on
        m[2]->config().closeAfterFrames = 2; // hangs up after its first read of the round
        QList<ReadingsEvent> shown;
        connect(&r.s(), &Session::readingsShown, &r.s(), [&](const ReadingsEvent &e) { shown << e; });
        Patrol &patrol = r.w->site().patrol();
        QSignalSpy rounds(&patrol, &Patrol::roundDone);
        r.w->sitePage().cmdStartPatrol->click();
        QVERIFY(patrol.isRunning());
        QVERIFY(!r.w->sitePage().cmdStartPatrol->isEnabled());
        r.f().List1->setCurrentRow(0);
        r.f().txtChannel->setText(QStringLiteral("2"));
        r.f().cmdDoonce->click(); // the operator's read of module 1, during the round
        QTRY_COMPARE_WITH_TIMEOUT(rounds.size(), 1, 5000);
        QMap<QString, QList<int>> channels; // by endpoint
        for (const ReadingsEvent &e : shown) {
            channels[e.endpoint] << e.group;
            QCOMPARE(e.readings.size(), 40);
        }
        // module 1: the patrol's two channels and the operator's read of channel 2
        QList<int> first = channels.value(endpointOf(*m[0]));
        std::sort(first.begin(), first.end());
        QCOMPARE(first, (QList<int>{1, 2, 2}));
        QCOMPARE(channels.value(endpointOf(*m[1])), QList<int>());
        QCOMPARE(r.cell(0, SiteModel::ChannelsRead), QStringLiteral("2"));
        QCOMPARE(r.cell(0, SiteModel::State), QStringLiteral("在线"));
        QCOMPARE(r.cell(1, SiteModel::State), QStringLiteral("无应答"));
        QTRY_COMPARE(line.size() % 2, 0);
        for (int i = 0; i < line.size(); ++i)
            QCOMPARE(line[i], QString::fromLatin1(i % 2 ? "r" : "f"));
        QTRY_VERIFY(r.f().txtState->toPlainText().startsWith(QStringLiteral(" 01 03 50")));
        // the module that hung up dials back in and goes on in its row
        m[2]->config().closeAfterFrames = -1;
        QTRY_COMPARE(r.cell(2, SiteModel::State), QStringLiteral("在线"));
        QTRY_COMPARE(r.model().rowCount(), 3);
        QCOMPARE(r.dialogs.messages.size(), 0);
        QVERIFY(patrol.isRunning());

        // kept across a restart, both ways
        r.w.reset();
        MainWindowOptions o{r.dir.path(), QStringList{QStringLiteral("127.0.0.2;255.255.255.255")}, &r.dialogs};
        r.w = std::make_unique<MainWindow>(o);
        QVERIFY(r.w->site().patrol().isRunning());
        QCOMPARE(r.w->site().patrol().intervalSeconds(), kDefaultPatrolSeconds);
        r.w->sitePage().cmdStopPatrol->click();
        r.w.reset();
        r.w = std::make_unique<MainWindow>(o);
        QVERIFY(!r.w->site().patrol().isRunning());
    }

    // The patrol's replies go into the alarms as the command pages' reads do: a hot module's sensors
    // raise 高温 and its row counts them; a patrolled module that stays silent raises 通信中断
    // though the command pages' polling never ran. An operator's read of the same module counts nothing
    // twice.
    void patrolRaisesAlarms()
    {
        Rig r(1, {}, "[default]\nhigh=30\nhighHigh=90\ndelayReadings=1\ncommLossMinutes=1\n");
        QCOMPARE(r.w->startupProblems(), QStringList());
        AlarmController &alarms = r.w->alarms();
        qint64 offset = 0;
        alarms.setClock([&offset] { return QDateTime::currentMSecsSinceEpoch() + offset; });
        sim::SimConfig cfg;
        std::vector<sim::ModuleSimulator *> m;
        for (int a = 1; a <= 3; ++a) {
            cfg.address = uint8_t(a);
            cfg.baseTemperature = a == 1 ? 30 : 20; // module 1 reads 32.01 .. 34.40
            m.push_back(&r.add(cfg));
            r.dial(*m.back());
        }
        for (int row = 0; row < 3; ++row)
            QTRY_COMPARE(r.cell(row, SiteModel::Address), QString::number(row + 1));
        QCOMPARE(r.cell(0, SiteModel::Alarms), QStringLiteral("0"));
        m[2]->config().dropEvery = 1;
        Patrol &patrol = r.w->site().patrol();
        QSignalSpy rounds(&patrol, &Patrol::roundDone);
        r.w->sitePage().cmdStartPatrol->click();
        QTRY_COMPARE_WITH_TIMEOUT(rounds.size(), 1, 5000);
        const ModuleId hot{QHostAddress(QStringLiteral("127.0.0.1")).toIPv4Address(), 1};
        QCOMPARE(alarms.engine().countOf(hot), 80);
        const Alarm *a = alarms.engine().alarm(AlarmKey{hot, 2, 40, AlarmKind::High});
        QVERIFY(a);
        QCOMPARE(a->value, 34.40);
        QTRY_COMPARE(r.cell(0, SiteModel::Alarms), QStringLiteral("80"));
        QCOMPARE(r.cell(1, SiteModel::Alarms), QStringLiteral("0"));

        r.f().List1->setCurrentRow(0);
        r.f().txtChannel->setText(QStringLiteral("1"));
        QSignalSpy changed(&alarms, &AlarmController::transitions);
        r.f().cmdDoonce->click();
        QTRY_VERIFY(r.f().txtState->toPlainText().startsWith(QStringLiteral(" 01 03 50")));
        QCOMPARE(changed.size(), 0);
        QTRY_COMPARE(r.cell(0, SiteModel::Alarms), QStringLiteral("80"));
        QCOMPARE(alarms.engine().unacknowledgedCount(), 80);

        // A minute on, the next round: the two that answer are heard, the silent one is lost.
        offset = 61 * 1000;
        patrol.stop();
        patrol.start();
        QTRY_COMPARE_WITH_TIMEOUT(rounds.size(), 2, 5000);
        alarms.tick();
        const ModuleId silent{hot.ipv4, 3};
        QVERIFY(alarms.engine().alarm(AlarmKey{silent, 0, 0, AlarmKind::CommLoss}));
        QCOMPARE(alarms.engine().countOf(silent), 1);
        QCOMPARE(alarms.engine().countOf(ModuleId{hot.ipv4, 2}), 0);
        QCOMPARE(alarms.engine().alarm(AlarmKey{hot, 0, 0, AlarmKind::CommLoss}), nullptr);
        QTRY_COMPARE(r.cell(2, SiteModel::Alarms), QStringLiteral("1"));
        QTRY_COMPARE(r.cell(0, SiteModel::Alarms), QStringLiteral("80"));
        QCOMPARE(r.dialogs.messages.size(), 0);
        QVERIFY(!r.f().Timer7->isActive() && !r.f().Timer2->isActive());
    }

    // While the history has more replies waiting than it should, the patrol's frames wait: a
    // round goes on once the recorder has caught up, and no reply is read only to be dropped.
    void patrolWaitsForTheRecorder()
    {
        Rig r(1);
        sim::SimConfig cfg;
        cfg.address = 1;
        sim::ModuleSimulator &m = r.add(cfg);
        r.dial(m);
        QTRY_COMPARE(r.cell(0, SiteModel::Address), QStringLiteral("1"));
        Patrol &patrol = r.w->site().patrol();
        bool busy = true;
        int asked = 0;
        patrol.setRecorderBusy([&] { return ++asked, busy; });
        QSignalSpy rounds(&patrol, &Patrol::roundDone);
        const QString before = r.cell(0, SiteModel::LastRead);
        patrol.start();
        QTest::qWait(200);
        QCOMPARE(rounds.size(), 0);
        QVERIFY2(asked >= 5, qPrintable(QString::number(asked)));
        QCOMPARE(r.cell(0, SiteModel::LastRead), before);
        busy = false;
        QTRY_COMPARE_WITH_TIMEOUT(rounds.size(), 1, 5000);
        QVERIFY(r.cell(0, SiteModel::LastRead) != before);
        patrol.stop();
        QCOMPARE(r.dialogs.messages.size(), 0);
    }

    // The value boxes show the command pages' reads, not the patrol's: a patrolled module in
    // alarm writes nothing into the boxes' tooltips until the operator reads it.
    void patrolLeavesTheBoxesAlone()
    {
        Rig r(1, {}, "[default]\nhigh=30\nhighHigh=90\ndelayReadings=1\n");
        sim::SimConfig cfg;
        cfg.address = 1;
        cfg.baseTemperature = 30; // 32.01 .. 34.40: every sensor in alarm
        sim::ModuleSimulator &m = r.add(cfg);
        r.dial(m);
        QTRY_COMPARE(r.cell(0, SiteModel::Address), QStringLiteral("1"));
        Patrol &patrol = r.w->site().patrol();
        QSignalSpy rounds(&patrol, &Patrol::roundDone);
        r.w->sitePage().cmdStartPatrol->click();
        QTRY_COMPARE_WITH_TIMEOUT(rounds.size(), 1, 5000);
        patrol.stop();
        QCOMPARE(r.w->alarms().engine().countOf(ModuleId{QHostAddress(QStringLiteral("127.0.0.1")).toIPv4Address(), 1}),
                 80);
        ValueGrid *grid = r.f().grid;
        QVERIFY(grid->positions() >= 40);
        for (int group = 1; group <= 2; ++group) {
            for (int k = 0; k < 40; ++k)
                QVERIFY2(grid->txtValue(group, k).toolTip().isEmpty(), qPrintable(grid->txtValue(group, k).toolTip()));
        }
        r.f().List1->setCurrentRow(0);
        r.f().txtChannel->setText(QStringLiteral("1"));
        r.f().cmdDoonce->click();
        QTRY_VERIFY(!grid->txtValue(1, 39).toolTip().isEmpty());
        QVERIFY(grid->txtValue(2, 39).toolTip().isEmpty());
    }

    // The traffic page shows a module's name beside its endpoint once the module has told its
    // address: in the log, the counters and the module filter. One without a name keeps the
    // endpoint alone.
    void trafficNamesModules()
    {
        Rig r(3, "[module 127.0.0.1-3]\nname=3号仓\n");
        sim::SimConfig cfg;
        cfg.address = 3;
        sim::ModuleSimulator &named = r.add(cfg);
        cfg.address = 4;
        sim::ModuleSimulator &plain = r.add(cfg);
        r.dial(named);
        r.dial(plain);
        QTRY_COMPARE(r.cell(0, SiteModel::Address), QStringLiteral("3"));
        QTRY_COMPARE(r.cell(1, SiteModel::Address), QStringLiteral("4"));
        TrafficController &traffic = r.w->traffic();
        traffic.refresh();
        const QString label = endpointOf(named) + QStringLiteral(" 3号仓");
        QComboBox *box = traffic.page().cboTrafficModule;
        QVERIFY(box->findText(label) >= 0);
        QVERIFY(box->findText(endpointOf(plain)) >= 0);
        box->setCurrentIndex(box->findText(label));
        TrafficModel &log = traffic.model();
        QVERIFY(log.rowCount() > 0);
        for (int row = 0; row < log.rowCount(); ++row)
            QCOMPARE(log.index(row, int(TrafficColumn::Module)).data().toString(), label);
        QStringList counted;
        for (int row = 0; row < traffic.countersModel().rowCount(); ++row)
            counted << traffic.countersModel().index(row, TrafficCountersModel::Module).data().toString();
        QVERIFY2(counted.contains(label) && counted.contains(endpointOf(plain)), qPrintable(counted.join(u'|')));
    }

    // "编辑名称" names the chosen module and its cables in names.ini as the file is on disk:
    // comments, other sections and lines typed meanwhile stay, a cable emptied goes, and the
    // overview and the alarms take the names at once. Cancel writes nothing.
    void editNamesFromTheOverview()
    {
        const QByteArray before = "# 城南粮库\n[default]\nposition 5=第5层\n\n[module 127.0.0.1-3]\n"
                                  "# 东边\nchannel 2=旧缆\n";
        Rig r(3, before);
        sim::SimConfig cfg;
        cfg.address = 3;
        r.dial(r.add(cfg));
        QTRY_COMPARE(r.cell(0, SiteModel::Address), QStringLiteral("3"));
        SitePage &page = r.w->sitePage();
        r.write(QStringLiteral("names.ini"), before + "[module address 9]\nname=九号仓\n"); // by hand, since

        auto openDialog = [&] {
            page.tblSite->setCurrentIndex(r.model().index(0, SiteModel::Name));
            page.cmdEditNames->click();
            NamesDialog *d = page.findChild<NamesDialog *>();
            [&] { QTRY_VERIFY(d && d->isVisible()); }();
            return d;
        };
        NamesDialog *d = openDialog();
        QCOMPARE(d->txtChannelNames.size(), 2);
        QCOMPARE(d->txtChannelNames[1]->text(), QStringLiteral("旧缆"));
        d->txtModuleName->setText(QStringLiteral("3号仓"));
        d->txtChannelNames[0]->setText(QStringLiteral(" 东1缆\n"));
        d->txtChannelNames[1]->clear();
        QTest::mouseClick(d->buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(!page.findChild<NamesDialog *>());

        QFile f(r.dir.filePath(QStringLiteral("names.ini")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        f.close();
        for (const char *kept : {"# 城南粮库\n[default]\nposition 5=第5层\n", "[module 127.0.0.1-3]\n# 东边\n",
                                 "[module address 9]\nname=九号仓\n", "name=3号仓\n", "channel 1=东1缆\n"})
            QVERIFY2(text.contains(QString::fromUtf8(kept)), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("旧缆")), qPrintable(text));
        const SiteNames reread = SiteNames::parse(text);
        const ModuleId id{QHostAddress(QStringLiteral("127.0.0.1")).toIPv4Address(), 3};
        QCOMPARE(reread.moduleName(id), QStringLiteral("3号仓"));
        QCOMPARE(reread.moduleName(ModuleId{id.ipv4, 9}), QStringLiteral("九号仓"));
        QCOMPARE(r.cell(0, SiteModel::Name), QStringLiteral("3号仓"));
        QCOMPARE(r.w->alarms().names().channelName(id, 1), QStringLiteral("东1缆"));

        d = openDialog();
        QCOMPARE(d->txtModuleName->text(), QStringLiteral("3号仓"));
        d->txtModuleName->setText(QStringLiteral("别的"));
        QTest::mouseClick(d->buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        QTRY_VERIFY(!page.findChild<NamesDialog *>());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), text);
        QCOMPARE(r.dialogs.messages.size(), 0);
    }

    // The dialog's position labels: a row per position, the label every channel shares and each
    // channel's own; a label from a shared section is grey until changed. What the operator
    // types goes into the module's own section, a label emptied leaves it, and every other line
    // of the file stays as it was.
    void editPositionLabels()
    {
        const QByteArray before = "# 城南粮库\n[default]\nposition 1=顶层\nposition 2=第2层\n\n"
                                  "[module 127.0.0.1-3]\n# 东边\nchannel 2 position 2=2.5m\nposition 3=第3层\n\n"
                                  "[module address 9]\nname=九号仓\n";
        Rig r(3, before);
        sim::SimConfig cfg;
        cfg.address = 3;
        r.dial(r.add(cfg));
        QTRY_COMPARE(r.cell(0, SiteModel::Address), QStringLiteral("3"));
        SitePage &page = r.w->sitePage();
        page.tblSite->setCurrentIndex(r.model().index(0, SiteModel::Name));
        page.cmdEditNames->click();
        NamesDialog *d = page.findChild<NamesDialog *>();
        QTRY_VERIFY(d && d->isVisible());
        QTableWidget *t = d->tblPositionNames;
        QCOMPARE(t->rowCount(), 40);
        QCOMPARE(t->columnCount(), 3); // every channel, channel 1, channel 2
        auto text = [&](int position, int column) { return t->item(position - 1, column)->text(); };
        auto grey = [&](int position, int column) { return !t->item(position - 1, column)->toolTip().isEmpty(); };
        const QStringList shown{text(1, 0), text(1, 1), text(2, 0), text(2, 1), text(2, 2), text(3, 0), text(3, 2)};
        QCOMPARE(shown, (QStringList{"顶层", "", "第2层", "", "2.5m", "第3层", ""}));
        QVERIFY(grey(1, 0) && grey(2, 0));
        QVERIFY(t->item(0, 0)->toolTip().contains(QStringLiteral("[default]")));
        QVERIFY(!grey(2, 2) && !grey(3, 0));

        // Typed as the operator types: into the cell's editor (Chinese comes from the input
        // method), ended with Return.
        auto type = [&](int position, int column, const QString &value) {
            t->setCurrentCell(position - 1, column);
            t->editItem(t->item(position - 1, column));
            auto *editor = qobject_cast<QLineEdit *>(t->indexWidget(t->model()->index(position - 1, column)));
            QVERIFY(editor);
            editor->selectAll();
            if (value.isEmpty())
                QTest::keyClick(editor, Qt::Key_Delete);
            else
                typeText(editor, value);
            QTest::keyClick(editor, Qt::Key_Return);
            QTRY_COMPARE(text(position, column), value); // the view takes the text once back in its loop
        };
        type(2, 0, QStringLiteral("二层"));  // over a shared section's label
        type(3, 0, QString());               // the module's own label emptied
        type(2, 1, QStringLiteral("1.5m"));  // a channel's own beside the shared one
        type(40, 2, QStringLiteral(" 底层 ")); // blanks around are dropped
        QVERIFY(!grey(2, 0));
        QTest::mouseClick(d->buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(!page.findChild<NamesDialog *>());

        QFile f(r.dir.filePath(QStringLiteral("names.ini")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString after = QString::fromUtf8(f.readAll());
        f.close();
        QCOMPARE(after, QStringLiteral("# 城南粮库\n[default]\nposition 1=顶层\nposition 2=第2层\n\n"
                                       "[module 127.0.0.1-3]\n# 东边\nchannel 2 position 2=2.5m\n"
                                       "position 2=二层\nchannel 1 position 2=1.5m\nchannel 2 position 40=底层\n\n"
                                       "[module address 9]\nname=九号仓\n"));
        const ModuleId id{QHostAddress(QStringLiteral("127.0.0.1")).toIPv4Address(), 3};
        const SiteNames &alarmsNames = r.w->alarms().names();
        QCOMPARE(alarmsNames.positionName(id, 1, 2), QStringLiteral("1.5m"));
        QCOMPARE(alarmsNames.positionName(id, 2, 2), QStringLiteral("2.5m"));
        QCOMPARE(alarmsNames.positionName(id, 2, 40), QStringLiteral("底层"));
        QCOMPARE(alarmsNames.positionName(id, 1, 3), QString());
        QCOMPARE(r.model().names().positionName(id, 1, 1), QStringLiteral("顶层"));

        // Opened again (the row stays chosen), nothing changed: OK writes nothing.
        page.cmdEditNames->click();
        d = page.findChild<NamesDialog *>();
        QTRY_VERIFY(d && d->isVisible());
        QCOMPARE(d->tblPositionNames->item(1, 0)->text(), QStringLiteral("二层"));
        QVERIFY(d->tblPositionNames->item(1, 0)->toolTip().isEmpty());
        QCOMPARE(d->tblPositionNames->item(1, 1)->text(), QStringLiteral("1.5m"));
        r.write(QStringLiteral("names.ini"), after.toUtf8() + "# by hand\n");
        QTest::mouseClick(d->buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(!page.findChild<NamesDialog *>());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), after + QStringLiteral("# by hand\n"));
        QCOMPARE(r.dialogs.messages.size(), 0);
    }

    void patrolInterval_data()
    {
        QTest::addColumn<QByteArray>("setup");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("problem");
        QTest::newRow("absent") << QByteArray() << kDefaultPatrolSeconds << false;
        QTest::newRow("given") << QByteArray("\"patrolSeconds\",30\r\n") << 30 << false;
        QTest::newRow("the shortest") << QByteArray("\"patrolSeconds\",10\r\n") << 10 << false;
        QTest::newRow("too short") << QByteArray("\"patrolSeconds\",9\r\n") << kDefaultPatrolSeconds << true;
        QTest::newRow("not a number") << QByteArray("\"patrolSeconds\",abc\r\n") << kDefaultPatrolSeconds << true;
    }
    void patrolInterval()
    {
        QFETCH(QByteArray, setup);
        QFETCH(int, seconds);
        QFETCH(bool, problem);
        QTemporaryDir dir;
        if (!setup.isEmpty()) {
            QFile f(dir.filePath(QStringLiteral("setup.set")));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(setup) == setup.size());
        }
        ScriptedDialogs dialogs;
        MainWindow w({dir.path(), QStringList{QStringLiteral("127.0.0.2;255.255.255.255")}, &dialogs});
        QCOMPARE(w.site().patrol().intervalSeconds(), seconds);
        QCOMPARE(w.startupProblems().join(u'\n').contains(QStringLiteral("patrolSeconds")), problem);
    }

    // Which row a learnt address continues.
    void returnMatching_data()
    {
        QTest::addColumn<QString>("goneIp");
        QTest::addColumn<int>("goneAddress");
        QTest::addColumn<QString>("newIp");
        QTest::addColumn<int>("newAddress");
        QTest::addColumn<int>("rows");
        QTest::newRow("same IP and address: continues") << "10.0.0.1" << 3 << "10.0.0.1" << 3 << 1;
        QTest::newRow("other address: a row of its own") << "10.0.0.1" << 3 << "10.0.0.1" << 4 << 2;
        QTest::newRow("other IP: a row of its own") << "10.0.0.1" << 3 << "10.0.0.2" << 3 << 2;
    }
    void returnMatching()
    {
        QFETCH(QString, goneIp);
        QFETCH(int, goneAddress);
        QFETCH(QString, newIp);
        QFETCH(int, newAddress);
        QFETCH(int, rows);
        SiteModel m;
        m.addConnection(1, goneIp + QStringLiteral(":5000"), QHostAddress(goneIp).toIPv4Address(), 1000);
        m.setAddress(1, goneAddress);
        m.readings(1, 2, {Reading{1, Reading::State::Temperature, 2500}}, 1500);
        m.countTimeout(1);
        m.closed(1, 2000);
        m.addConnection(2, newIp + QStringLiteral(":5001"), QHostAddress(newIp).toIPv4Address(), 3000);
        QCOMPARE(m.rowCount(), 2);
        m.setAddress(2, newAddress);
        QCOMPARE(m.rowCount(), rows);
        QCOMPARE(m.rows()[0].state, rows == 1 ? SiteRow::State::Online : SiteRow::State::Gone);
        QCOMPARE(m.rows()[0].timeouts, quint64(1));
        QCOMPARE(m.rows()[0].channels.size(), 1);
        QCOMPARE(m.rowOfConnection(2), rows - 1);
        // a connection that is gone is asked nothing more
        m.closed(2, 4000);
        QCOMPARE(m.rowOfConnection(2), -1);
    }
    // The figures over every channel's latest reply: the hottest place is the first to read the
    // highest (channel by channel, then by position), states count for nothing, and a channel
    // read again counts with its new reply only.
    void figuresOverChannels()
    {
        using S = Reading::State;
        auto t = [](int p, int h) { return Reading{p, S::Temperature, h}; };
        const struct {
            const char *name;
            std::vector<std::pair<int, QList<Reading>>> replies; // channel, readings, in order
            QStringList cells; // lowest, highest, mean, hottest, channels read
        } cases[] = {
            {"hottest in a later channel",
             {{1, {t(1, 2000), t(2, 2100)}}, {3, {t(1, -550), t(2, 3001)}}},
             {"-5.50", "30.01", "16.38", "通道3 位置2", "2"}},
            {"a tie goes to the first channel",
             {{4, {t(1, 2500), t(2, 3000)}}, {2, {t(5, 3000), t(6, 3000)}}},
             {"25.00", "30.00", "28.75", "通道2 位置5", "2"}},
            {"states are left out",
             {{1, {Reading{1, S::NotConnected, 0}, t(2, 1234), Reading{3, S::NotRecognised, 0}}}},
             {"12.34", "12.34", "12.34", "通道1 位置2", "1"}},
            {"a channel read again",
             {{1, {t(1, 9000)}}, {2, {t(1, 1000)}}, {1, {t(1, 500), t(2, 700)}}},
             {"5.00", "10.00", "7.33", "通道2 位置1", "2"}},
            {"no temperature at all", {{1, {Reading{1, S::NotConnected, 0}}}}, {"", "", "", "", "1"}},
        };
        for (const auto &c : cases) {
            SiteModel m;
            m.addConnection(1, QStringLiteral("10.0.0.1:5000"), QHostAddress("10.0.0.1").toIPv4Address(),
                            1000);
            m.setAddress(1, 1);
            for (const auto &[channel, readings] : c.replies)
                m.readings(1, channel, readings, 2000);
            const QStringList got{m.cellText(0, SiteModel::Lowest), m.cellText(0, SiteModel::Highest),
                                  m.cellText(0, SiteModel::Mean), m.cellText(0, SiteModel::Hottest),
                                  m.cellText(0, SiteModel::ChannelsRead)};
            QVERIFY2(got == c.cells, qPrintable(QStringLiteral("%1: %2").arg(c.name, got.join(u'|'))));
        }
    }
};

QTEST_MAIN(tst_Site)
#include "tst_site.moc"
