// The main window with 20 simulated modules on page "站点总览": most read, two that never answer
// and three that hung up. What the README's screenshot shows (scripts/site-screenshot.sh).
//
//   site_showcase --ready FILE     FILE is created once the page is drawn
//   site_showcase --names-dialog   with ten channels configured, and "编辑名称" open for 3号仓
//                                  (scripts/names-dialog-screenshot.sh)

#include "app/mainwindow.h"
#include "session/dialogs.h"
#include "session/session.h"
#include "sim/modulesimulator.h"
#include "showcase.h"
#include "site/sitecontroller.h"
#include "site/sitepage.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <vector>

namespace {

constexpr int kModules = 20;

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString ready = kx::showcase::readyPath(argc, argv);
    const bool namesDialog = QCoreApplication::arguments().contains(QStringLiteral("--names-dialog"));

    QTemporaryDir dir;
    kx::showcase::writeFile(dir.filePath(QStringLiteral("ModSet.set")),
                            namesDialog ? "1,10,40,1\r\n" : "1,4,40,1\r\n");
    QByteArray names = "[default]\nchannel 1=东1缆\nchannel 2=东2缆\nchannel 3=西1缆\nchannel 4=西2缆\n";
    for (int p = 1; p <= 40; ++p)
        names += QStringLiteral("position %1=第%2层\n").arg(p).arg((p + 3) / 4).toUtf8();
    for (int a = 1; a <= kModules; ++a)
        names += QStringLiteral("[module address %1]\nname=%1号仓\n").arg(a).toUtf8();
    // 3号仓's own: a deeper cable on channel 3, the bottom layer named for this bin.
    names += "[module 127.0.0.1-3]\nchannel 3=中心缆\nchannel 3 position 1=0.5m\nchannel 3 position 2=1.0m\n"
             "position 40=底层\n";
    kx::showcase::writeFile(dir.filePath(QStringLiteral("names.ini")), names);

    kx::ScriptedDialogs dialogs;
    kx::MainWindowOptions options{dir.path(), QStringList{QStringLiteral("127.0.0.2;255.255.255.255")}, &dialogs};
    options.learnAddresses = true;
    kx::MainWindow window(options);
    kx::Session &s = window.session();
    kx::MainForm &f = window.form();
    s.server().listen(QStringLiteral("127.0.0.1"), 0);
    window.show();

    std::vector<std::unique_ptr<kx::sim::ModuleSimulator>> modules;
    for (int a = 1; a <= kModules; ++a) {
        kx::sim::SimConfig cfg;
        cfg.address = uint8_t(a);
        cfg.channels = 4;
        cfg.sensorsPerChannel = 40;
        cfg.baseTemperature = 14.0 + (a * 7) % 9;
        cfg.dropEvery = a == 6 || a == 15 ? 1 : 0; // never answer
        modules.push_back(std::make_unique<kx::sim::ModuleSimulator>(cfg));
        modules.back()->connectTo(QStringLiteral("127.0.0.1"), s.server().serverPort());
        kx::showcase::pause(30);
    }
    kx::showcase::pause(500);
    // Read channels 1 and 2 of every module that answers, as the operator would from List1.
    for (int i = 0; i < f.List1->count(); ++i) {
        const QString endpoint = f.List1->item(i)->text();
        kx::sim::ModuleSimulator *module = nullptr;
        for (auto &m : modules)
            if (QStringLiteral("127.0.0.1:%1").arg(m->localPort()) == endpoint)
                module = m.get();
        if (!module || module->config().dropEvery)
            continue;
        f.List1->setCurrentRow(i);
        f.txtStationID->setText(QString::number(module->address()));
        for (const char *channel : {"1", "2"}) {
            f.txtChannel->setText(QString::fromLatin1(channel));
            f.cmdDoonce->click();
            kx::showcase::pause(120);
        }
    }
    for (int a : {4, 11, 18})
        modules[size_t(a - 1)]->stop();
    kx::showcase::pause(3500); // the silent ones are given up on
    f.SSTab2->setCurrentWidget(&window.sitePage());
    window.sitePage().tblSite->resizeColumnsToContents();
    kx::showcase::pause(300);
    if (namesDialog) {
        for (int r = 0; r < window.site().model().rowCount(); ++r)
            if (window.site().model().rows()[size_t(r)].address == 3)
                window.site().editNames(r);
        kx::showcase::pause(500);
    }
    kx::showcase::tellReady(ready);
    return app.exec();
}
