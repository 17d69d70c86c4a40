#include "config/configcontroller.h"

#include "session/session.h"

namespace kx {

ConfigController::ConfigController(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
}

} // namespace kx
