// The serial list import on bytes as a file, through the real "从文件导入" of a main window
// built offscreen, and the list parser on its own.

#include "app/mainwindow.h"
#include "protocol/serialframes.h"
#include "serials/serialscontroller.h"
#include "session/dialogs.h"
#include "session/session.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

namespace {
struct World {
    QTemporaryDir dir;
    kx::ScriptedDialogs dialogs;
    std::unique_ptr<kx::MainWindow> window;
};

World &world()
{
    static int argc = 1;
    static char name[] = "fuzz_import";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    static World *w = [] {
        auto *w = new World;
        w->window = std::make_unique<kx::MainWindow>(
            kx::MainWindowOptions{w->dir.path(), QStringList{QStringLiteral("127.0.0.2;255.255.255.255")}, &w->dialogs});
        return w;
    }();
    (void)app;
    return *w;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    World &w = world();
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    kx::readSerialList(bytes);

    const QString path = w.dir.filePath(QStringLiteral("list.txt"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(bytes);
    }
    w.dialogs.fileAnswers.enqueue(path);
    w.window->form().cmdOpenFile->click();
    const kx::SerialsController &serials = w.window->serials();
    for (const QLineEdit *box : w.window->form().txtSenseSn)
        (void)box->text();
    (void)serials.importCount();
    // What an import shows may be written out at once: the first entry through "第一个".
    w.window->form().cmdFirst->click();
    w.dialogs.clear();
    w.dialogs.fileAnswers.clear();
    return 0;
}
