/*
 * Records the session's readings and runs the history page over the same database. Each reply
 * becomes a record with its suspicion marks and is queued to m_writer, while the page's queries go
 * through m_reader. start() decides by the file's layout whether to record, only to read, or to
 * wait for a conversion; the page may be attached before or after that, since state text and
 * enabling are kept in members. On the page the chosen module fills the channel list and the
 * chosen channels fill the position list; trend and export take their selection from these
 * widgets. Writer signals and short timers keep the module list and map current.
 */
#include "history/historycontroller.h"

#include "acquisition/valuegrid.h"
#include "history/csvexport.h"
#include "history/historywriter.h"
#include "history/mapmodel.h"
#include "history/trendscale.h"
#include "session/outputfile.h"
#include "session/session.h"
#include "session/setupsettings.h"

#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QScatterSeries>
#include <QTabWidget>
#include <QValueAxis>
#include <algorithm>
#include <limits>
#include <set>

namespace kx {

namespace {

constexpr qint64 kHourMs = 3600 * 1000;
constexpr qint64 kDayMs = 24 * kHourMs;

} // namespace

// The values a new HistorySettings starts with are handed over as the present ones. 0 days is
// admitted because pruneNow() reads it as no limit.
HistorySettings HistorySettings::read(const SetupSettings &setup, QStringList *problems)
{
    HistorySettings s;
    s.keepDays = setup.whole(QStringLiteral("historyDays"), s.keepDays, 0, 100000, problems);
    s.rawDays = setup.whole(QStringLiteral("historyRawDays"), s.rawDays, 0, 100000, problems);
    s.suspectJump = setup.number(QStringLiteral("suspectJump"), s.suspectJump, 0.01, 1000, problems);
    return s;
}

HistoryController::HistoryController(Session &session, HistoryForm &form, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_form(form)
{
    // Connected whether or not recording ever starts, because record() also marks suspect values
    // in the grid.
    connect(&m_session, &Session::readingsShown, this, &HistoryController::record);
    // viewChanged restarts this timer each time, so while the view is being dragged or zoomed no
    // query runs; one follows 150 ms after the last change.
    m_viewTimer.setSingleShot(true);
    m_viewTimer.setInterval(150);
    connect(&m_viewTimer, &QTimer::timeout, this, &HistoryController::showVisibleRange);
    // Unlike the view timer, this one is not restarted while it runs, so a steady stream of
    // readings still gets its map every 300 ms or so.
    m_mapTimer.setSingleShot(true);
    m_mapTimer.setInterval(300);
    connect(&m_mapTimer, &QTimer::timeout, this, &HistoryController::showMap);
    // While the page is not in front its map is not kept up to date: that query would cost the
    // window thread as much as showing the reply. It catches up when its tab is chosen, whether
    // or not the window is on screen.
    if (QTabWidget *tabs = m_session.form.SSTab2) {
        // The flag is taken and cleared last in the condition, so choosing some other tab leaves
        // it set for later.
        connect(tabs, &QTabWidget::currentChanged, this, [this] {
            if (m_form.page && !m_form.page->isHidden() && std::exchange(m_mapStale, false))
                showMap();
        });
    }
    m_modulesTimer.setSingleShot(true);
    m_modulesTimer.setInterval(300);
    connect(&m_modulesTimer, &QTimer::timeout, this, &HistoryController::refreshModules);
    // 86,400 s times 1000 is 86,400,000 ms, which fits the int that setInterval takes.
    m_pruneTimer.setInterval(int(kDayMs / 1000) * 1000);
    connect(&m_pruneTimer, &QTimer::timeout, this, &HistoryController::pruneNow);
    // Without a page yet, attachPage() has to be called once the form is filled.
    if (m_form.page)
        attachPage();
}

// Connects the widgets and brings them up to what has happened so far. Further calls do nothing,
// so no signal is connected twice.
void HistoryController::attachPage()
{
    HistoryForm &f = m_form;
    if (!f.page || m_attached)
        return;
    // Set before the calls below, since rangeChosen, enableQueries and refreshModules return early
    // or do less without it.
    m_attached = true;
    connect(f.cboHisModule, &QComboBox::currentIndexChanged, this, &HistoryController::moduleChosen);
    // A new choice of channels refills the positions but draws nothing; the trend waits for the
    // query button.
    connect(f.lstHisChannel, &QListWidget::itemSelectionChanged, this,
            [this] { refreshPositions(chosenLatest()); });
    connect(f.cboHisRange, &QComboBox::currentIndexChanged, this, &HistoryController::rangeChosen);
    connect(f.cmdHisQuery, &QPushButton::clicked, this, &HistoryController::showTrend);
    // Reset does the same as a query: showTrend() redraws the chosen range and sets both axes
    // anew.
    connect(f.cmdHisReset, &QPushButton::clicked, this, &HistoryController::showTrend);
    connect(f.cmdHisExport, &QPushButton::clicked, this, &HistoryController::exportCsv);
    connect(f.chtHisTrend, &TrendView::viewChanged, this, [this] { m_viewTimer.start(); });
    rangeChosen(0);
    // Replays what start() or the writer decided while there was no page to show it.
    enableQueries(m_queriesEnabled);
    f.lblHisState->setText(m_stateText);
    // With the remembered list empty, refreshModules() takes the modules it finds for new and
    // fills the box, instead of merely comparing labels.
    m_modules.clear();
    refreshModules();
}

HistoryController::~HistoryController()
{
    // The writer finishes what is queued before its thread ends.
    delete m_writer;
    m_writer = nullptr;
}

qint64 HistoryController::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

bool HistoryController::isRecording() const
{
    return m_writer && !m_writer->hasFailed();
}

// The text is kept even without a page, so that attachPage() can show the latest one.
void HistoryController::setState(const QString &text)
{
    m_stateText = text;
    if (m_attached)
        m_form.lblHisState->setText(text);
}

void HistoryController::enableQueries(bool on)
{
    m_queriesEnabled = on;
    if (!m_attached)
        return;
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_form.cboHisModule, m_form.lstHisChannel, m_form.lstHisPosition,
                                          m_form.cmdHisQuery, m_form.cmdHisReset, m_form.cmdHisExport})
        w->setEnabled(on);
}

// Has three ways out besides an unusable file: a newer layout is opened for reading only, an old
// one is left to the writer to convert, and the present one is opened, read and recorded to at
// once. `problems` may be null.
void HistoryController::start(const HistorySettings &settings, QStringList *problems)
{
    m_settings = settings;
    m_path = QDir(m_session.settingsDir).filePath(kHistoryFile);
    int layout = 0;
    QString why = HistoryStore::inspect(m_path, &layout);
    if (layout > kHistoryLayout) {
        // What a newer program wrote is shown as far as this one can read it, and never written.
        if (!m_reader.openReadOnly(m_path)) {
            // The text is not empty now, so control falls through to the branch for an unusable
            // file below.
            why = tr("%1；%2").arg(why, m_reader.error());
        } else {
            const QString text =
                tr("历史数据库“%1”%2，只读打开，本次运行不记录历史数据").arg(m_path, why);
            if (problems)
                problems->append(text);
            // No writer is made on this path, so record() only marks the grid and pruneNow()
            // returns at once.
            setState(tr("只读：历史数据库%1").arg(why));
            enableQueries(true);
            refreshModules();
            return;
        }
    }
    // A file of the old layout is converted by the writer before the page reads it.
    m_readerPending = why.isEmpty() && layout == 1;
    // While a conversion is pending the reader stays closed; onWriterReady() opens it.
    if (why.isEmpty() && !m_readerPending && !m_reader.open(m_path))
        why = m_reader.error();
    // Without a writer nothing is recorded in this run, and the queries are not enabled.
    if (!why.isEmpty()) {
        m_reader.close();
        if (problems)
            problems->append(
                tr("历史数据库“%1”无法使用：%2；本次运行不记录历史数据").arg(m_path, why));
        setState(tr("历史数据不可用：%1").arg(why));
        return;
    }
    // Reads through m_reader, so after a conversion onWriterReady() does it again with the file
    // open.
    seedMemory();
    // The writer has no QObject parent; the destructor deletes it. Its signals are connected
    // before start(), so that none sent early by its thread is missed.
    m_writer = new HistoryWriter(m_path);
    connect(m_writer, &HistoryWriter::recorded, this,
            [this](quint32 ipv4, quint8 address, quint64) { onRecorded(ipv4, address); });
    connect(m_writer, &HistoryWriter::failed, this, &HistoryController::onWriterFailed);
    connect(m_writer, &HistoryWriter::ready, this, &HistoryController::onWriterReady);
    // The flag keeps a late progress message from covering the text set once the conversion is
    // done.
    connect(m_writer, &HistoryWriter::converting, this, [this](int percent) {
        if (m_readerPending)
            setState(tr("正在转换历史数据库的存储格式（%1%），完成前无法查询").arg(percent));
    });
    connect(m_writer, &HistoryWriter::pruned, this, [this](qint64 rows) {
        // Pruning may have taken away a whole module or a newest reading, so both list and map are
        // read again. With 0 rows nothing has changed.
        if (rows > 0) {
            refreshModules();
            showMap();
        }
    });
    m_writer->start();
    // Enabling the queries, pruning and filling the list are put off to onWriterReady().
    if (m_readerPending) {
        setState(tr("正在转换历史数据库的存储格式（%1%），完成前无法查询").arg(0));
        return;
    }
    enableQueries(true);
    // Prunes once now and then daily, so a program that is restarted often still prunes. Without a
    // limit the timer never runs.
    if (m_settings.keepDays > 0 || m_settings.rawDays > 0) {
        pruneNow();
        m_pruneTimer.start();
    }
    refreshModules();
}

// Does the steps that start() put off for a conversion. When none was pending, start() has done
// them already and the signal is ignored.
void HistoryController::onWriterReady()
{
    if (!std::exchange(m_readerPending, false))
        return;
    // The writer is left in place here; it is the page's queries that stay disabled.
    if (!m_reader.open(m_path)) {
        setState(tr("历史数据不可用：%1").arg(m_reader.error()));
        return;
    }
    seedMemory();
    setState(tr("历史数据库已转换为新的存储格式"));
    enableQueries(true);
    if (m_settings.keepDays > 0 || m_settings.rawDays > 0) {
        pruneNow();
        m_pruneTimer.start();
    }
    refreshModules();
}

void HistoryController::seedMemory()
{
    // The newest reading of every sensor is where its checks go on from after a restart.
    for (const ModuleEntry &m : m_reader.modules()) {
        for (const StoredReading &r : m_reader.latest(m.id)) {
            // A state without a temperature has nothing to carry over, so that sensor's memory
            // stays as it is.
            if (r.state != Reading::State::Temperature)
                continue;
            // A reference into the session's own memory: the assignments below take effect there.
            SensorMemory &mem = m_session.suspectMemory(m.ipv4, m.address, r.channel, r.position);
            mem.last = float(r.celsius());
            // A suspect reading counts as the last one seen but not as a good one, so later checks
            // do not measure against it as if it were sound.
            if (r.suspect == Suspicion::None) {
                mem.good = mem.last;
                mem.goodSec = uint32_t(r.timeMs / 1000);
                // True from 84.0 to 86.0: 85.6 sets it, 86.5 does not.
                mem.sawNear85 = std::abs(r.celsius() - 85.0) <= 1.0;
            }
        }
    }
}

void HistoryController::markSuspect(int group, int position, const QString &text)
{
    // Groups and positions count from 1, while the grid's rows count from 0, hence the position -
    // 1 below. An empty text is how record() takes a mark back.
    if (group < 1 || group > kGroupCount || position < 1)
        return;
    m_session.form.grid->setToolTip(group, position - 1, text);
}

// Builds the record of one reply and, in the same pass, updates the suspect marks of the grid. The
// marks do not depend on the writer, so they go on when nothing is recorded.
void HistoryController::record(const ReadingsEvent &event)
{
    // A clock that has been set replaces the event's own time, so records agree with now() and the
    // ranges computed from it.
    const qint64 t = m_clock ? m_clock() : event.timeMs;
    ReplyRecord rec;
    rec.timeMs = t;
    rec.ipv4 = event.ipv4;
    rec.address = event.address;
    rec.channel = event.group;
    rec.readings.reserve(size_t(event.readings.size()));
    // Null when the reply is not shown in the grid or its group lies outside 1 to kGroupCount. No
    // mark is touched then, but the readings are still recorded.
    std::vector<bool> *marked =
        event.inGrid && event.group >= 1 && event.group <= kGroupCount ? &m_marked[size_t(event.group - 1)] : nullptr;
    const SuspectMarks suspects = m_session.suspectsOf(event);
    // Walks along with the readings and moves on only at a match, so both have to be in the same
    // order. With marks for positions 2 and 5 it waits at 2, then at 5.
    auto suspect = suspects.cbegin();
    for (const Reading &r : event.readings) {
        RecordedReading x{r.position, r.state, r.hundredths, Suspicion::None};
        QString why;
        // The marks come in the order of the readings.
        if (suspect != suspects.cend() && suspect->first == r.position && r.state == Reading::State::Temperature) {
            x.suspect = suspect->second.suspicion;
            why = suspect->second.text();
            ++suspect;
        }
        if (marked && r.position >= 1) {
            // The marks grow with the highest position seen; new ones start as not marked.
            const size_t k = size_t(r.position - 1);
            if (marked->size() <= k)
                marked->resize(k + 1, false);
            // Only a change reaches the box: most readings are not suspect and were not before.
            if (!why.isEmpty() || (*marked)[k]) {
                // With an empty text this clears an earlier mark: a position that was suspect and
                // now reads well comes here once more, and after that no longer.
                markSuspect(event.group, r.position, why);
                (*marked)[k] = !why.isEmpty();
            }
        }
        rec.readings.push_back(x);
    }
    // Comes after the loop on purpose, so that the grid's marks are kept up without a writer too.
    if (!m_writer || m_writer->hasFailed())
        return;
    // The count is compared with the one last shown, so the state text changes only when more
    // replies have been refused. A writer that has failed is left to onWriterFailed().
    if (!m_writer->enqueue(std::move(rec)) && m_writer->refused() != m_refusedShown &&
        !m_writer->hasFailed()) {
        m_refusedShown = m_writer->refused();
        setState(tr("写入跟不上，已有%1次读数未记录").arg(m_refusedShown));
    }
}

// Called for each reply the writer reports as recorded, so it only starts timers or sets a flag
// and runs no query itself.
void HistoryController::onRecorded(quint32 ipv4, quint8 address)
{
    if (!m_attached)
        return;
    const bool known = std::any_of(m_modules.cbegin(), m_modules.cend(), [&](const ModuleEntry &m) {
        return m.ipv4 == ipv4 && m.address == address;
    });
    // A module heard for the first time has to get into the box first. Several of them within 300
    // ms share one refresh.
    if (!known) {
        if (!m_modulesTimer.isActive())
            m_modulesTimer.start();
        return;
    }
    const auto chosen = chosenModule();
    if (!chosen || chosen->ipv4 != ipv4 || chosen->address != address)
        return;
    // The handler of the tab change sees this flag and draws the map when the page comes to the
    // front.
    if (m_form.page && m_form.page->isHidden()) {
        m_mapStale = true;
        return;
    }
    // At most a few times a second: the newest readings are one small query.
    if (!m_mapTimer.isActive())
        m_mapTimer.start();
}

void HistoryController::onWriterFailed(const QString &reason)
{
    setState(tr("已停止记录历史数据：%1").arg(reason));
    // The state text is renewed at each failure, but the dialog appears once per run, so repeated
    // failures do not pile up windows.
    if (m_failureShown)
        return;
    m_failureShown = true;
    m_session.dialogs.message(
        tr("系统提示"),
        tr("历史数据库“%1”写入失败：%2；已停止记录历史数据").arg(m_path, reason));
}

// Works out two limits: readings older than `raw` are thinned to minutes, and rows older than
// `keep` go altogether.
void HistoryController::pruneNow()
{
    if (!m_writer)
        return;
    // The earliest possible time, as a limit that no reading is older than.
    constexpr qint64 kAll = std::numeric_limits<qint64>::min();
    const qint64 keep = m_settings.keepDays > 0 ? now() - qint64(m_settings.keepDays) * kDayMs : kAll;
    // Without rawDays both limits are the same, so nothing is left between them to thin.
    const qint64 raw = m_settings.rawDays > 0 ? now() - qint64(m_settings.rawDays) * kDayMs : keep;
    // With 30 days kept and 7 raw, the limits lie 7 and 30 days back. With 30 kept and 90 raw,
    // max() moves the raw limit up to 30 days, so it never lies before the other.
    if (m_settings.keepDays > 0 || m_settings.rawDays > 0)
        m_writer->prune(std::max(raw, keep), keep);
}

void HistoryController::refreshModules()
{
    if (!m_reader.isOpen() || !m_attached)
        return;
    QComboBox *box = m_form.cboHisModule;
    // Taken before m_modules is replaced, because chosenModule() uses the box's row as an index
    // into that list.
    const auto current = chosenModule();
    const QList<ModuleEntry> modules = m_reader.modules();
    // Compares ids in their order; a changed name alone does not make another list.
    const bool sameList = modules.size() == m_modules.size() &&
                          std::equal(modules.cbegin(), modules.cend(), m_modules.cbegin(),
                                     [](const ModuleEntry &a, const ModuleEntry &b) { return a.id == b.id; });
    m_modules = modules;
    QStringList labels;
    for (const ModuleEntry &m : std::as_const(m_modules)) {
        const QString name = names().moduleName(ModuleId{m.ipv4, m.address});
        labels << (name.isEmpty() ? m.name() : name + u' ' + m.name());
    }
    // The items stay, and so does the operator's choice; no signal leads to a new query.
    if (sameList) {
        // A name given since is shown in place.
        for (int k = 0; k < box->count() && k < labels.size(); ++k)
            if (box->itemText(k) != labels[k])
                box->setItemText(k, labels[k]);
        return;
    }
    {
        // Clearing and filling would otherwise report index changes and run moduleChosen() while
        // the box is half filled.
        const QSignalBlocker block(box);
        box->clear();
        int select = 0;
        for (qsizetype k = 0; k < m_modules.size(); ++k) {
            box->addItem(labels[k], m_modules[k].id);
            if (current && current->id == m_modules[k].id)
                select = int(k);
        }
        box->setCurrentIndex(m_modules.isEmpty() ? -1 : select);
    }
    // Since the signals were blocked, a change of choice is followed up here. If the chosen module
    // was pruned away, row 0 is selected, its id differs and the lists are filled anew. An id of 0
    // stands for an empty list.
    if (!current || current->id != (m_modules.isEmpty() ? 0 : m_modules[box->currentIndex()].id))
        moduleChosen();
}

std::optional<ModuleEntry> HistoryController::chosenModule() const
{
    if (!m_attached)
        return std::nullopt;
    const int k = m_form.cboHisModule->currentIndex();
    // Covers an empty box, whose index is -1, and a box that does not match m_modules for the
    // moment.
    if (k < 0 || k >= m_modules.size())
        return std::nullopt;
    return m_modules[k];
}

QList<StoredReading> HistoryController::chosenLatest()
{
    const auto module = chosenModule();
    return module && m_reader.isOpen() ? m_reader.latest(module->id) : QList<StoredReading>();
}

// The newest readings are fetched once and passed to both steps, which saves a second query.
void HistoryController::moduleChosen()
{
    if (!m_attached)
        return;
    const QList<StoredReading> latest = chosenLatest();
    refreshChannels(latest);
    showMapOf(latest);
}

// Without a chosen module both label tables are empty but are set all the same, so no labels of an
// earlier module remain.
void HistoryController::showMapOf(const QList<StoredReading> &latest)
{
    QHash<int, QString> channelNames, places;
    if (const auto module = chosenModule()) {
        std::set<int> channels, positions;
        for (const StoredReading &r : latest) {
            channels.insert(r.channel);
            positions.insert(r.position);
        }
        // Names are prepared for the whole range of channels a names file may hold, while places
        // are looked up just for the positions that were heard.
        for (int c = 1; c <= kNamesMaxChannel; ++c)
            channelNames.insert(c, channelText(*module, c));
        const QList<int> all(channels.begin(), channels.end());
        for (int p : positions)
            places.insert(p, positionText(*module, all, p));
    }
    m_form.mapModel->setLabels(channelNames, places);
    m_form.mapModel->setReadings(latest);
}

// Gives the names as the file has them now: it is read again when its modification time differs
// from the last one seen. The reference is to a member, whose content a later call may replace.
const SiteNames &HistoryController::names()
{
    const QFileInfo info(QDir(m_session.settingsDir).filePath(kNamesFile));
    const QDateTime time = info.exists() ? info.lastModified() : QDateTime();
    // A missing file has an invalid time, so each call tries again and a file put there later is
    // picked up.
    if (time != m_namesTime || !time.isValid()) {
        m_namesTime = time;
        // A file that cannot be read gives empty names and is not tried again until its time
        // changes.
        if (auto loaded = SiteNames::load(info.filePath()))
            m_names = std::move(*loaded);
        else
            m_names = SiteNames();
    }
    return m_names;
}

QString HistoryController::channelText(const ModuleEntry &module, int channel)
{
    const QString name = names().channelName(ModuleId{module.ipv4, module.address}, channel);
    return name.isEmpty() ? tr("通道%1").arg(channel) : tr("通道%1 %2").arg(channel).arg(name);
}

QString HistoryController::positionText(const ModuleEntry &module, const QList<int> &channels, int position)
{
    // With several channels a place appears only if they agree on it; with one channel, as for a
    // curve's name, its own place is used.
    const QString place = sharedPlaces(names(), module, channels, {position}).value(position);
    return place.isEmpty() ? QStringLiteral("%1#").arg(position) : QStringLiteral("%1# %2").arg(position).arg(place);
}

void HistoryController::refreshChannels(const QList<StoredReading> &latest)
{
    QListWidget *list = m_form.lstHisChannel;
    // Read before the list is cleared, so that the selection can be restored by value.
    const QList<int> before = chosenChannels();
    std::set<int> channels;
    for (const StoredReading &r : latest)
        channels.insert(r.channel);
    {
        const QSignalBlocker block(list);
        list->clear();
        const auto module = chosenModule();
        for (int c : channels) {
            // The item is put into the list on creation, because setSelected() has no effect on an
            // item outside a list.
            auto *item = new QListWidgetItem(module ? channelText(*module, c) : tr("通道%1").arg(c), list);
            item->setData(Qt::UserRole, c);
            item->setSelected(before.contains(c));
        }
        // If nothing chosen before is left, the first channel is taken, so a filled list always
        // has a selection.
        if (list->selectedItems().isEmpty() && list->count() > 0)
            list->item(0)->setSelected(true);
    }
    // The blocked selection signal would have done this, so it is called directly.
    refreshPositions(latest);
}

// Lists a position once if at least one of the chosen channels has it, in ascending order. What
// was selected before stays selected where it still exists.
void HistoryController::refreshPositions(const QList<StoredReading> &latest)
{
    QListWidget *list = m_form.lstHisPosition;
    const QList<int> before = chosenPositions();
    const QList<int> channels = chosenChannels();
    std::set<int> positions;
    for (const StoredReading &r : latest)
        if (channels.contains(r.channel))
            positions.insert(r.position);
    const QSignalBlocker block(list);
    list->clear();
    const auto module = chosenModule();
    for (int p : positions) {
        auto *item = new QListWidgetItem(module ? positionText(*module, channels, p) : QStringLiteral("%1#").arg(p), list);
        item->setData(Qt::UserRole, p);
        item->setSelected(before.contains(p));
    }
    if (list->selectedItems().isEmpty() && list->count() > 0)
        list->item(0)->setSelected(true);
}

namespace {

// Goes through the rows and not through selectedItems(), so the values come in the list's order,
// which is ascending since the lists are filled from sets.
QList<int> selectedValues(const QListWidget *list)
{
    QList<int> out;
    for (int k = 0; k < list->count(); ++k)
        if (list->item(k)->isSelected())
            out.append(list->item(k)->data(Qt::UserRole).toInt());
    return out;
}

// The list holds exactly these values, in their order.
bool listsExactly(const QListWidget *list, const std::set<int> &values)
{
    if (list->count() != int(values.size()))
        return false;
    int k = 0;
    for (int v : values)
        if (list->item(k++)->data(Qt::UserRole).toInt() != v)
            return false;
    return true;
}

} // namespace

QList<int> HistoryController::chosenChannels() const
{
    if (!m_attached)
        return {};
    return selectedValues(m_form.lstHisChannel);
}

QList<int> HistoryController::chosenPositions() const
{
    if (!m_attached)
        return {};
    return selectedValues(m_form.lstHisPosition);
}

// For the fixed ranges the two time boxes are locked and merely show the computed times. Index 3
// unlocks them and leaves their values as a starting point.
void HistoryController::rangeChosen(int index)
{
    if (!m_attached)
        return;
    const bool custom = index == 3;
    m_form.dtpHisFrom->setEnabled(custom);
    m_form.dtpHisTo->setEnabled(custom);
    if (custom)
        return;
    const auto [from, to] = chosenRange();
    m_form.dtpHisFrom->setDateTime(QDateTime::fromMSecsSinceEpoch(from));
    m_form.dtpHisTo->setDateTime(QDateTime::fromMSecsSinceEpoch(to));
}

// Gives a range whose end is not part of it. drawTrend() relies on that when it sets the axis to
// toMs - 1.
std::pair<qint64, qint64> HistoryController::chosenRange() const
{
    // One millisecond past now, so that a reading stamped with this very moment is included.
    const qint64 end = now() + 1;
    // Without a page the index counts as 0, the last hour, so the time boxes below are not
    // touched.
    switch (m_attached ? m_form.cboHisRange->currentIndex() : 0) {
    case 0:
        return {end - kHourMs, end};
    case 1:
        return {end - kDayMs, end};
    case 2:
        return {end - 7 * kDayMs, end};
    default:
        break;
    }
    const qint64 from = m_form.dtpHisFrom->dateTime().toMSecsSinceEpoch();
    // The "to" second is part of the range.
    const qint64 to = m_form.dtpHisTo->dateTime().toMSecsSinceEpoch() + 1000;
    // An end before the start gives a range of one millisecond instead of a negative one. From
    // 10:00:00 to 10:00:05 the range runs through 10:00:05.999.
    return {from, std::max(to, from + 1)};
}

void HistoryController::showTrend()
{
    if (!m_attached)
        return;
    // The fixed ranges end at the present, so the boxes are set anew at each query; otherwise they
    // would show the time of the last choice.
    if (m_form.cboHisRange->currentIndex() != 3)
        rangeChosen(m_form.cboHisRange->currentIndex());
    const auto [from, to] = chosenRange();
    drawTrend(from, to, true);
}

// Runs after panning or zooming: fetches the visible stretch again at the resolution of the plot
// and leaves the axes alone.
void HistoryController::showVisibleRange()
{
    if (!m_attached)
        return;
    const QDateTimeAxis *axis = m_form.chtHisTrend->timeAxis();
    const qint64 from = axis->min().toMSecsSinceEpoch();
    const qint64 to = axis->max().toMSecsSinceEpoch();
    // The axis includes its maximum and the query excludes its end, hence the + 1. An empty or
    // reversed stretch is not queried.
    if (to > from)
        drawTrend(from, to + 1, false);
}

// Replaces everything in the chart with one line per chosen channel and position. With resetAxes
// the axes are fitted to the range and values; without it they are put back as they were, so the
// operator's zoom survives.
void HistoryController::drawTrend(qint64 fromMs, qint64 toMs, bool resetAxes)
{
    QElapsedTimer clock;
    clock.start();
    TrendView *view = m_form.chtHisTrend;
    QChart *chart = view->chart();
    QDateTimeAxis *timeAxis = view->timeAxis();
    QValueAxis *valueAxis = view->valueAxis();
    // Saved before the series go, because removing and attaching series may move the axes.
    const QDateTime keptMin = timeAxis->min(), keptMax = timeAxis->max();
    const double keptLow = valueAxis->min(), keptHigh = valueAxis->max();
    chart->removeAllSeries();
    const auto module = chosenModule();
    if (!module || !m_reader.isOpen()) {
        view->setEmptyHintShown(true);
        // The signal is sent on this path too, with zero counts, so a listener hears of each
        // attempt.
        emit trendShown(0, 0, clock.elapsed());
        return;
    }
    const QList<int> channels = chosenChannels();
    const QList<int> positions = chosenPositions();
    // One slice per pixel column of the plot; before the chart is laid out, of the view.
    const int plotWidth =
        chart->plotArea().width() > 50 ? int(chart->plotArea().width()) : view->width() - 80;
    // A plot 900 pixels wide gets 900 slices, one of 120 pixels gets 200. The limits keep a tiny
    // or very wide plot from asking for too few or too many points.
    const int columns = std::clamp(plotWidth, 200, 4000);
    int lines = 0;
    qint64 points = 0;
    double low = 0, high = 0;
    bool any = false;
    QList<QPointF> suspectPoints;
    qint64 minuteUntil = 0;
    for (int c : channels) {
        for (int p : positions) {
            // This leaves the inner loop only; the remaining channels come by and break off at
            // once, so nothing more is queried.
            if (lines == kMaxLines)
                break;
            TrendInfo info;
            const QList<TrendPoint> trend = m_reader.trend(module->id, c, p, fromMs, toMs, columns, &info);
            // The latest limit among the curves is kept for the note in the state text.
            minuteUntil = std::max(minuteUntil, info.minuteUntilMs);
            QList<QPointF> pts;
            pts.reserve(trend.size());
            for (const TrendPoint &t : trend) {
                const double v = t.hundredths / 100.0;
                pts.append(QPointF(double(t.timeMs), v));
                // The first value sets both bounds. Starting from the 0 they hold would pull the
                // axis down to 0 for values around 25.
                low = any ? std::min(low, v) : v;
                high = any ? std::max(high, v) : v;
                any = true;
            }
            // Suspect readings have a query of their own and are gathered over the drawn curves,
            // to be shown as one series of marks.
            for (const StoredReading &s : m_reader.suspects(module->id, c, p, fromMs, toMs))
                suspectPoints.append(QPointF(double(s.timeMs), s.celsius()));
            auto *series = new QLineSeries;
            series->setName(channelText(*module, c) + u' ' + positionText(*module, {c}, p));
            series->replace(pts);
            series->setPen(trendPen(lines));
            // The chart takes ownership of the series. It has to be added before attachAxis(),
            // which works only on a series already in a chart.
            chart->addSeries(series);
            series->attachAxis(timeAxis);
            series->attachAxis(valueAxis);
            points += pts.size();
            ++lines;
        }
    }
    if (!suspectPoints.isEmpty()) {
        auto *marks = new QScatterSeries;
        marks->setName(tr("可疑读数"));
        marks->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
        marks->setMarkerSize(10);
        marks->setColor(QColor(220, 0, 0));
        marks->setBorderColor(QColor(120, 0, 0));
        marks->replace(suspectPoints);
        chart->addSeries(marks);
        marks->attachAxis(timeAxis);
        marks->attachAxis(valueAxis);
        // The marks widen the value range too, so a far outlier is not cut off after a reset.
        for (const QPointF &pt : suspectPoints) {
            low = any ? std::min(low, pt.y()) : pt.y();
            high = any ? std::max(high, pt.y()) : pt.y();
            any = true;
        }
    }
    view->setEmptyHintShown(lines == 0 && suspectPoints.isEmpty());
    if (resetAxes) {
        // Comes first, so that the ranges set below are the ones that stay.
        chart->zoomReset();
        timeAxis->setRange(QDateTime::fromMSecsSinceEpoch(fromMs), QDateTime::fromMSecsSinceEpoch(toMs - 1));
        if (!any) {
            low = 0;
            high = 1;
        }
        // A margin of 5 % of the span, but at least 0.5: values from 0 to 100 get 5 on each side,
        // and a flat line at 25.0 is shown from 24.5 to 25.5.
        const double pad = std::max((high - low) * 0.05, 0.5);
        valueAxis->setRange(low - pad, high + pad);
    } else {
        timeAxis->setRange(keptMin, keptMax);
        valueAxis->setRange(keptLow, keptHigh);
    }
    const qint64 ms = clock.elapsed();
    int chosen = int(channels.size() * positions.size());
    QString state = tr("%1条曲线，%2个点，用时%3毫秒").arg(lines).arg(points).arg(ms);
    // Each pair of channel and position adds a line until kMaxLines, so fewer lines than pairs
    // means that the limit was reached.
    if (chosen > lines)
        state += tr("；图中只画前%1条").arg(kMaxLines);
    // Shown only if thinned data reaches into the range; the time named is held to the end of the
    // range.
    if (minuteUntil > fromMs)
        state += tr("；%1之前只保留每分钟的最低、最高和平均温度")
                     .arg(QDateTime::fromMSecsSinceEpoch(std::min(minuteUntil, toMs))
                              .toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    setState(state);
    emit trendShown(lines, points, ms);
}

// Draws the map from the newest readings, then brings the two lists into line with them.
void HistoryController::showMap()
{
    if (!m_attached)
        return;
    const QList<StoredReading> latest = chosenLatest();
    showMapOf(latest);
    // A channel or position heard for the first time joins the lists; one pruned away leaves them.
    const QList<int> chosen = chosenChannels();
    std::set<int> channels, positions;
    for (const StoredReading &r : latest) {
        channels.insert(r.channel);
        if (chosen.contains(r.channel))
            positions.insert(r.position);
    }
    // The lists are rebuilt only when their values differ, so a steady stream of readings does not
    // disturb them. The second test is an else because refreshChannels() refills the positions as
    // well.
    if (!listsExactly(m_form.lstHisChannel, channels))
        refreshChannels(latest);
    else if (!listsExactly(m_form.lstHisPosition, positions))
        refreshPositions(latest);
}

void HistoryController::exportCsv()
{
    OperatorDialogs &dialogs = m_session.dialogs;
    const auto module = chosenModule();
    if (!module || !m_reader.isOpen()) {
        dialogs.message(tr("系统提示"), tr("没有可导出的历史数据"));
        return;
    }
    // The range chosen in the form is exported, not the stretch the chart is zoomed to.
    const auto [from, to] = chosenRange();
    HistoryQuery q{module->id, chosenChannels(), chosenPositions(), from, to};
    FileDialogRequest request;
    request.title = tr("导出CSV");
    // A file name like the commissioning report's: module, address and the start of the range.
    request.directory = QDir(m_session.settingsDir)
                            // untranslated: the file name is the same in every language
                            .filePath(QStringLiteral("历史数据_%1_%2_%3.csv")
                                          .arg(module->ipText(), QString::number(module->address),
                                               QDateTime::fromMSecsSinceEpoch(from).toString(
                                                   QStringLiteral("yyyyMMdd-HHmmss"))));
    request.filters = {{tr("CSV文件（*.csv）"), QStringLiteral("*.csv")}};
    QString path = dialogs.saveFileName(request);
    if (path.isEmpty())
        return;
    // The dialog asked about the name without the extension, not about one with it added.
    const bool asked = !QFileInfo(path).suffix().isEmpty();
    if (!asked)
        path += QStringLiteral(".csv");
    if (!outputFileAllowed(dialogs, tr("系统提示"), path, asked))
        return;
    // Counted beforehand to decide whether a progress window is worthwhile and to scale its bar.
    const qint64 total = m_reader.count(q);
    std::unique_ptr<QProgressDialog> progress;
    if (total > kProgressRows) {
        progress = std::make_unique<QProgressDialog>(tr("正在导出%1条读数…").arg(total),
                                                     tr("取消"), 0, 1000, m_form.page);
        progress->setObjectName(QStringLiteral("dlgHisExport"));
        progress->setWindowTitle(tr("导出CSV"));
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        // With closing and resetting switched off, the window stays when the bar reaches 1000 and
        // goes when the export has returned.
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        progress->setValue(0);
    }
    CsvOptions options;
    if (m_form.chkHisWide->isChecked()) {
        options.layout = CsvLayout::Wide;
        // The places of the names file head the columns; a names file that cannot be read
        // leaves the numbers alone, as the rest of the page does.
        {
            const SiteNames *names = &this->names();
            QList<int> channels = q.channels;
            if (channels.isEmpty())
                for (int row = 0; row < m_form.lstHisChannel->count(); ++row)
                    channels << m_form.lstHisChannel->item(row)->data(Qt::UserRole).toInt();
            // When no position is selected, a place is looked up for each position a names file
            // may hold, since the columns are settled later, inside the export.
            QList<int> positions = q.positions;
            if (positions.isEmpty())
                for (int p = 1; p <= kNamesMaxPosition; ++p)
                    positions << p;
            options.places = sharedPlaces(*names, *module, channels, positions);
        }
    }
    options.names = &names();
    // The qualifier is needed: inside this class the plain name means this method.
    const CsvExportResult result = kx::exportCsv(
        m_reader, q, *module, path,
        [&](qint64 rows) {
            if (!progress)
                return true;
            // In thousandths: 3000 of 12000 readings give 250. The cap is needed because readings
            // recorded since the count can take `rows` past `total`.
            progress->setValue(int(std::min<qint64>(rows * 1000 / std::max<qint64>(total, 1), 1000)));
            return !progress->wasCanceled();
        },
        options);
    // The progress window is gone before a message about a failure can open.
    progress.reset();
    switch (result.status) {
    case CsvExportResult::Status::Written:
        setState(tr("已导出%1条读数到“%2”").arg(result.rows).arg(path));
        break;
    case CsvExportResult::Status::Cancelled:
        setState(tr("导出已取消，未写入文件"));
        break;
    case CsvExportResult::Status::Failed:
        dialogs.message(tr("系统提示"),
                        tr("导出CSV“%1”失败：%2").arg(path, result.error));
        break;
    }
}

} // namespace kx
