#include "net/moduleserver.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace kx {

QString endpointText(const QTcpSocket *socket)
{
    QHostAddress address = socket->peerAddress();
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    const QString host = ok ? QHostAddress(v4).toString() : address.toString();
    return host + u':' + QString::number(socket->peerPort());
}

ModuleServer::ModuleServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    // A burst of modules dialling in at once must not be turned away by a short backlog.
    m_server->setMaxPendingConnections(1 << 16);
    m_server->setListenBacklogSize(4096);
    m_slots.push_back({});
    m_retry.setSingleShot(true);
    m_retry.setInterval(100);
    connect(m_server, &QTcpServer::newConnection, this, &ModuleServer::acceptPending);
    connect(m_server, &QTcpServer::acceptError, this, &ModuleServer::onAcceptError);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        if (m_server->isListening())
            m_server->resumeAccepting();
    });
}

ModuleServer::~ModuleServer()
{
    // Sockets are children of this object; disconnect first so no signal reaches a half
    // destroyed owner.
    for (Slot &s : m_slots) {
        if (s.socket)
            s.socket->disconnect(this);
    }
}

bool ModuleServer::listen(const QString &address, quint16 port, QString *error)
{
    QHostAddress host;
    if (!host.setAddress(address)) {
        if (error)
            *error = QStringLiteral("invalid address");
        return false;
    }
    if (!m_server->listen(host, port)) {
        if (error)
            *error = m_server->errorString();
        return false;
    }
    return true;
}

bool ModuleServer::isListening() const { return m_server->isListening(); }

quint16 ModuleServer::serverPort() const { return m_server->serverPort(); }

void ModuleServer::closeServer()
{
    m_retry.stop();
    m_server->close();
}

void ModuleServer::closeAllClients()
{
    for (int i = 0; i < clientSlotCount(); ++i) {
        QTcpSocket *s = m_slots[size_t(i)].socket;
        if (s && s->state() != QAbstractSocket::UnconnectedState) {
            s->disconnect(this);
            s->abort();
        }
    }
}

bool ModuleServer::isOpen(int slot) const
{
    if (slot < 0 || slot >= clientSlotCount())
        return false;
    const QTcpSocket *s = m_slots[size_t(slot)].socket;
    return s && s->state() == QAbstractSocket::ConnectedState;
}

QString ModuleServer::endpoint(int slot) const
{
    if (slot < 0 || slot >= clientSlotCount())
        return {};
    return m_slots[size_t(slot)].endpoint;
}

int ModuleServer::findByEndpoint(const QString &text) const
{
    for (int i = 0; i < clientSlotCount(); ++i) {
        if (m_slots[size_t(i)].socket && m_slots[size_t(i)].endpoint == text)
            return i;
    }
    return -1;
}

quint64 ModuleServer::connectionId(int slot) const
{
    if (slot < 0 || slot >= clientSlotCount())
        return 0;
    return m_slots[size_t(slot)].connectionId;
}

QTcpSocket *ModuleServer::socket(int slot) const
{
    if (slot < 0 || slot >= clientSlotCount())
        return nullptr;
    return m_slots[size_t(slot)].socket;
}

qint64 ModuleServer::send(int slot, const QByteArray &bytes)
{
    if (!isOpen(slot))
        return -1;
    return m_slots[size_t(slot)].socket->write(bytes);
}

void ModuleServer::acceptPending()
{
    while (m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        if (!socket)
            break;
        int chosen = -1;
        for (int i = 0; i < clientSlotCount(); ++i) {
            const QTcpSocket *s = m_slots[size_t(i)].socket;
            if (!s || s->state() == QAbstractSocket::UnconnectedState) {
                chosen = i;
                break;
            }
        }
        if (chosen < 0) {
            m_slots.push_back({});
            chosen = clientSlotCount() - 1;
        }
        attach(chosen, socket);
        emit connected(chosen, m_slots[size_t(chosen)].endpoint);
    }
}

void ModuleServer::attach(int slot, QTcpSocket *socket)
{
    Slot &s = m_slots[size_t(slot)];
    if (s.socket) {
        s.socket->disconnect(this);
        s.socket->deleteLater();
    }
    s.socket = socket;
    s.endpoint = endpointText(socket);
    s.connectionId = m_nextConnectionId++;
    socket->setParent(this);
    const quint64 id = s.connectionId;
    connect(socket, &QTcpSocket::readyRead, this, [this, slot, id] {
        Slot &cur = m_slots[size_t(slot)];
        if (cur.connectionId != id || !cur.socket)
            return;
        const QByteArray bytes = cur.socket->readAll();
        if (!bytes.isEmpty())
            emit dataArrived(slot, bytes);
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, slot, id] {
        Slot &cur = m_slots[size_t(slot)];
        if (cur.connectionId != id)
            return;
        emit closed(slot, cur.endpoint);
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, slot, id](QAbstractSocket::SocketError e) {
        Slot &cur = m_slots[size_t(slot)];
        if (cur.connectionId != id || e == QAbstractSocket::RemoteHostClosedError)
            return;
        emit errorOccurred(slot, cur.endpoint, cur.socket->errorString());
    });
}

void ModuleServer::onAcceptError()
{
    // Out of descriptors (or another temporary failure): the server pauses itself; keep
    // listening and try again shortly, when descriptors may be free again.
    emit acceptFailed(m_server->errorString());
    m_server->pauseAccepting();
    m_retry.start();
}

} // namespace kx
