#pragma once

#include <QObject>

namespace kx {

class Session;

class AcquisitionController : public QObject {
    Q_OBJECT
public:
    explicit AcquisitionController(Session &session, QObject *parent = nullptr);

    // Lays out the value grid inside Frame3 once, from the settings read at start-up.
    void buildValueGrid();

private:
    Session &m_session;
};

} // namespace kx
