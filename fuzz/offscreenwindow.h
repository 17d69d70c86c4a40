#pragma once
// One main window built offscreen for the whole fuzzing run, with scripted dialogs and its
// own settings directory.

#include "app/mainwindow.h"
#include "session/dialogs.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace fuzz {

struct World {
    QTemporaryDir dir;
    kx::ScriptedDialogs dialogs;
    std::unique_ptr<kx::MainWindow> window;
};

// modSet: the ModSet.set the window starts with (empty: the defaults).
inline World &world(const char *modSet = "")
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    static World *w = [modSet] {
        auto *w = new World;
        if (*modSet) {
            QFile f(w->dir.filePath(QStringLiteral("ModSet.set")));
            if (f.open(QIODevice::WriteOnly))
                f.write(modSet);
        }
        w->window = std::make_unique<kx::MainWindow>(kx::MainWindowOptions{
            w->dir.path(), QStringList{QStringLiteral("127.0.0.2;255.255.255.255")}, &w->dialogs});
        return w;
    }();
    (void)app;
    return *w;
}

} // namespace fuzz
