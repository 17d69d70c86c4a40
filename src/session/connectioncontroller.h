#pragma once
// The "TCP/IP" frame: local addresses, start and stop of the server, the client list and the
// connection reports in txtState and txtRecIP.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <optional>

class QListWidgetItem;

namespace kx {

class Session;

class ConnectionController : public QObject {
    Q_OBJECT
public:
    explicit ConnectionController(Session &session, QObject *parent = nullptr);

    // Fills Combo1 from the machine's addresses, or from the given list (tests).
    void fillAddressList(const std::optional<QStringList> &localAddressList = std::nullopt);
    void startListening();
    void stopListening();
    void CloseAllSockets();
    // The "allow" setting of setup.set: the networks modules may dial in from ("10.0.0.0/8;
    // 192.168.5.0/24"); absent or empty, every address. A value that cannot be read is reported in
    // *problems and lets no module in until it is mended.
    void useAllowSetting(const std::optional<QString> &value, QStringList *problems);

private:
    void removeEntry(const QString &endpoint);
    static constexpr int kEndpointRole = Qt::UserRole + 1;
    Session &m_session;
    QHash<QString, QListWidgetItem *> m_entries; // endpoint -> its entry in List1
    bool m_acceptPaused = false;
    QTimer m_giveBack; // after a storm of closed connections, free memory back to the system
};

} // namespace kx
