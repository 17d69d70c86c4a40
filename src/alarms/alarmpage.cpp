/*
 * Builds the alarm page and the counter button that leads to it. The controller's change signal
 * reaches AlarmPage::changed(), which postpones the work or marks the page stale; refresh() then
 * rebuilds the module list, filters the engine's alarms and hands the result to m_model. Operator
 * actions run the other way: they pass alarm keys to the controller and refresh at once.
 * AlarmCounter listens to the same controller on its own and limits its own update rate, using
 * alarmTabIndex to find the page among the tabs.
 */
#include "alarms/alarmpage.h"

#include "alarms/alarmcontroller.h"
#include "session/dialogs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace kx {

namespace {

// Gives the field the label's text as its accessible name too, so a screen reader announces it.
// The buddy must exist before its label is made.
QLabel *labelFor(QWidget *buddy, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setBuddy(buddy);
    buddy->setAccessibleName(text);
    return l;
}

QPushButton *button(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(caption);
    return b;
}

// Sets the order of the kind list only. Each item carries its kind as data, so reordering here
// does not disturb filter(), but a kind left out cannot be chosen.
constexpr AlarmKind kKinds[] = {AlarmKind::HighHigh,   AlarmKind::High,         AlarmKind::Rise24h,
                                AlarmKind::SensorLost, AlarmKind::Unrecognised, AlarmKind::CommLoss};

} // namespace

AlarmPage::AlarmPage(AlarmController &controller, OperatorDialogs &dialogs, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("pageAlarms"));
    auto *layout = new QVBoxLayout(this);

    auto *filters = new QHBoxLayout;
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("cboAlarmKind"));
    // Index 0 means no restriction in this list, the state list and the module list; filter()
    // relies on it being first.
    m_kind->addItem(tr("全部"));
    for (AlarmKind k : kKinds)
        m_kind->addItem(alarmKindText(k), int(k));
    m_stateFilter = new QComboBox(this);
    m_stateFilter->setObjectName(QStringLiteral("cboAlarmState"));
    // The position in this list is the state number that AlarmFilter::accepts switches on, so the
    // order must not change on its own.
    m_stateFilter->addItems({tr("全部"), tr("未确认"), tr("报警中"),
                             tr("已确认"), tr("已搁置")});
    m_module = new QComboBox(this);
    m_module->setObjectName(QStringLiteral("cboAlarmModule"));
    m_module->addItem(tr("全部"));
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("txtAlarmFind"));
    m_text->setClearButtonEnabled(true);
    m_text->setPlaceholderText(tr("模块、通道或位置的名称"));
    filters->addWidget(labelFor(m_kind, tr("类型"), this));
    filters->addWidget(m_kind);
    filters->addWidget(labelFor(m_stateFilter, tr("状态"), this));
    filters->addWidget(m_stateFilter);
    filters->addWidget(labelFor(m_module, tr("模块"), this));
    filters->addWidget(m_module);
    filters->addWidget(labelFor(m_text, tr("查找"), this));
    filters->addWidget(m_text, 1);
    layout->addLayout(filters);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tblAlarms"));
    m_table->setAccessibleName(tr("报警列表"));
    m_table->setModel(&m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(AlarmModel::Raised, 170);
    m_table->setColumnWidth(AlarmModel::Module, 170);
    m_table->setColumnWidth(AlarmModel::Channel, 130);
    m_table->setColumnWidth(AlarmModel::Position, 110);
    layout->addWidget(m_table, 1);

    auto *actions = new QHBoxLayout;
    m_ack = button("cmdAlarmAck", tr("确认"), this);
    m_ack->setToolTip(tr("确认选中的报警"));
    m_ackAll = button("cmdAlarmAckAll", tr("全部确认"), this);
    m_ackAll->setToolTip(tr("确认列表中显示的全部报警"));
    m_shelveFor = new QComboBox(this);
    m_shelveFor->setObjectName(QStringLiteral("cboAlarmShelveFor"));
    // The item's data holds the minutes that shelveSelected() reads back. Hours come from integer
    // division, so 240 reads as 4 hours, and entries from 60 up need to be whole hours for the
    // caption to be exact.
    for (int minutes : kShelveMinutes)
        m_shelveFor->addItem(minutes < 60 ? tr("%1分钟").arg(minutes)
                                          : tr("%1小时").arg(minutes / 60),
                             minutes);
    m_shelveFor->setCurrentIndex(1);
    m_shelve = button("cmdAlarmShelve", tr("搁置"), this);
    m_shelve->setToolTip(tr("选中的报警在所选时间内不再提示"));
    m_unshelve = button("cmdAlarmUnshelve", tr("取消搁置"), this);
    m_export = button("cmdAlarmExport", tr("导出报警记录"), this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("lblAlarmSummary"));
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("lblAlarmState"));
    actions->addWidget(m_ack);
    actions->addWidget(m_ackAll);
    actions->addSpacing(20);
    actions->addWidget(labelFor(m_shelveFor, tr("搁置时长"), this));
    actions->addWidget(m_shelveFor);
    actions->addWidget(m_shelve);
    actions->addWidget(m_unshelve);
    actions->addSpacing(20);
    actions->addWidget(m_export);
    actions->addSpacing(20);
    actions->addWidget(m_summary);
    actions->addStretch(1);
    actions->addWidget(m_state);
    layout->addLayout(actions);

    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, &AlarmPage::refresh);
    connect(&m_controller, &AlarmController::alarmsChanged, this, &AlarmPage::changed);
    connect(&m_controller, &AlarmController::stateChanged, m_state, &QLabel::setText);
    // The signal reports only later changes, so the present text is fetched once here.
    m_state->setText(m_controller.stateText());
    // Connected only after the lists are filled, because adding the first item to an empty combo
    // box already emits currentIndexChanged, and refresh() needs widgets that are built later in
    // this constructor.
    for (QComboBox *box : {m_kind, m_stateFilter, m_module})
        connect(box, &QComboBox::currentIndexChanged, this, &AlarmPage::refresh);
    connect(m_text, &QLineEdit::textChanged, this, &AlarmPage::refresh);
    connect(m_ack, &QPushButton::clicked, this, &AlarmPage::acknowledgeSelected);
    connect(m_ackAll, &QPushButton::clicked, this, &AlarmPage::acknowledgeShown);
    connect(m_shelve, &QPushButton::clicked, this, &AlarmPage::shelveSelected);
    connect(m_unshelve, &QPushButton::clicked, this, &AlarmPage::unshelveSelected);
    connect(m_export, &QPushButton::clicked, this, &AlarmPage::exportJournal);
    refresh();
}

void AlarmPage::changed()
{
    // A page out of sight costs nothing while alarms come; it catches up when shown.
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    // The first change after a quiet spell shows at the next turn of the event loop (a flood of
    // one round of reads is one refresh); more changes soon after wait out kRefreshMs.
    if (!m_refreshTimer.isActive()) {
        // With the last refresh 300 ms ago the wait is kRefreshMs - 300; once kRefreshMs or more
        // has passed it is 0, which still goes through the event loop. A timer already running is
        // left alone, so further changes join the refresh it will bring.
        const qint64 since = m_lastRefresh.isValid() ? m_lastRefresh.elapsed() : kRefreshMs;
        m_refreshTimer.start(int(std::max<qint64>(0, kRefreshMs - since)));
    }
}

void AlarmPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_stale)
        refresh();
}

// Reads the criteria from the widgets each time, so there is no second copy to keep in step. An
// index of 0 or -1 leaves the kind or module unset, and text made only of blanks trims to empty
// and filters nothing.
AlarmFilter AlarmPage::filter() const
{
    AlarmFilter f;
    if (m_kind->currentIndex() > 0)
        f.kind = AlarmKind(m_kind->currentData().toInt());
    f.state = std::max(0, m_stateFilter->currentIndex());
    if (m_module->currentIndex() > 0)
        f.module = ModuleId::fromKey(m_module->currentData().toString());
    f.text = m_text->text().trimmed();
    return f;
}

// Offers the modules that have alarms in the engine, whatever the other filters hide, sorted by
// label. Rebuilds the list only when its keys or their order differ, and keeps the operator's
// choice by key, since its index may move.
void AlarmPage::refreshModules()
{
    QSet<QString> keys;
    QList<std::pair<QString, QString>> modules;
    for (const Alarm &a : m_controller.engine().alarms()) {
        const QString key = a.key.module.key();
        if (keys.contains(key))
            continue;
        keys.insert(key);
        modules.append({key, m_controller.names().moduleLabel(a.key.module)});
    }
    std::sort(modules.begin(), modules.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
    const QString current = m_module->currentIndex() > 0 ? m_module->currentData().toString() : QString();
    // The extra 1 is the entry for all modules: two modules need a count of 3, with their keys at
    // items 1 and 2. The list is left untouched when every key matches.
    bool same = m_module->count() == modules.size() + 1;
    for (qsizetype k = 0; same && k < modules.size(); ++k)
        same = m_module->itemData(int(k) + 1).toString() == modules[k].first;
    if (same)
        return;
    // clear(), addItem() and setCurrentIndex() would otherwise emit currentIndexChanged, which is
    // connected to refresh() and would re-enter it from here.
    const QSignalBlocker block(m_module);
    m_module->clear();
    m_module->addItem(tr("全部"));
    int select = 0;
    for (const auto &[key, label] : modules) {
        m_module->addItem(label, key);
        if (key == current)
            select = m_module->count() - 1;
    }
    // A module whose alarms are all gone stays chosen, so that its rows come back where they were.
    if (!current.isEmpty() && select == 0) {
        m_module->addItem(current, current);
        select = m_module->count() - 1;
    }
    m_module->setCurrentIndex(select);
}

void AlarmPage::refresh()
{
    // This refresh covers any that is still pending, so the timer is stopped and the interval is
    // counted from now.
    m_refreshTimer.stop();
    m_lastRefresh.start();
    m_stale = false;
    // Must run before filter(), which reads the module list that this may rebuild.
    refreshModules();
    // Must be read before setAlarms(), because the model reset clears the selection and the rows
    // may then hold other alarms.
    const QList<AlarmKey> selected = selectedKeys();
    const AlarmFilter f = filter();
    const SiteNames &names = m_controller.names();
    QList<Alarm> shown;
    const QList<Alarm> all = m_controller.engine().alarms();
    shown.reserve(all.size());
    for (const Alarm &a : all) {
        if (f.accepts(a, names))
            shown.append(a);
    }
    m_model.setAlarms(std::move(shown), &names);
    if (!selected.isEmpty()) {
        QItemSelection keep;
        for (const AlarmKey &k : selected) {
            const int row = m_model.rowOf(k);
            // Alarms no longer listed are dropped from the selection. The range spans all columns
            // because selectedRows(), used in selectedKeys(), reports only rows that are selected
            // in full.
            if (row >= 0)
                keep.select(m_model.index(row, 0), m_model.index(row, AlarmModel::ColumnCount - 1));
        }
        m_table->selectionModel()->select(keep, QItemSelectionModel::ClearAndSelect);
    }
    // The total and the unacknowledged count come from the engine and ignore the filters; only the
    // first number follows the list.
    m_summary->setText(tr("显示%1条，共%2条，未确认%3条")
                           .arg(m_model.rowCount())
                           .arg(all.size())
                           .arg(m_controller.engine().unacknowledgedCount()));
}

// Returns keys rather than rows, because a key still names the same alarm after the list has been
// rebuilt.
QList<AlarmKey> AlarmPage::selectedKeys() const
{
    QList<AlarmKey> keys;
    if (!m_table->selectionModel())
        return keys;
    for (const QModelIndex &i : m_table->selectionModel()->selectedRows())
        keys.append(m_model.alarmAt(i.row()).key);
    return keys;
}

// Takes the rows as of the last refresh, so an alarm raised since then and not yet listed is not
// acknowledged unseen by acknowledgeShown().
QList<AlarmKey> AlarmPage::shownKeys() const
{
    QList<AlarmKey> keys;
    for (const Alarm &a : m_model.alarms())
        keys.append(a.key);
    return keys;
}

void AlarmPage::acknowledgeSelected()
{
    m_controller.acknowledge(selectedKeys());
    // Refreshing directly shows the result at once instead of after the delay in changed(), and it
    // stops any refresh timer already running. The other operator actions on alarms do the same.
    refresh();
}

void AlarmPage::acknowledgeShown()
{
    m_controller.acknowledge(shownKeys());
    refresh();
}

void AlarmPage::shelveSelected()
{
    // The controller takes milliseconds: 30 minutes become 1800000. The 64-bit type keeps the
    // product from overflowing an int.
    const qint64 minutes = m_shelveFor->currentData().toInt();
    m_controller.shelve(selectedKeys(), minutes * 60000);
    refresh();
}

void AlarmPage::unshelveSelected()
{
    m_controller.unshelve(selectedKeys());
    refresh();
}

// Passes only the path to the controller, so the page's filters and selection have no influence on
// what is exported. An empty path from the dialog ends the export without a message.
void AlarmPage::exportJournal()
{
    FileDialogRequest request;
    request.title = tr("导出报警记录");
    request.directory = QDir::homePath();
    request.filters = {{tr("CSV文件（*.csv）"), QStringLiteral("*.csv")}};
    const QString path = m_dialogs.saveFileName(request);
    if (path.isEmpty())
        return;
    const JournalExportResult r = m_controller.exportJournal(path);
    // Success is reported in the state line, where the controller's next stateChanged replaces it;
    // a failure opens a message box.
    if (r.ok)
        m_state->setText(tr("已导出%1条报警记录").arg(r.rows));
    else
        m_dialogs.message(tr("系统提示"), tr("报警记录导出失败：%1").arg(r.error),
                          MsgIcon::Warning);
}

AlarmCounter::AlarmCounter(AlarmController &controller, QTabWidget *tabs, QWidget *parent)
    : QPushButton(parent)
{
    setObjectName(QStringLiteral("cmdAlarmCounter"));
    setFocusPolicy(Qt::TabFocus);
    setToolTip(tr("显示报警页"));
    m_wait.setSingleShot(true);
    // Shows m_next as it stands when the timer fires, so the latest count wins over the one that
    // started the wait.
    connect(&m_wait, &QTimer::timeout, this, [this] { show(m_next); });
    connect(&controller, &AlarmController::unacknowledgedChanged, this, &AlarmCounter::changed);
    // The tab is looked up at each click because its index can change and the page may be built
    // later. With null tabs the lookup gives -1 and the pointer is not used; otherwise tabs must
    // still exist when the button is clicked.
    connect(this, &QPushButton::clicked, this, [tabs] {
        if (const int k = alarmTabIndex(tabs); k >= 0)
            tabs->setCurrentIndex(k);
    });
    show(controller.engine().unacknowledgedCount());
}

QString alarmPageCaption()
{
    return QCoreApplication::translate("kx::AlarmPage", kAlarmPageCaptionSource);
}

// Searches in two passes, so a real page anywhere among the tabs wins over a tab that merely has
// its caption. Returns -1 for null tabs or when neither pass finds one.
int alarmTabIndex(const QTabWidget *tabs)
{
    if (!tabs)
        return -1;
    // The page itself once it is built, whatever wraps it and whatever its tab says.
    for (int k = 0; k < tabs->count(); ++k) {
        const QWidget *w = tabs->widget(k);
        if (w && (qobject_cast<const AlarmPage *>(w) || w->findChild<AlarmPage *>()))
            return k;
    }
    // Before that, its stand-in, by the caption the tab was given.
    for (int k = 0; k < tabs->count(); ++k) {
        // The caption may have been set translated or as the source constant, so both forms are
        // accepted.
        const QString text = tabs->tabText(k);
        if (text == alarmPageCaption() || text == kAlarmPageCaption)
            return k;
    }
    return -1;
}

QString AlarmCounter::textOf(int count)
{
    return tr("未确认报警 %1").arg(count);
}

void AlarmCounter::changed(int count, bool byOperator)
{
    // The operator's own change, and a change after a quiet spell, show at once; more soon after
    // show together when kShowMs has passed since the last.
    m_next = count;
    // Stopping the timer drops a wait begun by earlier changes, which this count already
    // supersedes.
    if (byOperator) {
        m_wait.stop();
        show(count);
        return;
    }
    if (m_wait.isActive())
        return;
    // With the last show 400 ms ago, the count waits kShowMs - 400. Before anything has been
    // shown, the full interval counts as passed.
    const qint64 since = m_shown.isValid() ? m_shown.elapsed() : kShowMs;
    if (since >= kShowMs)
        show(count);
    else
        m_wait.start(int(kShowMs - since));
}

void AlarmCounter::show(int count)
{
    // An unchanged count returns before m_shown is restarted, so it does not delay the next real
    // change.
    if (count == m_count)
        return;
    m_shown.start();
    const bool red = count > 0;
    const bool wasRed = m_count > 0;
    // A negative m_count means that no count has been shown yet, so the style is set even when the
    // first count is 0.
    const bool first = m_count < 0;
    m_count = count;
    setText(textOf(count));
    setAccessibleName(textOf(count));
    // The style changes only when the count crosses zero: going from 0 to 3 sets the red one,
    // while 3 to 5 changes just the text and spares the widget a new style sheet.
    if (first || red != wasRed) {
        setStyleSheet(red ? QStringLiteral("QPushButton { background-color: rgb(255, 0, 0); color: white; "
                                           "font-weight: bold; padding: 2px 10px; }")
                          : QStringLiteral("QPushButton { padding: 2px 10px; }"));
    }
}

} // namespace kx
