#pragma once
// Keeps the site overview up to date from what passes between the tool and its modules: who dials
// in and goes away, the device address each module tells, its replies, timeouts and CRC failures,
// and the readings of every read.

#include "site/sitemodel.h"

#include <QObject>
#include <QStringList>

namespace kx {

class AddressLearner;
class Patrol;
class Session;
class SitePage;

class SiteController : public QObject {
    Q_OBJECT
public:
    // The overview is kept from here on; its page comes when first shown (attachPage).
    explicit SiteController(Session &session, QObject *parent = nullptr);

    // Shows the overview on page, from what was kept so far on.
    void attachPage(SitePage &page);

    // Reads names.ini of the settings directory; what cannot be taken is added to *problems.
    void loadNames(QStringList *problems);
    // Selects the List1 entry of the row's module when it is connected; false otherwise.
    bool selectInClientList(int row);

    SiteModel &model() { return *m_model; }
    AddressLearner &learner() { return *m_learner; }
    Patrol &patrol() { return *m_patrol; }

private:
    void updateSummary();
    Session &m_session;
    SitePage *m_page = nullptr;
    SiteModel *m_model;
    AddressLearner *m_learner;
    Patrol *m_patrol;
};

} // namespace kx
