#pragma once
// frmMain: the main window with its pages, start-up and shutdown.

#include "app/startupfiles.h"
#include "commissioning/commissioningpage.h"
#include "history/historypage.h"
#include "session/mainform.h"

#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace kx {

class AcquisitionController;
class AlarmController;
class AlarmPage;
class CommissioningController;
class ConfigController;
class ConnectionController;
class HistoryController;
class OperatorDialogs;
class SerialsController;
class Session;
class SiteController;
class SitePage;
class TrafficController;
class TrafficPage;

struct MainWindowOptions {
    QString settingsDir;
    // The machine's address list unless given (tests, and the simulated-network runs).
    std::optional<QStringList> localAddressList;
    // The application's message boxes and file dialogs unless given.
    OperatorDialogs *dialogs = nullptr;
    // The user who logged in (the operator a commissioning report names).
    QString currentUser = {};
    // The site overview learns the device address of every module that dials in, by an exchange
    // of its own beside the operator's commands. Off, only the command pages talk to the modules.
    bool learnAddresses = false;
    // Problems with the settings files the operator was shown already (by the login dialog, which
    // reads the user file too): not shown a second time.
    QStringList toldProblems = {};
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(const MainWindowOptions &options, QWidget *parent = nullptr);
    ~MainWindow() override;

    MainForm &form() { return m_form; }
    Session &session() { return *m_session; }
    ConnectionController &connections() { return *m_connections; }
    AcquisitionController &acquisition() { return *m_acquisition; }
    ConfigController &config() { return *m_config; }
    SerialsController &serials() { return *m_serials; }
    HistoryController &history() { return *m_history; }
    // Builds page "历史数据" when it is not yet: it is built on its first show.
    HistoryForm &historyForm();
    CommissioningController &commissioning() { return *m_commissioning; }
    CommissioningForm &commissioningForm(); // its page is built and in its tab from here on
    TrafficController &traffic(); // its page is built and in its tab from here on
    AlarmController &alarms() { return *m_alarms; }
    SiteController &site() { return *m_site; }
    SitePage &sitePage(); // its page is built and in its tab from here on
    AlarmPage &alarmPage(); // the same
    const UserTable &userTable() const { return m_userTable; }
    const QStringList &startupProblems() const { return m_startupProblems; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildForm();
    void buildAlarms(const MainWindowOptions &options);
    void startUp(const MainWindowOptions &options);
    void buildHistoryPageNow();
    // A page built when its tab is first chosen: until then a bare stand-in holds the tab.
    QWidget *defer(const QString &caption, std::function<QWidget *()> build);
    void buildDeferred(QWidget *standIn);
    // The page takes the stand-in's tab; the tab is the same to everyone watching it.
    void replaceStandIn(QWidget *standIn, QWidget *page);
    // The least size of the client and of each design page: every control on it reachable.
    void updateReach();
    void applyGridSettings(qint16 defaultAddress, qint16 channels, qint16 sensors);
    void applyPendingGrid();

    MainForm m_form;
    QWidget *m_client = nullptr;
    std::vector<QWidget *> m_designPages;
    std::optional<std::pair<qint16, qint16>> m_pendingGrid;
    QTimer *m_gridRetry = nullptr;
    std::unique_ptr<OperatorDialogs> m_ownDialogs;
    OperatorDialogs *m_dialogs;
    Session *m_session = nullptr;
    ConnectionController *m_connections = nullptr;
    AcquisitionController *m_acquisition = nullptr;
    ConfigController *m_config = nullptr;
    SerialsController *m_serials = nullptr;
    HistoryForm m_historyForm;
    QWidget *m_historyTab = nullptr; // stands in its tab until the page is built
    std::vector<std::pair<QWidget *, std::function<QWidget *()>>> m_deferred; // stand-in, builder
    QWidget *m_siteTab = nullptr;
    QWidget *m_alarmTab = nullptr;
    AlarmPage *m_alarmPage = nullptr;
    HistoryController *m_history = nullptr;
    QWidget *m_commissioningTab = nullptr;
    CommissioningForm m_commissioningForm;
    CommissioningController *m_commissioning = nullptr;
    QWidget *m_trafficTab = nullptr;
    TrafficPage *m_trafficPage = nullptr;
    TrafficController *m_traffic = nullptr;
    AlarmController *m_alarms = nullptr;
    SitePage *m_sitePage = nullptr;
    SiteController *m_site = nullptr;
    UserTable m_userTable;
    QStringList m_startupProblems;
    bool m_closed = false;
};

} // namespace kx
