#include "session/connectioncontroller.h"

#include "net/localaddresses.h"
#include "protocol/networks.h"
#include "session/session.h"
#include "session/setupsettings.h"

#include <QComboBox>
#include <QHostAddress>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace kx {

ConnectionController::ConnectionController(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    MainForm &f = session.form;
    ModuleServer &server = session.server();
    connect(f.CmdListen, &QPushButton::clicked, this, &ConnectionController::startListening);
    connect(f.cmdStopSock, &QPushButton::clicked, this, &ConnectionController::stopListening);
    // Once another entry is chosen, the module that went away is no longer what a command meant.
    connect(f.List1, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_session.form.List1->selectedItems().isEmpty())
            m_session.setSelectionLostToClose(false);
    });
    // Which entry of List1 is whose: a closed connection's entry is found without a search
    // through the list. An entry leaves the table however it leaves the list.
    connect(f.List1->model(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) {
                QListWidget *list = m_session.form.List1;
                for (int row = first; row <= last; ++row) {
                    QListWidgetItem *item = list->item(row);
                    const auto it = item ? m_entries.constFind(item->data(kEndpointRole).toString())
                                         : m_entries.constEnd();
                    if (it != m_entries.constEnd() && it.value() == item)
                        m_entries.erase(it);
                }
            });
    connect(f.List1->model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_entries.clear(); });
    connect(&server, &ModuleServer::connected, this, [this](int, const QString &endpoint) {
        MainForm &f = m_session.form;
        auto *entry = new QListWidgetItem(endpoint);
        entry->setData(kEndpointRole, endpoint);
        f.List1->addItem(entry);
        m_entries.insert(endpoint, entry);
        // Keep the operator's choice: only with nothing selected does the first entry become
        // the selection, so a module dialling in never turns running polls to another module.
        const QListWidgetItem *current = f.List1->currentItem();
        if (!current || !current->isSelected())
            f.List1->setCurrentRow(0);
        m_session.appendState(endpoint + QStringLiteral("->Connected\r\n"));
    });
    connect(&server, &ModuleServer::closed, this, [this](int, const QString &endpoint) {
        m_session.form.txtRecIP->setText(endpoint + QStringLiteral("->Close\r\n"));
        removeEntry(endpoint);
        m_giveBack.start();
    });
    // Thousands of connections made and closed leave the heap full of small holes the allocator
    // keeps for itself; once the closing has stopped for a second, what is free goes back to the
    // system.
    m_giveBack.setSingleShot(true);
    m_giveBack.setInterval(1000);
    connect(&m_giveBack, &QTimer::timeout, this, [] {
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    });
    connect(&server, &ModuleServer::refused, this, [this](const QString &endpoint) {
        m_session.appendState(endpoint + tr("->已拒绝：不在允许的网络内") + QStringLiteral("\r\n"));
    });
    connect(&server, &ModuleServer::acceptFailed, this, [this](const QString &why, bool outOfDescriptors) {
        // Once per episode: the server retries every tenth of a second until one gets in.
        if (std::exchange(m_acceptPaused, true))
            return;
        m_session.appendState((outOfDescriptors ? tr("连接数已达上限，暂停接受新连接")
                                                : tr("接受连接失败，稍后重试（%1）").arg(why)) +
                              QStringLiteral("\r\n"));
    });
    connect(&server, &ModuleServer::acceptResumed, this, [this] {
        if (std::exchange(m_acceptPaused, false))
            m_session.appendState(tr("已恢复接受新连接") + QStringLiteral("\r\n"));
    });
    // Every module costs a descriptor; take as many as the system lets this process have.
    raiseDescriptorLimit();
    connect(&server, &ModuleServer::errorOccurred, this,
            [this](int, const QString &endpoint, const QString &description) {
                m_session.form.txtRecIP->setText(endpoint + QStringLiteral("->") + description +
                                                 QStringLiteral("\r\n"));
            });
}

void ConnectionController::useAllowSetting(const std::optional<QString> &value, QStringList *problems)
{
    NetworkListError error{};
    const auto allow = AllowList::parse(value.value_or(QString()), &error);
    if (allow) {
        m_session.server().setAllowList(*allow);
        return;
    }
    m_session.server().setAllowList(AllowList::nothing());
    QString why;
    switch (error.kind) {
    case NetworkListError::Kind::NotAnAddress:
        why = tr("“%1”不是IPv4地址或网络（例如10.0.0.0/8）");
        break;
    case NetworkListError::Kind::BadPrefix:
        why = tr("“%1”的前缀长度应为0到32之间的整数");
        break;
    case NetworkListError::Kind::HostBitsSet:
        why = tr("“%1”的网络地址在前缀长度之外还有不为0的位");
        break;
    }
    if (problems)
        problems->append(tr("设置文件“%1”中“allow”的值无效：%2；改正之前拒绝所有模块的连接")
                             .arg(kSetupFile, why.arg(error.entry)));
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
        error = tr("未找到本机IP地址（回环地址127.0.0.1除外）");
    m_session.dialogs.message(kAppTitle, error);
}

void ConnectionController::removeEntry(const QString &endpoint)
{
    // The entry of a closed connection goes; the operator's selection stays where it was, or is
    // gone with the entry it was on.
    QListWidget *list = m_session.form.List1;
    QListWidgetItem *gone = m_entries.value(endpoint);
    if (!gone || gone->text() != endpoint) {
        // An entry put there or renamed by other means is still found by its text.
        const QList<QListWidgetItem *> found = list->findItems(endpoint, Qt::MatchExactly);
        if (found.isEmpty())
            return;
        gone = found.constFirst();
    }
    QListWidgetItem *current = list->currentItem();
    const bool keep = current && current != gone && current->isSelected();
    const bool lost = current == gone && current->isSelected();
    const QSignalBlocker block(list);
    delete list->takeItem(list->row(gone));
    if (keep) {
        list->setCurrentItem(current);
    } else {
        list->setCurrentItem(nullptr);
        list->clearSelection();
    }
    // The next command to the module that went away is told so, as a send to it would be.
    if (lost)
        m_session.setSelectionLostToClose(true);
}

void ConnectionController::startListening()
{
    MainForm &f = m_session.form;
    const qint64 port = leadingNumber(f.Text2->text());
    if (QHostAddress(f.Combo1->currentText()).protocol() != QAbstractSocket::IPv4Protocol) {
        m_session.dialogs.message(kAppTitle, tr("本机IP地址无效，请在“本机IP”中选择本机地址!"));
        return;
    }
    QString error;
    if (port < 0 || port > 65535 ||
        !m_session.server().listen(f.Combo1->currentText(), quint16(port), &error)) {
        m_session.dialogs.message(kAppTitle, tr("端口被占用，请检测IP及端口!"));
        return;
    }
    f.CmdListen->setEnabled(false);
    f.cmdStopSock->setEnabled(true);
    f.List1->clear();
    m_session.setSelectionLostToClose(false);
}

void ConnectionController::stopListening()
{
    MainForm &f = m_session.form;
    m_session.server().closeServer();
    f.cmdStopSock->setEnabled(false);
    f.CmdListen->setEnabled(true);
    f.List1->clear();
    m_session.setSelectionLostToClose(false);
    m_session.server().closeAllClients();
}

void ConnectionController::CloseAllSockets()
{
    m_session.server().closeServer();
    m_session.form.List1->clear();
    m_session.setSelectionLostToClose(false);
    m_session.server().closeAllClients();
}

} // namespace kx
