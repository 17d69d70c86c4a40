#include "app/mainwindow.h"

#include "acquisition/acquisitioncontroller.h"
#include "acquisition/acquisitionpage.h"
#include "commissioning/commissioningcontroller.h"
#include "commissioning/commissioningpage.h"
#include "config/configcontroller.h"
#include "config/configpage.h"
#include "history/historycontroller.h"
#include "serials/serialscontroller.h"
#include "serials/serialspage.h"
#include "session/connectioncontroller.h"
#include "session/dialogs.h"
#include "session/indicator.h"
#include "session/session.h"
#include "session/setupsettings.h"
#include "session/twips.h"
#include "site/addresslearner.h"
#include "site/patrol.h"
#include "site/sitecontroller.h"
#include "site/sitepage.h"
#include "traffic/trafficcontroller.h"
#include "traffic/trafficpage.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionTabWidgetFrame>
#include <QTabWidget>
#include <QTimer>

namespace kx {

namespace {

// SSTab2: a tab control that tells the size of its pages before it is first shown. Its pages
// are the control less the tab strip and the frame around them.
class TabControl : public QTabWidget {
public:
    using QTabWidget::QTabWidget;
    QSize pageSize() const
    {
        QStyleOptionTabWidgetFrame option;
        initStyleOption(&option);
        return style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this).size();
    }
};

} // namespace

MainWindow::MainWindow(const MainWindowOptions &options, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("KX90N网络型多通道温度采集模块"));
    if (options.dialogs) {
        m_dialogs = options.dialogs;
    } else {
        m_ownDialogs = std::make_unique<QtDialogs>(this);
        m_dialogs = m_ownDialogs.get();
    }
    buildForm();
    m_session = new Session(m_form, *m_dialogs, options.settingsDir, this);
    m_connections = new ConnectionController(*m_session, this);
    m_acquisition = new AcquisitionController(*m_session, this);
    m_config = new ConfigController(*m_session, this);
    m_serials = new SerialsController(*m_session, this);
    m_history = new HistoryController(*m_session, m_historyForm, this);
    m_commissioning = new CommissioningController(*m_session, m_commissioningForm, this);
    m_commissioning->setOperatorName(options.currentUser);
    m_traffic = new TrafficController(*m_session, *m_trafficPage, this);
    m_site = new SiteController(*m_session, *m_sitePage, this);
    m_site->learner().setEnabled(options.learnAddresses);
    startUp(options);
}

MainWindow::~MainWindow()
{
    // First, while the form and the session it uses are whole: it writes what is queued.
    delete m_history;
    m_history = nullptr;
    if (!m_closed)
        m_connections->CloseAllSockets();
    m_session->shutdown();
}

void MainWindow::buildForm()
{
    MainForm &f = m_form;
    f.frmMain = this;
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("frmMainClient"));
    setCentralWidget(central);

    // Designed 25200 x 12990 twips, centred on the screen; start-up maximises it.
    resize(tw(25200), tw(12990));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    f.Frame1_1 = makeFrame(central, "Frame1_1", QStringLiteral("TCP/IP"), twRect(60, 0, 10600, 1850));
    makeLabel(f.Frame1_1, QStringLiteral("本机IP"), twRect(150, 360, 800, 300));
    f.Combo1 = new QComboBox(f.Frame1_1);
    f.Combo1->setObjectName(QStringLiteral("Combo1"));
    f.Combo1->setEditable(false);
    f.Combo1->setGeometry(twRect(950, 300, 2300, 380));
    f.Combo1->setAccessibleName(QStringLiteral("本机IP"));
    makeLabel(f.Frame1_1, QStringLiteral("端口"), twRect(150, 840, 800, 300));
    f.Text2 = makeBox(f.Frame1_1, "Text2", QStringLiteral("10000"), twRect(950, 780, 1100, 380),
                      QStringLiteral("端口"));
    f.CmdListen = makeButton(f.Frame1_1, "CmdListen", QStringLiteral("启动"), twRect(2200, 770, 1000, 400));
    f.cmdStopSock =
        makeButton(f.Frame1_1, "cmdStopSock", QStringLiteral("停止"), twRect(3300, 770, 1000, 400));
    f.cmdStopSock->setEnabled(false);
    f.Picture2 = new Indicator(f.Frame1_1);
    f.Picture2->setGeometry(twRect(950, 1280, 450, 450));
    f.lblCounter = makeLabel(f.Frame1_1, QStringLiteral("0"), twRect(1600, 1330, 1200, 330), "lblCounter");
    f.lblCounter->setAlignment(Qt::AlignCenter);
    makeLabel(f.Frame1_1, QStringLiteral("客户端"), twRect(4550, 360, 900, 300));
    f.List1 = new QListWidget(f.Frame1_1);
    f.List1->setObjectName(QStringLiteral("List1"));
    f.List1->setAccessibleName(QStringLiteral("客户端"));
    f.List1->setGeometry(twRect(5450, 300, 5000, 1450));
    // An entry selected without a click (a screen reader, Ctrl+Space) becomes the current one
    // too, so that the commands take the entry the operator selected.
    connect(f.List1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [list = f.List1](const QItemSelection &selected) {
                if (selected.indexes().isEmpty())
                    return;
                const QModelIndex index = selected.indexes().constFirst();
                if (list->currentIndex() != index)
                    list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            });

    f.Frame1_0 =
        makeFrame(central, "Frame1_0", QStringLiteral("命令执行状态"), twRect(10760, 0, 14300, 1850));
    makeLabel(f.Frame1_0, QStringLiteral("接收设备"), twRect(150, 360, 1000, 300));
    f.txtRecIP =
        makeBox(f.Frame1_0, "txtRecIP", QString(), twRect(1150, 300, 5200, 380), QStringLiteral("接收设备"));
    f.Check1 = new QCheckBox(QStringLiteral("十六进制"), f.Frame1_0);
    f.Check1->setObjectName(QStringLiteral("Check1"));
    f.Check1->setAccessibleName(QStringLiteral("十六进制"));
    f.Check1->setChecked(true);
    f.Check1->setGeometry(twRect(6600, 330, 1500, 330));
    makeLabel(f.Frame1_0, QStringLiteral("发送命令"), twRect(150, 820, 1000, 300));
    f.txtCommand = makeBox(f.Frame1_0, "txtCommand", QString(), twRect(1150, 760, 12950, 380),
                           QStringLiteral("发送命令"));
    makeLabel(f.Frame1_0, QStringLiteral("接收命令"), twRect(150, 1280, 1000, 300));
    f.txtState = new QPlainTextEdit(f.Frame1_0);
    f.txtState->setObjectName(QStringLiteral("txtState"));
    f.txtState->setAccessibleName(QStringLiteral("接收命令"));
    f.txtState->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    f.txtState->setGeometry(twRect(1150, 1200, 12950, 580));

    f.SSTab2 = new TabControl(central);
    f.SSTab2->setObjectName(QStringLiteral("SSTab2"));
    f.SSTab2->move(tw(60), tw(1900));
    f.SSTab2->addTab(buildAcquisitionPage(f), QStringLiteral("数据查询"));
    f.SSTab2->addTab(buildSerialsPage(f), QStringLiteral("传感器设置"));
    f.SSTab2->addTab(buildConfigPage(f), QStringLiteral("仪器设置"));
    f.SSTab2->addTab(buildHistoryPage(m_historyForm), QStringLiteral("历史数据"));
    m_trafficPage = new TrafficPage;
    f.SSTab2->addTab(m_trafficPage, QStringLiteral("通信记录"));
    f.SSTab2->addTab(buildCommissioningPage(m_commissioningForm), QStringLiteral("调试验收"));
    m_sitePage = new SitePage;
    f.SSTab2->addTab(m_sitePage, QStringLiteral("站点总览"));
    f.SSTab2->setCurrentIndex(0);

    f.Timer2 = new QTimer(this);
    f.Timer2->setObjectName(QStringLiteral("Timer2"));
    f.Timer7 = new QTimer(this);
    f.Timer7->setObjectName(QStringLiteral("Timer7"));
    f.Timer5 = new QTimer(this);
    f.Timer5->setObjectName(QStringLiteral("Timer5"));
}

void MainWindow::startUp(const MainWindowOptions &options)
{
    MainForm &f = m_form;
    Session &s = *m_session;
    const QString dir = options.settingsDir;

    // 1
    setWindowState(windowState() | Qt::WindowMaximized);
    // 2, 3
    const CommSettings comm = readCommSettings(dir, &m_startupProblems);
    s.serialPortNumber = comm.serialPortNumber;
    s.settings = readModuleSettings(dir, &m_startupProblems);
    const ModuleSettings &m = s.settings;
    // 4
    m_connections->fillAddressList(options.localAddressList);
    // 5: the server starts with one client slot.
    // 6
    const QString address = QString::number(m.defaultAddress);
    for (QLineEdit *box : {f.txtStationID, f.txtObjStationID, f.txtSetID[0], f.txtSta, f.txtDoADDress,
                           f.txtInputAddid, f.txtSearchAdd})
        box->setText(address);
    f.txtChnnelNum->setText(QString::number(m.channelCount));
    f.txtMaxofSensor->setText(QString::number(m.sensorsPerChannel));
    f.txtDataLength->setText(QString::number(m.sensorsPerChannel));
    f.txtModuleNum->setText(QString::number(m.moduleCount));
    // 7
    if (m.channelCount == 1) {
        f.txtObjChnid->setText(QStringLiteral("1"));
        f.txtChnId->setText(QStringLiteral("1"));
    }
    // 8
    QSize screenPx(1680, 866);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        screenPx = screen->geometry().size();
    const double ppt = pixelsPerTwip();
    const double screenW = screenPx.width() / ppt;
    const double screenH = screenPx.height() / ppt;
    const double tabW = screenW - 100;
    const double tabH = screenH - 2000;
    f.SSTab2->resize(tw(tabW), tw(tabH));
    // The design counts the tab strip into the page; here the page is the tab control less its
    // strip and frame, and Frame3 keeps the design's margin of 150 below it inside the page.
    const double pageH = static_cast<TabControl *>(f.SSTab2)->pageSize().height() / ppt;
    f.Frame3->resize(tw(tabW - 100), tw(pageH - 1350));
    // 9
    m_acquisition->buildValueGrid();
    // 10: no serial port component; serialPortNumber is kept and nothing opens a port.
    // 11
    m_userTable = readUserTable(QDir(dir).filePath(QStringLiteral("login.set")), &m_startupProblems);
    const SetupSettings setup = SetupSettings::read(dir, &m_startupProblems);
    m_connections->useAllowSetting(setup.text(QStringLiteral("allow")), &m_startupProblems);
    const HistorySettings history = HistorySettings::read(setup, &m_startupProblems);
    m_history->start(history, &m_startupProblems);
    m_commissioning->setSuspectJump(history.suspectJump);
    m_site->loadNames(&m_startupProblems);
    m_site->patrol().setIntervalSeconds(setup.whole(QStringLiteral("patrolSeconds"), kDefaultPatrolSeconds,
                                                    kShortestPatrolSeconds, 1000000, &m_startupProblems));
    m_site->patrol().restore();

    if (!m_startupProblems.isEmpty())
        m_dialogs->message(QStringLiteral("系统提示"), m_startupProblems.join(QStringLiteral("\n")));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_closed) {
        m_closed = true;
        m_session->shutdown();
        m_connections->CloseAllSockets();
    }
    QMainWindow::closeEvent(event);
}

} // namespace kx
