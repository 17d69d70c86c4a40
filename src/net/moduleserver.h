#pragma once
// The TCP server modules dial in to, with its array of client slots. A slot is reused by
// the next accept once its connection is closed; the slot count only grows.
//
// A connection is its descriptor and two notifiers, not a QTcpSocket: a socket keeps a 16 KB
// read chunk and a 32 KB write chunk for as long as it lives, which with a module per silo is
// most of what a module costs the tool. Bytes are read as they come and handed on; bytes to send
// wait here only until the line takes them.

#include "protocol/networks.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

class QSocketNotifier;

namespace kx {

// Raises the process's soft limit of open descriptors to its hard limit, so that as many modules
// get in as the system allows; returns the limit now in force.
long raiseDescriptorLimit();

class ModuleServer : public QObject {
    Q_OBJECT
public:
    explicit ModuleServer(QObject *parent = nullptr);
    ~ModuleServer() override;

    // Binds to address:port and listens; on failure *error says why and nothing changes.
    bool listen(const QString &address, quint16 port, QString *error = nullptr);
    bool isListening() const;
    quint16 serverPort() const;
    void closeServer();
    // Closes every client slot that is not closed.
    void closeAllClients();

    int clientSlotCount() const { return int(m_slots.size()); }
    bool isOpen(int slot) const;
    // Endpoint text of the slot's current or last connection.
    QString endpoint(int slot) const;
    // Lowest slot whose endpoint text equals text, -1 when none.
    int findByEndpoint(const QString &text) const;
    // Identifies the connection a slot holds; changes with every accept into the slot.
    quint64 connectionId(int slot) const;
    // The slot that still holds the connection, -1 when it is gone.
    int slotOfConnection(quint64 connectionId) const;
    // Bytes taken (they go out from the event loop), -1 when the slot is not connected. A write
    // that fails there closes the connection (closed() follows).
    qint64 send(int slot, const QByteArray &bytes);
    // Connections held open now.
    int openCount() const;

    // The networks modules may dial in from (default: every address). A connection from elsewhere
    // is closed as it is accepted, before it gets a slot, and reported with refused().
    void setAllowList(const AllowList &allow) { m_allow = allow; }
    const AllowList &allowList() const { return m_allow; }
    quint64 refusedCount() const { return m_refused; }

    // How long the server waits before accepting again after running out of descriptors.
    void setAcceptRetryInterval(int ms) { m_retry.setInterval(ms); }

    // Descriptors kept free for the rest of the program (its broker connection, its files): a
    // connection accepted into the last `count` below the process's limit counts as one the
    // process has no room for. 0, the default: modules may take every descriptor.
    void setDescriptorReserve(int count);
    // Asked when a module has no room: closes one connection of least worth and returns true,
    // or returns false when there is none to give up. Without it, or on false, accepting pauses
    // until the retry.
    void setMakeRoom(std::function<bool()> makeRoom) { m_makeRoom = std::move(makeRoom); }
    // Closes the slot's connection as the peer's close would (closed() follows).
    void closeClient(int slot);

    // The most read from one connection at a time; a module that floods the tool waits on its
    // own side while the rest is handled.
    static constexpr qint64 kReadBufferBytes = 64 * 1024;

signals:
    void listening(const QString &address, quint16 port);
    void listeningStopped();
    void connected(int slot, const QString &endpoint);
    void closed(int slot, const QString &endpoint);
    void errorOccurred(int slot, const QString &endpoint, const QString &description);
    void dataArrived(int slot, const QByteArray &bytes);
    // A module dialled in from outside the allow-list and was closed at once.
    void refused(const QString &endpoint);
    // Accepting failed; outOfDescriptors when the process or system has no descriptor left. The
    // server tries again after the retry interval.
    void acceptFailed(const QString &description, bool outOfDescriptors);
    // The first accept after a failure.
    void acceptResumed();
    // closeAllClients closed every connection at once, without a closed() for each.
    void allClientsClosed();

private:
    struct Slot {
        int fd = -1;
        QSocketNotifier *reader = nullptr;
        QSocketNotifier *writer = nullptr; // made with the first bytes to send
        QByteArray unsent;
        QString endpoint;
        quint64 connectionId = 0;
    };
    void acceptPending();
    void pauseAccepting(int error);
    void attach(int slot, int fd, const QString &endpoint);
    void readFrom(int slot, quint64 id);
    void writeUnsent(int slot, quint64 id);
    // Closes the descriptor and lets go of the notifiers (they may be inside their own signal).
    void release(Slot &s);
    // The connection ended: from the peer, a failure or closeClient. An error other than the
    // peer's close or reset is told first.
    void lose(int slot, int error);

    // The listening socket is our own rather than a QTcpServer's: QTcpServer keeps the first
    // error its socket engine ever saw, so after one harmless "try again" it takes running out
    // of descriptors for the same and spins on accept without telling anyone.
    int m_listenFd = -1;
    quint16 m_port = 0;
    QSocketNotifier *m_notifier = nullptr;
    std::vector<Slot> m_slots;
    quint64 m_nextConnectionId = 1;
    QTimer m_retry;
    bool m_acceptFailing = false;
    AllowList m_allow;
    quint64 m_refused = 0;
    int m_reserve = 0;
    long m_descriptorLimit = -1; // -1: none known
    std::function<bool()> m_makeRoom;
};

} // namespace kx
