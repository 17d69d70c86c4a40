// The main window with page "报警" open on alarms of several kinds: what the README's screenshot
// shows. Two named modules of a site; the replies come from the module simulator and reach the
// alarms the way the acquisition hands them over.
//
//   alarms_showcase --ready FILE     FILE is created once the page is drawn

#include "alarms/alarmcontroller.h"
#include "alarms/alarmpage.h"
#include "app/mainwindow.h"
#include "protocol/readings.h"
#include "protocol/temperature.h"
#include "session/dialogs.h"
#include "session/session.h"
#include "sim/modulesimulator.h"
#include "showcase.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString ready = kx::showcase::readyPath(argc, argv);

    QTemporaryDir dir;
    kx::showcase::writeFile(dir.filePath(QStringLiteral("ModSet.set")), "1,4,40,1\r\n");
    kx::showcase::writeFile(dir.filePath(QStringLiteral("names.ini")),
              "[module 127.0.0.1-1]\nname=3号仓\nchannel 1=东1缆\nchannel 2=东2缆\nchannel 3=西1缆\n"
              "position 5=第5层\nposition 12=第12层\nposition 30=第30层\n"
              "[module 127.0.0.1-2]\nname=5号仓\n");
    kx::showcase::writeFile(dir.filePath(QStringLiteral("alarms.ini")),
              "[default]\nhigh=35\nhighHigh=45\nrise24h=3\ndeadband=0.5\ndelayReadings=2\n"
              "commLossMinutes=10\n\n[module 3号仓 channel 2]\nhigh=28\n");
    kx::ScriptedDialogs dialogs;
    kx::MainWindow window({dir.path(), QStringList{QStringLiteral("127.0.0.2;255.255.255.255")}, &dialogs,
                           QStringLiteral("张工")});
    kx::AlarmController &alarms = window.alarms();
    alarms.notifier().setEnabled(false);
    kx::MainForm &f = window.form();
    // The Parts' polling runs (a timer that is not due): a module that falls silent is lost.
    f.Timer7->start(24 * 3600 * 1000);

    kx::sim::SimConfig cfg;
    cfg.channels = 4;
    cfg.sensorsPerChannel = 40;
    cfg.baseTemperature = 20;
    kx::sim::ModuleSimulator module(cfg);
    qint64 clock = QDateTime::currentMSecsSinceEpoch() - 40 * 60000;
    alarms.setClock([&clock] { return clock; });

    auto read = [&](quint8 address, int channel, const std::function<void(QList<kx::Reading> &)> &edit) {
        const QByteArray reply = module.respond(kx::readFrame(1, 3, uint8_t(channel), 1, 40));
        kx::ReadingsEvent e;
        e.timeMs = clock;
        e.endpoint = QStringLiteral("127.0.0.1:40001");
        e.ipv4 = 0x7F000001;
        e.address = address;
        e.group = channel;
        e.readings = kx::decodeReadings(reply, 40);
        edit(e.readings);
        window.session().publishReadings(e);
    };
    auto set = [](QList<kx::Reading> &r, int position, double celsius) {
        r[position - 1].hundredths = int(celsius * 100);
    };
    // Module 2 answers once, then no more.
    read(2, 1, [](QList<kx::Reading> &) {});
    // Module 1 warms through half an hour; a hot spot in cable 东1缆, one over the lower limit of
    // 东2缆, a sensor that goes missing, one that reads "未识".
    for (int cycle = 0; cycle < 60; ++cycle, clock += 30000) {
        for (int channel = 1; channel <= 4; ++channel) {
            read(1, channel, [&](QList<kx::Reading> &r) {
                if (channel == 1) {
                    set(r, 12, 30 + cycle * 0.3);
                    set(r, 13, 29 + cycle * 0.2);
                    set(r, 11, 28 + cycle * 0.13);
                }
                if (channel == 2 && cycle > 40)
                    set(r, 5, 28.9);
                if (channel == 3 && cycle > 30)
                    r[29].state = kx::Reading::State::NotConnected;
                if (channel == 4 && cycle > 50)
                    r[7].state = kx::Reading::State::NotRecognised;
            });
        }
        alarms.tick();
        if (cycle == 45) {
            // The operator acknowledged what stood then.
            QList<kx::AlarmKey> keys;
            for (const kx::Alarm &a : alarms.engine().alarms()) {
                if (a.key.kind == kx::AlarmKind::High && a.key.channel == 1)
                    keys.append(a.key);
            }
            alarms.acknowledge(keys);
        }
    }
    alarms.tick();

    window.show();
    window.showMaximized();
    f.SSTab2->setCurrentIndex(f.SSTab2->count() - 1);
    kx::showcase::pause(300);
    auto *page = &window.alarmPage();
    page->refresh();
    page->table()->resizeColumnsToContents();
    page->table()->selectRow(0);
    kx::showcase::pause(500);
    kx::showcase::tellReady(ready);
    return app.exec();
}
