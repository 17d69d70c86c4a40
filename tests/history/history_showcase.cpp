// The main window with two hours of history of a module of 10 channels x 160 sensors, page
// "历史数据" open on a chart of four sensors: what the README's screenshot shows. The replies come
// from the module simulator and reach the history the way the acquisition hands them over.
//
//   history_showcase --ready FILE     FILE is created once the page is drawn

#include "app/mainwindow.h"
#include "history/historycontroller.h"
#include "history/historywriter.h"
#include "protocol/readings.h"
#include "protocol/temperature.h"
#include "session/dialogs.h"
#include "session/session.h"
#include "sim/modulesimulator.h"
#include "showcase.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString ready = kx::showcase::readyPath(argc, argv);

    QTemporaryDir dir;
    kx::showcase::writeFile(dir.filePath(QStringLiteral("ModSet.set")), "1,10,160,1\r\n");
    kx::ScriptedDialogs dialogs;
    kx::MainWindow window({dir.path(), QStringList{QStringLiteral("127.0.0.2;255.255.255.255")}, &dialogs});
    kx::sim::SimConfig cfg;
    cfg.channels = 10;
    cfg.sensorsPerChannel = 160;
    cfg.notConnected = {{3, 150}, {3, 151}, {3, 152}, {7, 40}};
    cfg.notRecognised = {{5, 77}, {9, 12}};
    kx::sim::ModuleSimulator module(cfg);

    const qint64 end = QDateTime::currentMSecsSinceEpoch();
    const qint64 begin = end - 2 * 3600 * 1000;
    qint64 clock = begin;
    window.history().setClock([&clock] { return clock; });
    // A read of all channels every 30 s: the store warms up through the morning.
    for (int cycle = 0; clock <= end; ++cycle, clock += 30000) {
        const double hours = double(clock - begin) / 3600000.0;
        module.config().baseTemperature = 12.0 + 4.0 * hours + 0.6 * std::sin(hours * 9.0);
        for (int channel = 1; channel <= 10; ++channel) {
            const QByteArray reply = module.respond(kx::readFrame(1, 3, uint8_t(channel), 1, 160));
            kx::ReadingsEvent e;
            e.timeMs = clock;
            e.endpoint = QStringLiteral("127.0.0.1:40001");
            e.ipv4 = 0x7F000001;
            e.address = 1;
            e.group = channel;
            e.readings = kx::decodeReadings(reply, 160);
            // What a silo's cables show: warmer in the middle of the grain, a hot spot in one
            // cable that grows through the morning.
            for (kx::Reading &r : e.readings) {
                if (r.state != kx::Reading::State::Temperature)
                    continue;
                const double depth = double(r.position) / 160.0;
                r.hundredths += int(500.0 * std::sin(depth * 3.14159265));
                if (channel == 6 && std::abs(r.position - 95) < 12)
                    r.hundredths += int((12 - std::abs(r.position - 95)) * 60.0 * hours);
            }
            // A sensor that lost its power for a moment, and one that was touched.
            if (channel == 6 && cycle == 150)
                e.readings[59].hundredths = 8500;
            if (channel == 6 && cycle == 60)
                e.readings[119].hundredths += 1500;
            window.session().publishReadings(e);
        }
        while (window.history().writer()->queued() > 200)
            kx::showcase::pause(5);
    }
    clock = end;
    while (window.history().writer()->queued() > 0)
        kx::showcase::pause(20);

    window.show();
    kx::showcase::pause(300);
    kx::MainForm &f = window.form();
    f.SSTab2->setCurrentIndex(3);
    kx::HistoryForm &h = window.historyForm();
    window.history().refreshModules();
    h.lstHisChannel->clearSelection();
    h.lstHisChannel->item(5)->setSelected(true);
    h.lstHisPosition->clearSelection();
    for (int k : {0, 59, 94, 119})
        h.lstHisPosition->item(k)->setSelected(true);
    h.cboHisRange->setCurrentIndex(3);
    h.dtpHisFrom->setDateTime(QDateTime::fromMSecsSinceEpoch(begin));
    h.dtpHisTo->setDateTime(QDateTime::fromMSecsSinceEpoch(end));
    h.cmdHisQuery->click();
    window.history().showMap();
    kx::showcase::pause(500);
    kx::showcase::tellReady(ready);
    return app.exec();
}
