#pragma once

#include <QObject>

namespace kx {

class Session;

class ConfigController : public QObject {
    Q_OBJECT
public:
    explicit ConfigController(Session &session, QObject *parent = nullptr);

private:
    Session &m_session;
};

} // namespace kx
