#pragma once
// Keeps the site overview up to date from what passes between the tool and its modules: who dials
// in and goes away, the device address each module tells, its replies, timeouts and CRC failures,
// and the readings of every read.

#include "site/sitemodel.h"

#include <QObject>
#include <QTimer>
#include <QMap>
#include <QStringList>
#include <optional>

namespace kx {

class AddressLearner;
class AlarmController;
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
    // The rows' alarm counts follow the alarms, live, and the patrol's modules are watched for
    // falling silent.
    void followAlarms(AlarmController &alarms);
    // The names file's name of the module on (or last on) that endpoint; empty when none.
    QString moduleNameAt(const QString &endpoint) const;
    // Opens "编辑名称" for the module of that row (the table's current one when -1); false when
    // the row has no module whose address is known.
    bool editNames(int row = -1);
    // Puts the names into names.ini as it is on disk now (its comments, order and other lines
    // stay) and shows them everywhere; false, after telling the operator, when the file cannot
    // be read or written.
    // A name given (empty: taken out of the module's own section) replaces the module's own;
    // channels by number from 1; position labels by (channel, position), channel 0 for the
    // label every channel shares.
    bool applyNames(const ModuleId &module, const std::optional<QString> &name,
                    const QMap<int, QString> &channelNames,
                    const QMap<std::pair<int, int>, QString> &positionNames = {});
    // Selects the List1 entry of the row's module when it is connected; false otherwise.
    bool selectInClientList(int row);

    SiteModel &model() { return *m_model; }
    AddressLearner &learner() { return *m_learner; }
    Patrol &patrol() { return *m_patrol; }

private:
    void fitColumns();
    void updateSummary();
    void updateAlarmCounts();
    AlarmController *m_alarms = nullptr;
    QTimer m_alarmCounts; // a burst of alarm changes is counted once
    QTimer m_fitColumns; // columns fitted to their contents when rows come, at most twice a second
    Session &m_session;
    SitePage *m_page = nullptr;
    SiteModel *m_model;
    AddressLearner *m_learner;
    Patrol *m_patrol;
};

} // namespace kx
