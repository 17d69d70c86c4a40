/*
 * Accepts TCP connections on a raw non-blocking socket and keeps each in a numbered slot, driven
 * by socket notifiers on the event loop. A new peer passes the allow list and the descriptor
 * reserve, then takes the lowest free slot. What it sends goes straight out as dataArrived(),
 * while bytes for it queue in the slot until the socket takes them. A connection that ends by
 * itself or through closeClient() goes through lose(), which frees the slot and then signals;
 * closeAllClients() and the destructor free slots without closed().
 */
#include "net/moduleserver.h"

#include <QHostAddress>
#include <QSocketNotifier>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kx {

// Gives -1 both when the limit cannot be read and when it is unlimited. The limit is read again
// after the attempt to raise it, so a refused raise returns the old value.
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
    // One closed slot exists from the start, so clientSlotCount() is at least 1 and the first
    // connection lands in slot 0.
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
    for (Slot &s : m_slots)
        release(s);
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
    // Lets the port be bound again while connections of an earlier run still linger in TIME_WAIT.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(v4);
    // A long backlog: a burst of modules dialling in at once must not be turned away.
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) != 0 || ::listen(fd, 4096) != 0) {
        // The text is taken before close(), which may overwrite errno.
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return fail(why);
    }
    // With port 0 the system picks a free port, so the real one is read back for serverPort() and
    // listening().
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
    // The notifier goes before its descriptor is closed, so it does not watch a number the system
    // may hand out again.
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
    for (Slot &s : m_slots)
        release(s);
    emit allClientsClosed();
}

bool ModuleServer::isOpen(int slot) const
{
    return slot >= 0 && slot < clientSlotCount() && m_slots[size_t(slot)].fd >= 0;
}

int ModuleServer::openCount() const
{
    return int(std::count_if(m_slots.begin(), m_slots.end(), [](const Slot &s) { return s.fd >= 0; }));
}

QString ModuleServer::endpoint(int slot) const
{
    if (slot < 0 || slot >= clientSlotCount())
        return {};
    return m_slots[size_t(slot)].endpoint;
}

// Open slots alone are compared, because a closed slot keeps the endpoint text of its last
// connection.
int ModuleServer::findByEndpoint(const QString &text) const
{
    for (int i = 0; i < clientSlotCount(); ++i) {
        if (m_slots[size_t(i)].fd >= 0 && m_slots[size_t(i)].endpoint == text)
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
    // 0 is the id of a slot that has not held a connection yet, so it must not match one. A closed
    // slot keeps its last id, which is why a match below is still checked with isOpen().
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
    // Out from the event loop, as the toolkit's sockets do: a command's frame leaves once its
    // sender has gone on to its wait.
    Slot &s = m_slots[size_t(slot)];
    s.unsent.append(bytes);
    if (!s.writer) {
        s.writer = new QSocketNotifier(s.fd, QSocketNotifier::Write, this);
        const quint64 id = s.connectionId;
        connect(s.writer, &QSocketNotifier::activated, this, [this, slot, id] { writeUnsent(slot, id); });
    }
    s.writer->setEnabled(true);
    return bytes.size();
}

void ModuleServer::writeUnsent(int slot, quint64 id)
{
    if (connectionId(slot) != id || !isOpen(slot))
        return;
    Slot &s = m_slots[size_t(slot)];
    while (!s.unsent.isEmpty()) {
        const ssize_t n =
            ::send(s.fd, s.unsent.constData(), size_t(s.unsent.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        // A partial send leaves the rest at the front: of 1000 bytes with 400 taken, 600 remain
        // for the next pass.
        if (n >= 0) {
            s.unsent.remove(0, n);
            continue;
        }
        if (errno == EINTR)
            continue;
        // The socket's buffer is full. The writer stays enabled, so this method is called again
        // once there is room.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        // lose() drops the queue and clears the writer pointer, so the loop must not go on with
        // this slot.
        lose(slot, errno);
        return;
    }
    s.unsent = QByteArray(); // not its capacity either
    // A write notifier fires as long as the socket has room, so it would spin the event loop with
    // nothing to send. send() enables it again.
    s.writer->setEnabled(false);
}

void ModuleServer::readFrom(int slot, quint64 id)
{
    if (connectionId(slot) != id || !isOpen(slot))
        return;
    Slot &s = m_slots[size_t(slot)];
    // The count of waiting bytes sizes the buffer: 0 gives 1 byte, 300 gives 300, and 100000 is
    // capped at 65536, with the rest left for the next activation. A failed query counts as 0.
    int waiting = 0;
    if (::ioctl(s.fd, FIONREAD, &waiting) != 0)
        waiting = 0;
    // At least one byte, so that the peer's close is seen when nothing waits.
    QByteArray bytes(std::clamp<qsizetype>(waiting, 1, kReadBufferBytes), Qt::Uninitialized);
    ssize_t n;
    do
        n = ::recv(s.fd, bytes.data(), size_t(bytes.size()), 0);
    while (n < 0 && errno == EINTR);
    if (n > 0) {
        bytes.truncate(n);
        // Nothing touches the slot after this signal, as a receiver may close the connection from
        // inside it.
        emit dataArrived(slot, bytes);
    } else if (n == 0) {
        // A recv() of 0 bytes is the peer's orderly close, so no errorOccurred() goes out.
        lose(slot, 0);
    } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
        lose(slot, errno);
    }
}

// Can be called again on a freed slot without effect. Endpoint and connection id stay, so
// endpoint() and connectionId() still answer for the last connection.
void ModuleServer::release(Slot &s)
{
    for (QSocketNotifier *n : {s.reader, s.writer}) {
        if (n) {
            n->setEnabled(false); // off the descriptor before it closes
            n->deleteLater();
        }
    }
    s.reader = s.writer = nullptr;
    if (s.fd >= 0)
        ::close(s.fd);
    s.fd = -1;
    s.unsent = QByteArray();
}

void ModuleServer::lose(int slot, int error)
{
    // The slot is freed before the signals, so their receivers already see it as closed. The
    // endpoint is copied, so the text does not depend on what happens to the slot while they run.
    Slot &s = m_slots[size_t(slot)];
    release(s);
    const QString endpoint = s.endpoint;
    if (error != 0 && error != ECONNRESET && error != EPIPE)
        emit errorOccurred(slot, endpoint, QString::fromLocal8Bit(std::strerror(error)));
    emit closed(slot, endpoint);
}

void ModuleServer::setDescriptorReserve(int count)
{
    m_reserve = std::max(0, count);
    rlimit rl{};
    // The limit is read at this moment, so a raiseDescriptorLimit() made later has no effect on
    // the reserve until this is called again. With an unlimited or unreadable limit the value is
    // -1, which switches the reserve check off.
    m_descriptorLimit =
        ::getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY ? long(rl.rlim_cur) : -1;
}

void ModuleServer::closeClient(int slot)
{
    if (slot < 0 || slot >= clientSlotCount())
        return;
    if (isOpen(slot))
        lose(slot, 0);
}

void ModuleServer::pauseAccepting(int error)
{
    // Keep listening, stop asking until the retry, so that the waiting connection is not spun on.
    m_notifier->setEnabled(false);
    m_retry.start();
    // Remembered so that the next connection accepted, kept or refused by the allow list, reports
    // acceptResumed() once.
    m_acceptFailing = true;
    // A shortage of buffers or memory is reported with the same flag as a shortage of descriptors.
    emit acceptFailed(QString::fromLocal8Bit(std::strerror(error)),
                      error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM);
}

void ModuleServer::acceptPending()
{
    // Empties the whole backlog in one call. The descriptor is tested on every pass because a
    // receiver of the signals below may call closeServer().
    while (m_listenFd >= 0) {
        sockaddr_in peer{};
        socklen_t peerLength = sizeof peer;
        const int fd = ::accept4(m_listenFd, reinterpret_cast<sockaddr *>(&peer), &peerLength,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // Copied at once, since later calls, m_makeRoom among them, may change errno.
            const int e = errno;
            if (e == EAGAIN || e == EWOULDBLOCK)
                return;
            if (e == EINTR || e == ECONNABORTED || e == EPROTO)
                continue; // that one connection is gone; the next may be fine
            // The waiting connection is still in the backlog, so once m_makeRoom has closed
            // another one, accept is simply tried again.
            if ((e == EMFILE || e == ENFILE) && m_makeRoom && m_makeRoom())
                continue;
            pauseAccepting(e); // out of descriptors, or another failure that time may mend
            return;
        }
        // Turned into host byte order, the form in which the allow list and ipv4Text() are given
        // it.
        const quint32 peerAddress = ntohl(peer.sin_addr.s_addr);
        if (peer.sin_family != AF_INET || !m_allow.allows(peerAddress)) {
            ::close(fd);
            ++m_refused;
            // Even a peer that is turned away shows that accepting works again.
            if (std::exchange(m_acceptFailing, false))
                emit acceptResumed();
            emit refused(ipv4Text(peerAddress) + u':' + QString::number(ntohs(peer.sin_port)));
            continue;
        }
        // A descriptor is the lowest one free, so one this high means the reserve is reached.
        if (m_reserve > 0 && m_descriptorLimit > 0 && fd >= m_descriptorLimit - m_reserve &&
            !(m_makeRoom && m_makeRoom())) {
            ::close(fd);
            // The accept itself worked, but EMFILE makes the pause and its signal the same as for
            // a real shortage.
            pauseAccepting(EMFILE);
            return;
        }
        // Searched only after m_makeRoom has had its turn, so a slot it has just freed can be
        // taken.
        int chosen = -1;
        for (int i = 0; i < clientSlotCount(); ++i) {
            if (m_slots[size_t(i)].fd < 0) {
                chosen = i;
                break;
            }
        }
        if (chosen < 0) {
            // Growing the vector may move every Slot, so a Slot reference must not be kept across
            // an accept.
            m_slots.push_back({});
            chosen = clientSlotCount() - 1;
        }
        attach(chosen, fd, ipv4Text(peerAddress) + u':' + QString::number(ntohs(peer.sin_port)));
        // acceptResumed() goes out before connected(), when the slot is already filled and usable.
        if (std::exchange(m_acceptFailing, false))
            emit acceptResumed();
        emit connected(chosen, m_slots[size_t(chosen)].endpoint);
    }
}

void ModuleServer::attach(int slot, int fd, const QString &endpoint)
{
    Slot &s = m_slots[size_t(slot)];
    s.fd = fd;
    s.endpoint = endpoint;
    // Ids count up from 1 and differ for each accept, even into the same slot.
    s.connectionId = m_nextConnectionId++;
    s.reader = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    // The callback holds the slot number and id, not a reference: the vector may move, and the
    // slot may pass to another connection. readFrom() then sees a different id and returns.
    const quint64 id = s.connectionId;
    connect(s.reader, &QSocketNotifier::activated, this, [this, slot, id] { readFrom(slot, id); });
}

} // namespace kx
