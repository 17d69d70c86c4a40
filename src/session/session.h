#pragma once
// What every controller shares: the form, the dialogs seam, the settings read at start-up,
// the pending command with its reply dispatcher, the send path and the status window.

#include "net/moduleserver.h"
#include "protocol/boxnumber.h"
#include "session/dialogs.h"
#include "session/indicator.h"
#include "session/mainform.h"
#include "session/statuswindow.h"

#include <QColor>
#include <QObject>
#include <functional>
#include <map>
#include <optional>

class QEventLoop;
class QLineEdit;

namespace kx {

struct ModuleSettings {
    qint16 defaultAddress = 1;
    qint16 channelCount = 1;
    qint16 sensorsPerChannel = 40;
    qint16 moduleCount = 1;
};

inline const QColor kBlack(0, 0, 0);
inline const QColor kRed(255, 0, 0);
inline const QColor kBlue(0, 0, 255);

class Session : public QObject {
    Q_OBJECT
public:
    Session(MainForm &form, OperatorDialogs &dialogs, const QString &settingsDir, QObject *parent = nullptr);
    ~Session() override;

    MainForm &form;
    OperatorDialogs &dialogs;
    const QString settingsDir;
    ModuleSettings settings;
    qint16 serialPortNumber = 1;

    qint16 pendingCommand = 0;
    QString sentFrameText;

    ModuleServer &server() { return *m_server; }
    StatusWindow &sn() { return m_sn; }
    StatusWindow &showId() { return m_showId; }

    // A handler returns false when it ended early; the dispatcher then skips its closing step.
    using Handler = std::function<bool(const QByteArray &)>;
    void registerHandler(qint16 code, Handler handler);

    // The reply dispatcher: shows the reply, runs the handler of pendingCommand, brings
    // imgConnected to the front.
    void doWithData(const QByteArray &inx);
    void RenderReplyHex(const QByteArray &reply);
    void AppendStatusLine(const QString &text, const QColor &colour);
    // Waits while events go on; costs no CPU while nothing happens.
    void WaitWithEvents(int ms);
    void bringToFront(Indicator::Image image);

    // The send path.
    bool RequireSelectedClient();
    // Slot of the selected entry's socket, -1 (with "no select client" in txtState) when none.
    int FindSelectedClient();
    // Like FindSelectedClient, without the line in txtState.
    int matchSelectedClient() const;
    void senddata(int w, const QString &SendB, const QByteArray &Sbyte);
    void appendState(const QString &text);
    void stopPolling();

    // A box check with the operator message "请在“<label>”中输入<min>到<max>之间的数字".
    std::optional<int> boxValue(QLineEdit *box, const QString &label, Rounding rounding, int min = 0,
                                int max = 255);

    // Ends every running wait at once; used when the window goes away.
    void shutdown();
    bool isShuttingDown() const { return m_shuttingDown; }


signals:
    void replyHandled(qint16 code);

private:
    void onDataArrived(int slot, const QByteArray &bytes);

    ModuleServer *m_server;
    StatusWindow m_sn;
    StatusWindow m_showId;
    std::map<qint16, Handler> m_handlers;
    QList<QEventLoop *> m_waits;
    quint64 m_lastSentConnection = 0;
    bool m_shuttingDown = false;
};

} // namespace kx
