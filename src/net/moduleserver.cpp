#include "net/moduleserver.h"

#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpSocket>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kx {

QString endpointText(const QTcpSocket *socket)
{
    QHostAddress address = socket->peerAddress();
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    const QString host = ok ? QHostAddress(v4).toString() : address.toString();
    return host + u':' + QString::number(socket->peerPort());
}

long raiseDescriptorLimit()
{
    rlimit rl{};
    if (::getrlimit(RLIMIT_NOFILE, &rl) != 0)
        return -1;
    if (rl.rlim_cur < rl.rlim_max) {
        rl.rlim_cur = rl.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &rl);
        ::getrlimit(RLIMIT_NOFILE, &rl);
    }
    return rl.rlim_cur == RLIM_INFINITY ? -1 : long(rl.rlim_cur);
}

ModuleServer::ModuleServer(QObject *parent)
    : QObject(parent)
{
    m_slots.push_back({});
    m_retry.setSingleShot(true);
    m_retry.setInterval(100);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        if (m_notifier) {
            m_notifier->setEnabled(true);
            acceptPending();
        }
    });
}

ModuleServer::~ModuleServer()
{
    closeServer();
    // Sockets are children of this object; disconnect first so no signal reaches a half
    // destroyed owner.
    for (Slot &s : m_slots) {
        if (s.socket)
            s.socket->disconnect(this);
    }
}

bool ModuleServer::listen(const QString &address, quint16 port, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QHostAddress host;
    bool isV4 = false;
    if (!host.setAddress(address))
        return fail(QStringLiteral("invalid address"));
    const quint32 v4 = host.toIPv4Address(&isV4);
    if (!isV4)
        return fail(QStringLiteral("not an IPv4 address"));
    if (m_listenFd >= 0)
        return fail(QStringLiteral("already listening"));

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(v4);
    // A long backlog: a burst of modules dialling in at once must not be turned away.
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) != 0 || ::listen(fd, 4096) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return fail(why);
    }
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&sa), &len);
    m_listenFd = fd;
    m_port = ntohs(sa.sin_port);
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ModuleServer::acceptPending);
    m_acceptFailing = false;
    emit listening(QHostAddress(v4).toString(), m_port);
    return true;
}

bool ModuleServer::isListening() const
{
    return m_listenFd >= 0;
}

quint16 ModuleServer::serverPort() const
{
    return m_listenFd >= 0 ? m_port : 0;
}

void ModuleServer::closeServer()
{
    m_retry.stop();
    delete m_notifier;
    m_notifier = nullptr;
    const bool was = m_listenFd >= 0;
    if (was)
        ::close(m_listenFd);
    m_listenFd = -1;
    if (was)
        emit listeningStopped();
}

void ModuleServer::closeAllClients()
{
    for (int i = 0; i < clientSlotCount(); ++i) {
        QTcpSocket *&s = m_slots[size_t(i)].socket;
        if (s) {
            s->disconnect(this);
            s->abort();
            s->deleteLater(); // a caller may be inside one of its signals
            s = nullptr;
        }
    }
    emit allClientsClosed();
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

int ModuleServer::slotOfConnection(quint64 connectionId) const
{
    if (connectionId == 0)
        return -1;
    for (int i = 0; i < clientSlotCount(); ++i) {
        if (m_slots[size_t(i)].connectionId == connectionId)
            return isOpen(i) ? i : -1;
    }
    return -1;
}

qint64 ModuleServer::send(int slot, const QByteArray &bytes)
{
    if (!isOpen(slot))
        return -1;
    return m_slots[size_t(slot)].socket->write(bytes);
}

void ModuleServer::setDescriptorReserve(int count)
{
    m_reserve = std::max(0, count);
    rlimit rl{};
    m_descriptorLimit =
        ::getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY ? long(rl.rlim_cur) : -1;
}

void ModuleServer::closeClient(int slot)
{
    if (slot < 0 || slot >= clientSlotCount())
        return;
    QTcpSocket *s = m_slots[size_t(slot)].socket;
    if (s && s->state() != QAbstractSocket::UnconnectedState)
        s->abort(); // its disconnected() gives closed()
}

void ModuleServer::pauseAccepting(int error)
{
    // Keep listening, stop asking until the retry, so that the waiting connection is not spun on.
    m_notifier->setEnabled(false);
    m_retry.start();
    m_acceptFailing = true;
    emit acceptFailed(QString::fromLocal8Bit(std::strerror(error)),
                      error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM);
}

void ModuleServer::acceptPending()
{
    while (m_listenFd >= 0) {
        sockaddr_in peer{};
        socklen_t peerLength = sizeof peer;
        const int fd = ::accept4(m_listenFd, reinterpret_cast<sockaddr *>(&peer), &peerLength,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            const int e = errno;
            if (e == EAGAIN || e == EWOULDBLOCK)
                return;
            if (e == EINTR || e == ECONNABORTED || e == EPROTO)
                continue; // that one connection is gone; the next may be fine
            if ((e == EMFILE || e == ENFILE) && m_makeRoom && m_makeRoom())
                continue;
            pauseAccepting(e); // out of descriptors, or another failure that time may mend
            return;
        }
        const quint32 peerAddress = ntohl(peer.sin_addr.s_addr);
        if (peer.sin_family != AF_INET || !m_allow.allows(peerAddress)) {
            ::close(fd);
            ++m_refused;
            if (std::exchange(m_acceptFailing, false))
                emit acceptResumed();
            emit refused(ipv4Text(peerAddress) + u':' + QString::number(ntohs(peer.sin_port)));
            continue;
        }
        // A descriptor is the lowest one free, so one this high means the reserve is reached.
        if (m_reserve > 0 && m_descriptorLimit > 0 && fd >= m_descriptorLimit - m_reserve &&
            !(m_makeRoom && m_makeRoom())) {
            ::close(fd);
            pauseAccepting(EMFILE);
            return;
        }
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(fd)) {
            ::close(fd);
            delete socket;
            continue;
        }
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
        if (std::exchange(m_acceptFailing, false))
            emit acceptResumed();
        emit connected(chosen, m_slots[size_t(chosen)].endpoint);
    }
}

void ModuleServer::attach(int slot, QTcpSocket *socket)
{
    Slot &s = m_slots[size_t(slot)];
    if (s.socket) {
        // Closed and silent: nothing of ours is inside its signals now, so it can go at once
        // rather than pile up with its buffers until the loop comes round.
        s.socket->disconnect(this);
        delete s.socket;
    }
    s.socket = socket;
    s.endpoint = endpointText(socket);
    s.connectionId = m_nextConnectionId++;
    socket->setParent(this);
    // A module that floods the tool fills this much and then waits on its own side.
    socket->setReadBufferSize(kReadBufferBytes);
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
        if (m_slots[size_t(slot)].connectionId != id)
            return;
        emit closed(slot, m_slots[size_t(slot)].endpoint);
        // A closed socket keeps its buffers until it is deleted; with connections coming and
        // going by the thousand, the slots must not keep them. The slot keeps its endpoint text.
        Slot &cur = m_slots[size_t(slot)];
        if (cur.connectionId == id && cur.socket) {
            cur.socket->disconnect(this);
            cur.socket->deleteLater(); // inside its own signal
            cur.socket = nullptr;
        }
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, slot, id](QAbstractSocket::SocketError e) {
        Slot &cur = m_slots[size_t(slot)];
        if (cur.connectionId != id || !cur.socket || e == QAbstractSocket::RemoteHostClosedError)
            return;
        emit errorOccurred(slot, cur.endpoint, cur.socket->errorString());
    });
}

} // namespace kx
