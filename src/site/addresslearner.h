#pragma once
// Learns the device address of every module that dials in: the wildcard address read, sent as an
// exchange of the tool's own once the operator's commands leave the line free.

#include <QObject>
#include <QString>
#include <unordered_map>

namespace kx {

class Session;

class AddressLearner : public QObject {
    Q_OBJECT
public:
    // How long the reply is waited for, and how often a module is asked before it counts as
    // not answering.
    static constexpr int kWaitMs = 1000;
    static constexpr int kTries = 3;

    explicit AddressLearner(Session &session, QObject *parent = nullptr);
    // Off, modules that dial in are not asked (the command pages alone talk to them).
    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }

signals:
    void learned(quint64 connection, int address);
    // Every try went unanswered, or the module went away first.
    void notLearned(quint64 connection);

private:
    void ask(quint64 connection);
    Session &m_session;
    bool m_enabled = true;
    std::unordered_map<quint64, int> m_tries;
};

} // namespace kx
