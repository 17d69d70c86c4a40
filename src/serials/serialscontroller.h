#pragma once

#include <QObject>

namespace kx {

class Session;

class SerialsController : public QObject {
    Q_OBJECT
public:
    explicit SerialsController(Session &session, QObject *parent = nullptr);

private:
    Session &m_session;
};

} // namespace kx
