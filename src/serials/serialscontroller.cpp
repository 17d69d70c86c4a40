#include "serials/serialscontroller.h"

#include "session/session.h"

namespace kx {

SerialsController::SerialsController(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
}

} // namespace kx
