#include "session/session.h"

#include "protocol/codec.h"
#include "protocol/settingsformat.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>

namespace kx {

Session::Session(MainForm &f, OperatorDialogs &d, const QString &dir, QObject *parent)
    : QObject(parent)
    , form(f)
    , dialogs(d)
    , settingsDir(dir)
    , m_server(new ModuleServer(this))
    , m_sn(f.txtSn)
    , m_showId(f.txtShowID)
{
    connect(m_server, &ModuleServer::dataArrived, this, &Session::onDataArrived);
}

Session::~Session() { shutdown(); }

void Session::registerHandler(qint16 code, Handler handler) { m_handlers[code] = std::move(handler); }

void Session::RenderReplyHex(const QByteArray &reply) { form.txtState->setPlainText(ReplyText(reply)); }

void Session::doWithData(const QByteArray &inx)
{
    RenderReplyHex(inx);
    const qint16 code = pendingCommand;
    bool closing = true;
    const auto it = m_handlers.find(code);
    if (it != m_handlers.end())
        closing = it->second(inx);
    if (closing)
        bringToFront(Indicator::Image::Connected);
    emit replyHandled(code);
}

void Session::onDataArrived(int slot, const QByteArray &bytes)
{
    const QString endpoint = m_server->endpoint(slot);
    if (form.Check1->isChecked()) {
        // Only the module the pending command went to may answer it; what others send is
        // shown and goes no further.
        const bool hasHandler = m_handlers.count(pendingCommand) > 0;
        if (!hasHandler || m_lastSentConnection == 0 || m_server->connectionId(slot) == m_lastSentConnection)
            doWithData(bytes);
        else
            RenderReplyHex(bytes);
        form.txtRecIP->setText(endpoint + QStringLiteral("->\r\n"));
    } else {
        form.txtRecIP->setText(endpoint + QStringLiteral("->") + decodeSettingsText(bytes) +
                               QStringLiteral("\r\n"));
    }
}

void Session::AppendStatusLine(const QString &text, const QColor &colour)
{
    const int L = m_sn.length();
    m_sn.appendText(text + QStringLiteral("\r\n"));
    m_sn.select(L, m_sn.length() - L);
    m_sn.setSelectionColor(colour);
    m_sn.setSelectionBold(false);
}

void Session::WaitWithEvents(int ms)
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (ms <= 0 || m_shuttingDown)
        return;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    m_waits.append(&loop);
    loop.exec();
    m_waits.removeOne(&loop);
}

void Session::shutdown()
{
    m_shuttingDown = true;
    for (QEventLoop *loop : std::as_const(m_waits))
        loop->quit();
}

void Session::bringToFront(Indicator::Image image) { form.Picture2->bringToFront(image); }

bool Session::RequireSelectedClient()
{
    const QListWidgetItem *item = form.List1->currentItem();
    if (item && item->isSelected())
        return true;
    dialogs.message(QStringLiteral("软件提示"),
                    QStringLiteral("无客户端接入，请检查服务器端是否启动及客户端是否上电！"));
    return false;
}

int Session::matchSelectedClient() const
{
    const QListWidgetItem *item = form.List1->currentItem();
    if (!item || !item->isSelected())
        return -1;
    return m_server->findByEndpoint(item->text());
}

int Session::FindSelectedClient()
{
    const int slot = matchSelectedClient();
    if (slot < 0)
        appendState(QStringLiteral("no select client\r\n"));
    return slot;
}

void Session::appendState(const QString &text)
{
    QPlainTextEdit *state = form.txtState;
    QTextCursor c(state->document());
    c.movePosition(QTextCursor::End);
    c.insertText(toDocumentText(text));
    state->verticalScrollBar()->setValue(state->verticalScrollBar()->maximum());
}

void Session::senddata(int w, const QString &SendB, const QByteArray &Sbyte)
{
    // A command still in its steps when the window goes away sends nothing more and reports
    // nothing: the sockets are closed on purpose.
    if (m_shuttingDown)
        return;
    bool ok;
    if (form.Check1->isChecked()) {
        const QByteArray buffer = Sbyte;
        sentFrameText = BuildFrameText(buffer);
        form.txtCommand->setText(sentFrameText);
        ok = m_server->send(w, buffer) == buffer.size();
        if (ok)
            m_lastSentConnection = m_server->connectionId(w);
    } else {
        const QByteArray text = SendB.toUtf8();
        ok = m_server->isOpen(w) && m_server->send(w, text) == text.size();
    }
    if (!ok) {
        stopPolling();
        dialogs.message(QStringLiteral("软件提示"), QStringLiteral("设备已断开，请检查!"));
    }
}

void Session::stopPolling()
{
    form.Timer2->stop();
    form.Timer7->stop();
}

std::optional<int> Session::boxValue(QLineEdit *box, const QString &label, Rounding rounding, int min, int max)
{
    const auto v = boxInRange(box->text(), rounding, min, max);
    if (!v)
        dialogs.message(QStringLiteral("软件提示"), boxRangeMessage(label, min, max));
    return v;
}

} // namespace kx
