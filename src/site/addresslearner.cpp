#include "site/addresslearner.h"

#include "protocol/addressframes.h"
#include "session/session.h"

namespace kx {

AddressLearner::AddressLearner(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    ModuleServer &server = session.server();
    connect(&server, &ModuleServer::connected, this, [this](int slot, const QString &) {
        if (!m_enabled)
            return;
        const quint64 connection = m_session.server().connectionId(slot);
        m_tries[connection] = 0;
        m_session.whenIdle([this, connection] { ask(connection); });
    });
}

void AddressLearner::ask(quint64 connection)
{
    const int slot = m_session.server().slotOfConnection(connection);
    if (slot < 0 || m_session.quietInWait(connection)) {
        if (slot < 0 && m_tries.erase(connection))
            emit notLearned(connection);
        return;
    }
    ++m_tries[connection];
    const bool sent = m_session.sendQuiet(slot, readAddressFrame(), kWaitMs, [this, connection](const ReplyEvent *reply) {
        const auto address = reply ? reportedAddress(reply->bytes, kReadAddressFunction) : std::nullopt;
        if (address) {
            m_tries.erase(connection);
            emit learned(connection, *address);
            return;
        }
        const bool gone = m_session.server().slotOfConnection(connection) < 0;
        if (gone || m_tries[connection] >= kTries) {
            m_tries.erase(connection);
            emit notLearned(connection);
            return;
        }
        m_session.whenIdle([this, connection] { ask(connection); });
    });
    if (!sent) // text mode, or the send failed: nothing can be learned on this connection now
        m_tries.erase(connection);
}

} // namespace kx
