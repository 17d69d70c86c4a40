#include "app/mainwindow.h"

#include "acquisition/acquisitioncontroller.h"
#include "acquisition/acquisitionpage.h"
#include "alarms/alarmcontroller.h"
#include "alarms/alarmpage.h"
#include "acquisition/valuegrid.h"
#include "acquisition/valuegroupview.h"
#include "commissioning/commissioningcontroller.h"
#include "commissioning/commissioningpage.h"
#include "config/configcontroller.h"
#include "config/configpage.h"
#include "history/historycontroller.h"
#include "history/historywriter.h"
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

#include <QAccessible>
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
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyleOptionTabWidgetFrame>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <vector>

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

// The window's client: the design's fixed arrangement, inside a scroll area so that a screen
// smaller than the design still reaches every control. The tab control keeps the size start-up
// gives it where the client has room for it, and is held inside the client where it has not;
// its pages then scroll.
class ClientArea : public QWidget {
public:
    using QWidget::QWidget;
    void setTab(QWidget *tab, QSize designSize, std::function<void(QSize)> fitted)
    {
        m_tab = tab;
        m_tabSize = designSize;
        m_fitted = std::move(fitted);
        fitTab();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        fitTab();
    }
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        fitTab();
    }

private:
    void fitTab()
    {
        // Before the window is shown its client has no size of its own yet.
        if (!m_tab || m_tabSize.isEmpty() || !isVisible())
            return;
        const QSize size(std::min(m_tabSize.width(), std::max(width() - m_tab->x(), 0)),
                         std::min(m_tabSize.height(), std::max(height() - m_tab->y(), 0)));
        if (size == m_tab->size())
            return;
        m_tab->resize(size);
        if (m_fitted)
            m_fitted(m_tabSize - size);
    }

    QWidget *m_tab = nullptr;
    QSize m_tabSize;
    std::function<void(QSize)> m_fitted;
};

// Modules that dial in and hang up by the thousand would each tell a screen reader of a row
// added, a row removed and a selection in List1, of text inserted, removed and a caret moved in
// the state log txtState, of the last connection's report in txtRecIP and of the site summary's
// new counts: one message on the accessibility bus each, and the window answers nothing else for
// as long as the bus takes. These widgets' events are held back instead, and the reader hears at
// most four times a second that the list's children changed, where the log's end now is, what
// the report now says and what the summary now reads; what the operator does in one of them with
// the focus on it is heard at once.
class ListEventCoalescer : public QObject {
public:
    ListEventCoalescer(QAbstractItemView *list, QPlainTextEdit *log, QObject *parent)
        : QObject(parent)
        , m_list(list)
        , m_log(log)
    {
        m_flush.setSingleShot(true);
        m_flush.setInterval(250);
        connect(&m_flush, &QTimer::timeout, this, &ListEventCoalescer::flush);
        s_instance = this;
        m_previous = QAccessible::installUpdateHandler(&ListEventCoalescer::handle);
    }
    // A line whose text, or a label whose name, changes with every connection.
    void holdBack(QWidget *w) { m_held.push_back({w, false, {}}); }
    ~ListEventCoalescer() override
    {
        if (s_instance != this)
            return;
        s_instance = nullptr;
        const QAccessible::UpdateHandler current = QAccessible::installUpdateHandler(m_previous);
        if (current != &ListEventCoalescer::handle)
            QAccessible::installUpdateHandler(current);
    }

private:
    static void handle(QAccessibleEvent *event)
    {
        if (s_instance)
            s_instance->take(event);
    }
    static bool from(QObject *object, QAbstractScrollArea *w)
    {
        return w && (object == w || object == w->viewport());
    }
    void take(QAccessibleEvent *event)
    {
        QObject *object = event->object();
        if (from(object, m_list) && !(event->type() == QAccessible::Focus && m_list->hasFocus())) {
            if (event->type() == QAccessible::TableModelChanged)
                dropListRows();
            m_listPending = true;
            if (!m_flush.isActive())
                m_flush.start();
            return;
        }
        if (from(object, m_log) && !m_log->hasFocus()) {
            m_logPending = true;
            if (!m_flush.isActive())
                m_flush.start();
            return;
        }
        if (object && object->isWidgetType()) {
            for (Held &h : m_held) {
                if (h.widget != object || !holds(h.widget.data(), event))
                    continue;
                if (!std::exchange(h.pending, true) && event->type() == QAccessible::TextUpdated)
                    h.toldText = static_cast<QAccessibleTextUpdateEvent *>(event)->textRemoved();
                if (!m_flush.isActive())
                    m_flush.start();
                return;
            }
        }
        forward(event);
    }
    static bool holds(QWidget *w, const QAccessibleEvent *event)
    {
        if (auto *line = qobject_cast<QLineEdit *>(w))
            return event->type() == QAccessible::TextUpdated && !line->hasFocus();
        return event->type() == QAccessible::NameChanged;
    }
    void forward(QAccessibleEvent *event)
    {
        if (m_previous) {
            m_previous(event);
            return;
        }
        // The toolkit applied a table's model change to its cache before calling the handler, and
        // the bus bridge ignores the event: sending it on would apply it twice.
        if (event->type() == QAccessible::TableModelChanged)
            return;
        QAccessible::installUpdateHandler(nullptr);
        QAccessible::updateAccessibility(event);
        QAccessible::installUpdateHandler(&ListEventCoalescer::handle);
    }
    // The toolkit keeps an accessible object for every row a reader was ever told of, and renumbers
    // them all on each row added or removed; the bus bridge tells of every row when told of a
    // reorder. Once rows come and go they are let go: each further change costs nothing in
    // proportion to the list, and the reader is told of the new rows when the changes are flushed.
    void dropListRows()
    {
        if (m_rowsDropped || !m_list)
            return;
        m_rowsDropped = true;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(m_list.data());
        if (QAccessibleTableInterface *table = iface ? iface->tableInterface() : nullptr) {
            QAccessibleTableModelChangeEvent reset(m_list.data(), QAccessibleTableModelChangeEvent::ModelReset);
            table->modelChange(&reset);
        }
    }
    void flush()
    {
        m_rowsDropped = false;
        const bool list = std::exchange(m_listPending, false);
        const bool log = std::exchange(m_logPending, false);
        if (!QAccessible::isActive())
            return;
        if (list && m_list) {
            QAccessibleEvent changed(m_list.data(), QAccessible::ObjectReorder);
            forward(&changed);
        }
        if (log && m_log) {
            QAccessibleTextCursorEvent moved(m_log.data(), m_log->textCursor().position());
            forward(&moved);
        }
        for (Held &h : m_held) {
            if (!std::exchange(h.pending, false) || !h.widget)
                continue;
            if (auto *line = qobject_cast<QLineEdit *>(h.widget.data())) {
                QAccessibleTextUpdateEvent updated(line, 0, std::exchange(h.toldText, {}), line->text());
                forward(&updated);
            } else {
                QAccessibleEvent renamed(h.widget.data(), QAccessible::NameChanged);
                forward(&renamed);
            }
        }
    }
    struct Held {
        QPointer<QWidget> widget;
        bool pending;
        QString toldText; // what the reader last heard of a line
    };

    static inline ListEventCoalescer *s_instance = nullptr;
    QPointer<QAbstractItemView> m_list;
    QPointer<QPlainTextEdit> m_log;
    bool m_listPending = false;
    bool m_logPending = false;
    bool m_rowsDropped = false;
    std::vector<Held> m_held;
    QAccessible::UpdateHandler m_previous = nullptr;
    QTimer m_flush;
};

QScrollArea *scrolled(QWidget *content, const QString &name)
{
    auto *area = new QScrollArea;
    area->setObjectName(name);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    return area;
}

// What of a page must be reachable: every control on it. The value grid's frame counts as far
// as its groups' captions and boxes reach; where the grid scrolls in the frame, the whole frame.
QRect reachOf(QWidget *page, const QWidget *grid, const std::array<QGroupBox *, kGroupCount> &groups)
{
    QRect reach;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(page) || w == grid || grid->isAncestorOf(w))
            continue;
        reach |= QRect(w->mapTo(page, QPoint(0, 0)), w->size());
    }
    if (grid->isVisibleTo(page) && grid->parentWidget() && page->isAncestorOf(grid)) {
        const QRect frame(grid->mapTo(page, QPoint(0, 0)), grid->size());
        QRect inside;
        if (const auto *area = qobject_cast<const QScrollArea *>(grid);
            area && area->widget()->minimumWidth() <= grid->width() &&
            area->widget()->minimumHeight() <= grid->height()) {
            for (QGroupBox *g : groups) {
                if (!g->isVisibleTo(page))
                    continue;
                QRect cells;
                for (const QWidget *view : g->findChildren<QWidget *>())
                    if (const auto *v = dynamic_cast<const ValueGroupView *>(view))
                        for (int k = 0; k < v->grid().positions(); ++k)
                            cells |= v->boxRect(k) | v->labelRect(k);
                inside |= QRect(g->mapTo(page, QPoint(0, 0)), QSize(g->width(), g->fontMetrics().height()));
                inside |= cells.translated(g->mapTo(page, QPoint(0, 0)));
            }
            inside = inside.adjusted(0, 0, 2, 2) & frame;
        } else {
            inside = frame;
        }
        reach |= inside;
    }
    return reach;
}

} // namespace

MainWindow::MainWindow(const MainWindowOptions &options, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(tr("KX90N网络型多通道温度采集模块"));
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
    m_commissioning = new CommissioningController(*m_session, this);
    m_commissioning->setOperatorName(options.currentUser);
    m_traffic = new TrafficController(*m_session, this);
    buildAlarms(options);
    connect(m_config, &ConfigController::settingsSaved, this, &MainWindow::applyGridSettings);
    m_site = new SiteController(*m_session, this);
    m_site->learner().setEnabled(options.learnAddresses);
    m_site->followAlarms(*m_alarms);
    // The patrol never reads faster than the history keeps: half the writer's queue is its limit.
    m_site->patrol().setRecorderBusy([history = m_history] {
        const HistoryWriter *writer = history->writer();
        return writer && !writer->hasFailed() && writer->queued() >= HistoryWriter::kDefaultCapacity / 2;
    });
    m_traffic->setModuleNamer([site = m_site](const QString &endpoint) { return site->moduleNameAt(endpoint); });
    startUp(options);
}

MainWindow::~MainWindow()
{
    // First, while the form and the session they use are whole: they write what is queued.
    delete m_alarms;
    m_alarms = nullptr;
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
    auto *central = new ClientArea;
    central->setObjectName(QStringLiteral("frmMainClient"));
    m_client = central;
    setCentralWidget(scrolled(central, QStringLiteral("frmMainScroll")));

    // Designed 25200 x 12990 twips, centred on the screen; start-up maximises it.
    resize(tw(25200), tw(12990));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    f.Frame1_1 = makeFrame(central, "Frame1_1", QStringLiteral("TCP/IP"), twRect(60, 0, 10600, 1850));
    makeLabel(f.Frame1_1, tr("本机IP"), twRect(150, 360, 800, 300));
    f.Combo1 = new QComboBox(f.Frame1_1);
    f.Combo1->setObjectName(QStringLiteral("Combo1"));
    f.Combo1->setEditable(false);
    f.Combo1->setGeometry(twRect(950, 300, 2300, 380));
    f.Combo1->setAccessibleName(tr("本机IP"));
    makeLabel(f.Frame1_1, tr("端口"), twRect(150, 840, 800, 300));
    f.Text2 = makeBox(f.Frame1_1, "Text2", QStringLiteral("10000"), twRect(950, 780, 1100, 380), tr("端口"));
    f.CmdListen = makeButton(f.Frame1_1, "CmdListen", tr("启动"), twRect(2200, 770, 1000, 400));
    f.cmdStopSock = makeButton(f.Frame1_1, "cmdStopSock", tr("停止"), twRect(3300, 770, 1000, 400));
    f.cmdStopSock->setEnabled(false);
    f.Picture2 = new Indicator(f.Frame1_1);
    f.Picture2->setGeometry(twRect(950, 1280, 450, 450));
    f.lblCounter = makeLabel(f.Frame1_1, QStringLiteral("0"), twRect(1600, 1330, 1200, 330), "lblCounter");
    f.lblCounter->setAlignment(Qt::AlignCenter);
    makeLabel(f.Frame1_1, tr("客户端"), twRect(4550, 360, 900, 300));
    f.List1 = new QListWidget(f.Frame1_1);
    f.List1->setObjectName(QStringLiteral("List1"));
    f.List1->setAccessibleName(tr("客户端"));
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

    f.Frame1_0 = makeFrame(central, "Frame1_0", tr("命令执行状态"), twRect(10760, 0, 14300, 1850));
    makeLabel(f.Frame1_0, tr("接收设备"), twRect(150, 360, 1000, 300));
    f.txtRecIP = makeBox(f.Frame1_0, "txtRecIP", QString(), twRect(1150, 300, 5200, 380), tr("接收设备"));
    f.Check1 = new QCheckBox(tr("十六进制"), f.Frame1_0);
    f.Check1->setObjectName(QStringLiteral("Check1"));
    f.Check1->setAccessibleName(tr("十六进制"));
    f.Check1->setChecked(true);
    f.Check1->setGeometry(twRect(6600, 330, 1500, 330));
    makeLabel(f.Frame1_0, tr("发送命令"), twRect(150, 820, 1000, 300));
    f.txtCommand =
        makeBox(f.Frame1_0, "txtCommand", QString(), twRect(1150, 760, 12950, 380), tr("发送命令"));
    makeLabel(f.Frame1_0, tr("接收命令"), twRect(150, 1280, 1000, 300));
    f.txtState = new QPlainTextEdit(f.Frame1_0);
    auto *coalescer = new ListEventCoalescer(f.List1, f.txtState, f.List1);
    f.txtState->setObjectName(QStringLiteral("txtState"));
    f.txtState->setAccessibleName(tr("接收命令"));
    f.txtState->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    f.txtState->setGeometry(twRect(1150, 1200, 12950, 580));

    f.SSTab2 = new TabControl(central);
    f.SSTab2->setObjectName(QStringLiteral("SSTab2"));
    f.SSTab2->move(tw(60), tw(1900));
    // The design's pages scroll where the window is smaller than the design; the later pages
    // lay themselves out in what they get.
    for (QWidget *page : {buildAcquisitionPage(f), buildSerialsPage(f), buildConfigPage(f)})
        m_designPages.push_back(page);
    f.SSTab2->addTab(scrolled(m_designPages[0], QStringLiteral("pageQueryScroll")), tr("数据查询"));
    f.SSTab2->addTab(scrolled(m_designPages[1], QStringLiteral("pageSensorScroll")), tr("传感器设置"));
    f.SSTab2->addTab(scrolled(m_designPages[2], QStringLiteral("pageConfigScroll")), tr("仪器设置"));
    // The pages beyond the first three are built when first shown; what they record runs from
    // the start without them.
    m_historyTab = new QWidget;
    f.SSTab2->addTab(m_historyTab, tr("历史数据"));
    connect(f.SSTab2, &QTabWidget::currentChanged, this, [this](int index) {
        QWidget *shown = m_form.SSTab2->widget(index);
        if (m_historyTab && shown == m_historyTab)
            buildHistoryPageNow();
        buildDeferred(shown);
    });
    m_trafficTab = defer(tr("通信记录"), [this] {
        m_trafficPage = new TrafficPage;
        m_traffic->attachPage(*m_trafficPage);
        return m_trafficPage;
    });
    m_commissioningTab = defer(tr("调试验收"), [this] {
        QWidget *page = buildCommissioningPage(m_commissioningForm);
        m_commissioning->attachForm(m_commissioningForm);
        return page;
    });
    coalescer->holdBack(f.txtRecIP);
    m_siteTab = defer(tr("站点总览"), [this, coalescer] {
        m_sitePage = new SitePage;
        coalescer->holdBack(m_sitePage->lblSiteSummary);
        m_site->attachPage(*m_sitePage);
        return m_sitePage;
    });
    f.SSTab2->setCurrentIndex(0);

    f.Timer2 = new QTimer(this);
    f.Timer2->setObjectName(QStringLiteral("Timer2"));
    f.Timer7 = new QTimer(this);
    f.Timer7->setObjectName(QStringLiteral("Timer7"));
    f.Timer5 = new QTimer(this);
    f.Timer5->setObjectName(QStringLiteral("Timer5"));
}

// Page "报警" after the other pages, built when first shown, and the counter of unacknowledged
// alarms in the tab strip's corner, outside the pages. The alarms run from here on, whether the
// page is built or not.
void MainWindow::buildAlarms(const MainWindowOptions &options)
{
    m_alarms = new AlarmController(*m_session, this);
    m_alarms->setOperatorName(options.currentUser);
    m_alarmTab = defer(alarmPageCaption(), [this] {
        m_alarmPage = new AlarmPage(*m_alarms, *m_dialogs);
        return m_alarmPage;
    });
    m_form.SSTab2->setCornerWidget(new AlarmCounter(*m_alarms, m_form.SSTab2, m_form.SSTab2), Qt::TopRightCorner);
}

QWidget *MainWindow::defer(const QString &caption, std::function<QWidget *()> build)
{
    auto *standIn = new QWidget;
    m_form.SSTab2->addTab(standIn, caption);
    m_deferred.emplace_back(standIn, std::move(build));
    return standIn;
}

void MainWindow::buildDeferred(QWidget *standIn)
{
    const auto it = std::find_if(m_deferred.begin(), m_deferred.end(),
                                 [&](const auto &d) { return d.first == standIn; });
    if (it == m_deferred.end())
        return;
    const std::function<QWidget *()> build = std::move(it->second);
    m_deferred.erase(it);
    replaceStandIn(standIn, build());
}

void MainWindow::replaceStandIn(QWidget *standIn, QWidget *page)
{
    QTabWidget *tabs = m_form.SSTab2;
    const int index = tabs->indexOf(standIn);
    const int current = tabs->currentIndex();
    {
        const QSignalBlocker block(tabs);
        tabs->insertTab(index, page, tabs->tabText(index));
        tabs->removeTab(index + 1);
        tabs->setCurrentIndex(current);
    }
    delete standIn;
}

CommissioningForm &MainWindow::commissioningForm()
{
    buildDeferred(m_commissioningTab);
    return m_commissioningForm;
}

TrafficController &MainWindow::traffic()
{
    buildDeferred(m_trafficTab);
    return *m_traffic;
}

SitePage &MainWindow::sitePage()
{
    buildDeferred(m_siteTab);
    return *m_sitePage;
}

AlarmPage &MainWindow::alarmPage()
{
    buildDeferred(m_alarmTab);
    return *m_alarmPage;
}

HistoryForm &MainWindow::historyForm()
{
    buildHistoryPageNow();
    return m_historyForm;
}

void MainWindow::buildHistoryPageNow()
{
    if (!m_historyTab)
        return;
    replaceStandIn(std::exchange(m_historyTab, nullptr), buildHistoryPage(m_historyForm));
    if (m_history)
        m_history->attachPage();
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
    // A window smaller than the screen (a title bar, a panel) holds the tab control inside it;
    // the value grid then takes what is left of Frame3 rather than hiding its last rows.
    const QSize frame3 = f.Frame3->size();
    updateReach();
    static_cast<ClientArea *>(m_client)->setTab(f.SSTab2, f.SSTab2->size(), [this, frame3](QSize cut) {
        const QSize size(std::max(frame3.width() - cut.width(), tw(2000)),
                         std::max(frame3.height() - cut.height(), tw(2000)));
        if (size == m_form.Frame3->size())
            return;
        m_form.Frame3->resize(size);
        m_acquisition->buildValueGrid();
        updateReach();
        // The scroll areas take the new least sizes now, not in rounds of the event loop that
        // a read would otherwise run into.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    });
    // 10: no serial port component; serialPortNumber is kept and nothing opens a port.
    // 11
    m_userTable = readUserTable(QDir(dir).filePath(QStringLiteral("login.set")), &m_startupProblems);
    const SetupSettings setup = SetupSettings::read(dir, &m_startupProblems);
    m_connections->useAllowSetting(setup.text(QStringLiteral("allow")), &m_startupProblems);
    m_traffic->capture().setBoundBytes(
        qint64(setup.whole(QStringLiteral("trafficCaptureMB"), kTrafficCaptureDefaultMB, 1, 1000000,
                           &m_startupProblems)) *
        1024 * 1024);
    const HistorySettings history = HistorySettings::read(setup, &m_startupProblems);
    m_session->setSuspectJump(history.suspectJump);
    m_history->start(history, &m_startupProblems);
    m_commissioning->setSettings(CommissioningController::readSettings(setup, &m_startupProblems));
    m_alarms->start(dir, AlarmSettings::read(setup, &m_startupProblems), m_history,
                    &m_startupProblems);
    m_site->loadNames(&m_startupProblems);
    m_site->patrol().setIntervalSeconds(setup.whole(QStringLiteral("patrolSeconds"), kDefaultPatrolSeconds,
                                                    kShortestPatrolSeconds, 1000000, &m_startupProblems));
    m_site->patrol().restore();

    for (const QString &told : options.toldProblems)
        m_startupProblems.removeAll(told);
    if (!m_startupProblems.isEmpty())
        m_dialogs->message(tr("系统提示"), m_startupProblems.join(QStringLiteral("\n")));
}

void MainWindow::applyGridSettings(qint16, qint16 channels, qint16 sensors)
{
    // Saved channel and sensor counts lay the grid out again at once; a read that runs keeps
    // the grid it started with, and the new one comes as soon as no read runs.
    m_pendingGrid = std::make_pair(channels, sensors);
    if (!m_gridRetry) {
        m_gridRetry = new QTimer(this);
        m_gridRetry->setInterval(100);
        connect(m_gridRetry, &QTimer::timeout, this, &MainWindow::applyPendingGrid);
    }
    m_gridRetry->start();
    applyPendingGrid();
}

void MainWindow::applyPendingGrid()
{
    if (!m_pendingGrid || m_acquisition->readsInProgress() > 0 || m_session->isWaiting())
        return;
    m_gridRetry->stop();
    const auto [n, s] = *std::exchange(m_pendingGrid, std::nullopt);
    ModuleSettings &m = m_session->settings;
    m.channelCount = n;
    m.sensorsPerChannel = s;
    // The read length follows, as start-up sets it from the same setting.
    m_form.txtDataLength->setText(QString::number(s));
    m_acquisition->buildValueGrid();
    updateReach();
}

void MainWindow::updateReach()
{
    const MainForm &f = m_form;
    for (QWidget *page : m_designPages)
        page->setMinimumSize(QSize(0, 0));
    for (QWidget *page : m_designPages) {
        const QRect reach = reachOf(page, f.Frame3, f.FrameShow);
        page->setMinimumSize(reach.right() + 1, reach.bottom() + 1);
    }
    // The client reaches the two frames at the top and enough of the tab control to show its
    // strip and the start of a page: the pages scroll themselves.
    const QRect top = f.Frame1_0->geometry() | f.Frame1_1->geometry();
    const int tabMinimum = f.SSTab2->y() + f.SSTab2->tabBar()->sizeHint().height() + 120;
    m_client->setMinimumSize(top.right() + 1 + tw(60), std::max(top.bottom() + 1, tabMinimum));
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
