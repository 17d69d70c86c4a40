// The main window as an operator sees it, for pictures of its pages: a settings directory of
// its own with the given channels and sensors, a simulated module that has dialled in, and one
// read of all channels done. Then the page asked for is shown and the ready file is written.
//
//   window_showcase CHANNELS SENSORS PAGE READY-FILE [poll]
//
// PAGE: index of the tab, from 0. The ready file holds the server's port. With "poll" the window goes on
// reading all channels every second from a module whose temperatures drift, so that readings keep changing.
// KX_SHOWCASE_LANGUAGE=en shows the window in English.

#include "app/mainwindow.h"
#include "history/historypage.h"
#include "i18n/language.h"
#include "session/dialogs.h"
#include "session/session.h"
#include "sim/modulesimulator.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (const QByteArray language = qgetenv("KX_SHOWCASE_LANGUAGE"); !language.isEmpty())
        kx::installLanguage(&app, kx::chooseLanguage(QString::fromLatin1(language), {}).language);
    if (argc < 5) {
        std::fprintf(stderr, "usage: window_showcase CHANNELS SENSORS PAGE READY-FILE\n");
        return 2;
    }
    const int channels = std::atoi(argv[1]);
    const int sensors = std::atoi(argv[2]);
    const int page = std::atoi(argv[3]);
    QTemporaryDir dir;
    QFile modSet(dir.filePath(QStringLiteral("ModSet.set")));
    if (!modSet.open(QIODevice::WriteOnly) ||
        modSet.write(QStringLiteral("1,%1,%2,1\r\n").arg(channels).arg(sensors).toLatin1()) < 0)
        return 1;
    modSet.close();
    kx::ScriptedDialogs dialogs;
    kx::MainWindowOptions options{dir.path(), QStringList{QStringLiteral("127.0.0.1;255.0.0.0")}, &dialogs};
    // In English the site overview learns the module's address, so that its names can be edited.
    options.learnAddresses = qEnvironmentVariableIsSet("KX_SHOWCASE_LANGUAGE");
    kx::MainWindow window(options);
    window.show();
    kx::Session &session = window.session();
    if (!session.server().listen(QStringLiteral("127.0.0.1"), 0))
        return 1;
    kx::sim::SimConfig cfg;
    cfg.address = 1;
    cfg.channels = channels;
    cfg.sensorsPerChannel = sensors;
    const bool poll = argc > 5 && QByteArray(argv[5]) == "poll";
    // The history page shows curves: readings that move over a few reads.
    const bool history = page == 3;
    if (poll || history)
        cfg.driftPerSecond = 0.5;
    kx::sim::ModuleSimulator module(cfg);
    module.connectTo(QStringLiteral("127.0.0.1"), session.server().serverPort());
    for (int i = 0; i < 500 && window.form().List1->count() == 0; ++i)
        session.WaitWithEvents(10);
    if (window.form().List1->count() == 0)
        return 1;
    const QDateTime first = QDateTime::currentDateTime();
    window.form().cmdOnceDo1->click();
    if (history) {
        // Each read of all channels waits out every channel's reply time: a few reads only.
        for (int i = 0; i < 3; ++i) {
            session.WaitWithEvents(500);
            window.form().cmdOnceDo1->click();
        }
        kx::HistoryForm &h = window.historyForm();
        h.lstHisChannel->selectAll();
        if (h.lstHisPosition->count() > 1)
            h.lstHisPosition->item(1)->setSelected(true);
        h.cboHisRange->setCurrentIndex(3);
        h.dtpHisFrom->setDateTime(first.addSecs(-2));
        h.dtpHisTo->setDateTime(QDateTime::currentDateTime().addSecs(2));
        h.cmdHisQuery->click();
    }
    if (poll) {
        window.form().txtTimerSet[1]->setText(QStringLiteral("1000"));
        window.form().CmdReadDataCircle->click();
    }
    window.form().SSTab2->setCurrentIndex(page);
    session.WaitWithEvents(500);
    QFile ready(QString::fromLocal8Bit(argv[4]));
    // The ready file names the server's port, for programs that dial in themselves.
    if (!ready.open(QIODevice::WriteOnly) ||
        ready.write(QByteArray::number(session.server().serverPort())) < 0)
        return 1;
    ready.close();
    return app.exec();
}
