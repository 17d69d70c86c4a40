#include "session/connectioncontroller.h"

#include "net/localaddresses.h"
#include "session/session.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace kx {

ConnectionController::ConnectionController(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    MainForm &f = session.form;
    ModuleServer &server = session.server();
    connect(f.CmdListen, &QPushButton::clicked, this, &ConnectionController::startListening);
    connect(f.cmdStopSock, &QPushButton::clicked, this, &ConnectionController::stopListening);
    connect(&server, &ModuleServer::connected, this, [this](int, const QString &endpoint) {
        MainForm &f = m_session.form;
        f.List1->addItem(endpoint);
        // Keep the operator's choice: only with nothing selected does the first entry become
        // the selection, so a module dialling in never turns running polls to another module.
        const QListWidgetItem *current = f.List1->currentItem();
        if (!current || !current->isSelected())
            f.List1->setCurrentRow(0);
        m_session.appendState(endpoint + QStringLiteral("->Connected\r\n"));
    });
    connect(&server, &ModuleServer::closed, this, [this](int, const QString &endpoint) {
        m_session.form.txtRecIP->setText(endpoint + QStringLiteral("->Close\r\n"));
    });
    connect(&server, &ModuleServer::errorOccurred, this,
            [this](int, const QString &endpoint, const QString &description) {
                m_session.form.txtRecIP->setText(endpoint + QStringLiteral("->") + description +
                                                 QStringLiteral("\r\n"));
            });
}

void ConnectionController::fillAddressList(const std::optional<QStringList> &localAddressList)
{
    QComboBox *combo = m_session.form.Combo1;
    combo->clear();
    QString error;
    const QStringList list = localAddressList ? *localAddressList : LocalAddressList(&error);
    combo->addItems(offeredAddresses(list));
    if (combo->count() > 0) {
        combo->setCurrentIndex(0);
        return;
    }
    combo->setCurrentIndex(-1);
    if (error.isEmpty())
        error = QStringLiteral("未找到本机IP地址（回环地址127.0.0.1除外）");
    m_session.dialogs.message(kAppTitle, error);
}

void ConnectionController::startListening()
{
    MainForm &f = m_session.form;
    const qint64 port = leadingNumber(f.Text2->text());
    QString error;
    if (port < 0 || port > 65535 || !m_session.server().listen(f.Combo1->currentText(), quint16(port), &error)) {
        m_session.dialogs.message(kAppTitle, QStringLiteral("端口被占用，请检测IP及端口!"));
        return;
    }
    f.CmdListen->setEnabled(false);
    f.cmdStopSock->setEnabled(true);
    f.List1->clear();
}

void ConnectionController::stopListening()
{
    MainForm &f = m_session.form;
    m_session.server().closeServer();
    f.cmdStopSock->setEnabled(false);
    f.CmdListen->setEnabled(true);
    f.List1->clear();
    m_session.server().closeAllClients();
}

void ConnectionController::CloseAllSockets()
{
    m_session.server().closeServer();
    m_session.form.List1->clear();
    m_session.server().closeAllClients();
}

} // namespace kx
