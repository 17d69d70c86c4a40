// Every reply handler, driven through the dispatcher on a main window built offscreen. The
// first byte picks the pending command, the rest is the reply.

#include "offscreenwindow.h"
#include "session/dialogs.h"
#include "session/session.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

namespace {

// Every code the system sets, and one without a handler.
constexpr int16_t kCodes[] = {0, 1, 2, 3, 6, 10, 15, 16};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::World &w = fuzz::world("1,10,160,1\r\n");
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
