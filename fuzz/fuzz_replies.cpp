// Every reply handler, driven through the dispatcher on a main window built offscreen. The
// first byte picks the pending command, the rest is the reply.

#include "app/mainwindow.h"
#include "session/dialogs.h"
#include "session/session.h"

#include <QApplication>
#include <QLineEdit>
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
    static char name[] = "fuzz_replies";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    static World *w = [] {
        auto *w = new World;
        QFile modSet(w->dir.filePath(QStringLiteral("ModSet.set")));
        if (modSet.open(QIODevice::WriteOnly))
            modSet.write("1,10,160,1\r\n");
        modSet.close();
        w->window = std::make_unique<kx::MainWindow>(
            kx::MainWindowOptions{w->dir.path(), QStringList{QStringLiteral("127.0.0.2;255.255.255.255")}, &w->dialogs});
        return w;
    }();
    (void)app;
    return *w;
}

// Every code the system sets, and one without a handler.
constexpr int16_t kCodes[] = {0, 1, 2, 3, 6, 10, 15, 16};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    World &w = world();
    if (size == 0)
        return 0;
    kx::Session &s = w.window->session();
    s.pendingCommand = kCodes[data[0] % (sizeof kCodes / sizeof kCodes[0])];
    // The boxes the handlers read, in states an operator could leave them in.
    const uint8_t boxes = size > 1 ? data[1] : 0;
    kx::MainForm &f = w.window->form();
    f.txtChannel->setText((boxes & 1) ? QStringLiteral("3") : QStringLiteral("x"));
    f.TXTsensorID->setText((boxes & 2) ? QStringLiteral("300") : QStringLiteral("20"));
    f.txtSearchNum->setText((boxes & 4) ? QStringLiteral("255") : QStringLiteral("2"));
    const QByteArray reply = QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    s.doWithData(reply);
    w.dialogs.clear();
    if (s.sn().length() > 1 << 20)
        s.sn().replaceText(QString());
    return 0;
}
