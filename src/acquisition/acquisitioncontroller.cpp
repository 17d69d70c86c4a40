#include "acquisition/acquisitioncontroller.h"

#include "session/session.h"

namespace kx {

AcquisitionController::AcquisitionController(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
}

void AcquisitionController::buildValueGrid() {}

} // namespace kx
