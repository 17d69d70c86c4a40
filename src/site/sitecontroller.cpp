/*
 * Feeds the SiteModel from the signals of the session, its server and the address learner, and
 * serves the page that shows it. Most events find their row by connection id, which is asked of
 * the server where a signal gives only a slot or an endpoint; the model's own change signals then
 * refresh the summary line. m_page and m_alarms are null until attachPage() and followAlarms(),
 * and the model is kept up to date without them. Edited names run from editNames() through the
 * dialog to applyNames(), which writes the file before the model and the alarms get them.
 */
#include "site/sitecontroller.h"

#include "alarms/alarmcontroller.h"
#include "site/addresslearner.h"
#include "site/namesdialog.h"
#include "site/patrol.h"
#include "site/sitepage.h"
#include "session/session.h"

#include <QDateTime>
#include <algorithm>
#include <QFontMetrics>
#include <QDir>
#include <QHostAddress>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

namespace kx {

namespace {
qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}
quint32 ipv4Of(const QString &endpoint)
{
    return QHostAddress(endpoint.section(u':', 0, 0)).toIPv4Address();
}
} // namespace

// The patrol is given a reference to the model, so m_model has to stay declared before m_patrol in
// the class: members are built in the order of their declaration.
SiteController::SiteController(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_model(new SiteModel(this))
    , m_learner(new AddressLearner(session, this))
    , m_patrol(new Patrol(session, *m_model, this))
{
    ModuleServer &server = session.server();
    connect(&server, &ModuleServer::connected, this, [this](int slot, const QString &endpoint) {
        m_model->addConnection(m_session.server().connectionId(slot), endpoint, ipv4Of(endpoint), nowMs());
    });
    // The slot must still give its connection id when this signal comes, as the model finds the
    // row by that id alone.
    connect(&server, &ModuleServer::closed, this, [this](int slot, const QString &) {
        m_model->closed(m_session.server().connectionId(slot), nowMs());
    });
    connect(&server, &ModuleServer::allClientsClosed, this, [this] {
        const qint64 now = nowMs();
        // Runs over a copy, so that nothing set off by the model's signals can move the rows under
        // the loop. Rows with connection 0 went away earlier and keep the time at which they did.
        for (const SiteRow &r : std::vector<SiteRow>(m_model->rows()))
            if (r.connection != 0)
                m_model->closed(r.connection, now);
    });
    // Alarm counts are kept by module, and a row has a module id only once its address is known,
    // so they are brought up to date here without waiting for the next alarm change.
    connect(m_learner, &AddressLearner::learned, this, [this](quint64 connection, int address) {
        m_model->setAddress(connection, address);
        updateAlarmCounts();
    });
    connect(m_learner, &AddressLearner::notLearned, this,
            [this](quint64 connection) { m_model->setState(connection, SiteRow::State::NoAnswer, nowMs()); });
    // A late answer counts as well as one in time: a module set to NoAnswer by a timeout is Online
    // again when its reply still comes. A reply with a bad CRC is counted but leaves the state as
    // it is.
    connect(&session, &Session::received, this, [this](const ReplyEvent &e) {
        if (e.kind == ReplyEvent::Kind::BadCrc)
            m_model->countCrcFailure(e.connection);
        else if (e.kind == ReplyEvent::Kind::Whole && (e.verdict == ReplyEvent::Verdict::Answer ||
                                                       e.verdict == ReplyEvent::Verdict::Late))
            m_model->setState(e.connection, SiteRow::State::Online, e.timeMs);
    });
    // Each timeout adds to the count, but setState() ignores a state the row already has, so the
    // start time stays that of the first timeout in a run.
    connect(&session, &Session::commandTimedOut, this, [this](const CommandRecord &c) {
        m_model->countTimeout(c.connection);
        m_model->setState(c.connection, SiteRow::State::NoAnswer, nowMs());
    });
    // The event names an endpoint and no connection, so the row is reached through the slot open
    // on that endpoint; with none open the readings do not enter the overview.
    connect(&session, &Session::readingsShown, this, [this](const ReadingsEvent &e) {
        const int slot = m_session.server().findByEndpoint(e.endpoint);
        if (slot >= 0 && m_session.server().isOpen(slot))
            m_model->readings(m_session.server().connectionId(slot), e.group, e.readings, e.timeMs);
    });
    // These two signals have the same signature and fit one loop; dataChanged and modelReset
    // differ and are connected on their own.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_model, signal, this, &SiteController::updateSummary);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &SiteController::updateSummary);
    connect(m_model, &QAbstractItemModel::modelReset, this, &SiteController::updateSummary);
}

void SiteController::attachPage(SitePage &page)
{
    // Only the first page is taken; a second call would otherwise connect everything twice.
    if (m_page)
        return;
    m_page = &page;
    connect(page.cmdStartPatrol, &QPushButton::clicked, m_patrol, &Patrol::start);
    connect(page.cmdStopPatrol, &QPushButton::clicked, m_patrol, &Patrol::stop);
    const auto showRunning = [this](bool running) {
        m_page->cmdStartPatrol->setEnabled(!running);
        m_page->cmdStopPatrol->setEnabled(running);
    };
    connect(m_patrol, &Patrol::runningChanged, this, showRunning);
    // Called once by hand, as the patrol may have been started before the page existed and
    // runningChanged will not come again for that.
    showRunning(m_patrol->isRunning());
    page.tblSite->setModel(m_model);
    // Times and places are read whole: the columns fit their contents when modules come.
    m_fitColumns.setSingleShot(true);
    m_fitColumns.setInterval(500);
    connect(&m_fitColumns, &QTimer::timeout, this, [this] { fitColumns(); });
    // A running timer is not started again, so a steady flow of new modules cannot put the fit
    // off: rows coming at 0, 200 and 400 ms share the one fit at 500 ms.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] {
        if (!m_fitColumns.isActive())
            m_fitColumns.start();
    });
    fitColumns();
    // The lambda drops the bool that clicked carries. Connected directly, it would arrive as row 0
    // instead of the default -1, which stands for the selected row.
    connect(page.cmdEditNames, &QPushButton::clicked, this, [this] { editNames(); });
    connect(page.tblSite, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { selectInClientList(index.row()); });
    updateSummary();
}

// Needs m_page, so it is called only from attachPage() and the timer set up there. The sample
// texts below lend only their widths; std::max keeps a column that its contents have already made
// wider.
void SiteController::fitColumns()
{
    QTableView *table = m_page->tblSite;
    table->resizeColumnsToContents();
    // A time or a place that comes after the fit still fits.
    const QFontMetrics metrics(table->font());
    const int time = metrics.horizontalAdvance(QStringLiteral("2026-12-31 23:59:59")) + 16;
    const int place = metrics.horizontalAdvance(SiteModel::tr("通道%1 位置%2").arg(10).arg(160)) + 16;
    for (int column : {int(SiteModel::Since), int(SiteModel::LastRead)})
        table->setColumnWidth(column, std::max(table->columnWidth(column), time));
    table->setColumnWidth(SiteModel::Hottest, std::max(table->columnWidth(SiteModel::Hottest), place));
    // A name given later is not cut to the width of the first rows' names.
    const int name = metrics.horizontalAdvance(QStringLiteral("000.000.000.000")) + 16;
    table->setColumnWidth(SiteModel::Name, std::max(table->columnWidth(SiteModel::Name), name));
}

// A file that cannot be loaded leaves the model's names as they were. Lines that cannot be taken
// are reported, and the names from the rest are still used. problems may be null.
void SiteController::loadNames(QStringList *problems)
{
    const QString path = QDir(m_session.settingsDir).filePath(kNamesFile);
    QList<FileProblem> lines;
    QString error;
    const std::optional<SiteNames> names = SiteNames::load(path, &lines, &error);
    if (!names) {
        if (problems)
            problems->append(error);
        return;
    }
    if (problems && !lines.isEmpty())
        problems->append(fileProblemsText(kNamesFile, lines));
    m_model->setNames(*names);
}

void SiteController::followAlarms(AlarmController &alarms)
{
    m_alarms = &alarms;
    m_alarmCounts.setSingleShot(true);
    // A zero timer fires once control is back in the event loop, so fifty changes signalled in one
    // go lead to a single count.
    m_alarmCounts.setInterval(0);
    connect(&m_alarmCounts, &QTimer::timeout, this, &SiteController::updateAlarmCounts);
    // start() is overloaded; qOverload<>() picks the one without an interval, which keeps the 0
    // set above.
    connect(&alarms, &AlarmController::alarmsChanged, &m_alarmCounts, qOverload<>(&QTimer::start));
    connect(m_patrol, &Patrol::roundStarted, &alarms, &AlarmController::setPatrolled);
    // Counts once now, so that the rows do not stay blank until the first alarm change.
    updateAlarmCounts();
}

void SiteController::updateAlarmCounts()
{
    if (!m_alarms)
        return;
    // A count still waiting on the timer is covered by this one.
    m_alarmCounts.stop();
    const QHash<ModuleId, int> counts = m_alarms->engine().countsByModule();
    for (size_t i = 0; i < m_model->rows().size(); ++i) {
        const SiteRow &r = m_model->rows()[i];
        // An unset count differs from 0, so the first pass turns a blank cell into "0"; after that
        // only a changed number reaches the model. A module missing from counts has 0 alarms.
        if (const auto id = r.id(); id && r.alarms != counts.value(*id, 0))
            m_model->setAlarmCount(*id, counts.value(*id, 0));
    }
}

// Searches from the last row back, because new connections are appended: where two rows have the
// same endpoint, the later one decides. If that row's address is not known yet the result is
// empty, and no earlier row is tried.
QString SiteController::moduleNameAt(const QString &endpoint) const
{
    const std::vector<SiteRow> &rows = m_model->rows();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (it->endpoint == endpoint)
            return it->id() ? m_model->names().moduleName(*it->id()) : QString();
    }
    return {};
}

bool SiteController::editNames(int row)
{
    // The row the operator selected, else the current one: a screen reader selects without
    // moving the current cell.
    if (row < 0 && m_page) {
        const QModelIndexList selected = m_page->tblSite->selectionModel()->selectedRows();
        row = selected.isEmpty() ? m_page->tblSite->currentIndex().row() : selected.first().row();
    }
    // Also catches the -1 of a table without a current cell; the cast to size_t comes only after
    // the range test.
    const std::optional<ModuleId> id =
        row >= 0 && row < int(m_model->rows().size()) ? m_model->rows()[size_t(row)].id() : std::nullopt;
    if (!id) {
        m_session.dialogs.message(tr("系统提示"), tr("请先在表中选择一个已知地址的模块"));
        return false;
    }
    const SiteNames &names = m_model->names();
    const QString name = names.moduleName(*id);
    QStringList channels;
    // At least 1, so that the dialog has a channel to show even when the setting is 0.
    const int channelCount = std::clamp<int>(m_session.settings.channelCount, 1, kNamesMaxChannel);
    for (int c = 1; c <= channelCount; ++c)
        channels << names.channelName(*id, c);
    // Each position's label shared by every channel, and where a channel's differs, that one;
    // a label from a section other than the module's own is marked with its section.
    const ModuleSelector own = ModuleSelector::of(*id);
    // Channel 0 asks for the label shared by all channels. The section stays empty when the label
    // is the module's own or when there is none.
    auto place = [&](int channel, int position) {
        const std::optional<ModuleSelector> from = names.positionSource(*id, channel, position);
        return NamesDialog::Place{names.positionName(*id, channel, position),
                                  from && *from != own ? from->section() : QString()};
    };
    QList<QList<NamesDialog::Place>> places;
    const int positions = std::clamp<int>(m_session.settings.sensorsPerChannel, 1, kNamesMaxPosition);
    for (int p = 1; p <= positions; ++p) {
        QList<NamesDialog::Place> row{place(0, p)};
        for (int c = 1; c <= channelCount; ++c) {
            NamesDialog::Place mine = place(c, p);
            // A channel's cell is left empty only if both the text and the section it comes from
            // match the shared label. The same text from another section stays visible.
            if (mine.text == row[0].text && names.positionSource(*id, c, p) == names.positionSource(*id, 0, p))
                mine = {};
            row << mine;
        }
        places << row;
    }
    // The texts as the dialog gets them, indexed like positionNames(), to be compared with what it
    // holds when accepted.
    QList<QStringList> shown;
    for (const QList<NamesDialog::Place> &row : places) {
        QStringList texts;
        for (const NamesDialog::Place &cell : row)
            texts << cell.text;
        shown << texts;
    }
    auto *dialog = new NamesDialog(id->key(), name, channels, places, m_page);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The lambda runs after editNames() has returned, so everything it compares with is captured
    // by value.
    connect(dialog, &QDialog::accepted, this, [this, dialog, id = *id, name, channels, shown] {
        // Only what the operator changed is written, into the module's own section: a name
        // that comes from a shared section stays there.
        const QString newName = dialog->moduleName();
        const QStringList newChannels = dialog->channelNames();
        QMap<int, QString> changed;
        for (qsizetype c = 0; c < newChannels.size(); ++c)
            if (newChannels[c] != channels.value(c))
                changed.insert(int(c) + 1, newChannels[c]);
        const QList<QStringList> newPlaces = dialog->positionNames();
        QMap<std::pair<int, int>, QString> changedPlaces;
        for (qsizetype p = 0; p < newPlaces.size(); ++p)
            for (qsizetype c = 0; c < newPlaces[p].size(); ++c)
                if (newPlaces[p][c] != shown.value(p).value(c))
                    changedPlaces.insert({int(c), int(p) + 1}, newPlaces[p][c]);
        if (newName != name || !changed.isEmpty() || !changedPlaces.isEmpty())
            applyNames(id, newName == name ? std::nullopt : std::optional<QString>(newName), changed,
                       changedPlaces);
    });
    // open() returns at once, so true means that the dialog is shown, not that any name was
    // changed.
    dialog->open();
    return true;
}

bool SiteController::applyNames(const ModuleId &module, const std::optional<QString> &name,
                                const QMap<int, QString> &channelNames,
                                const QMap<std::pair<int, int>, QString> &positionNames)
{
    const QString path = QDir(m_session.settingsDir).filePath(kNamesFile);
    QString error;
    std::optional<SiteNames> names = SiteNames::load(path, nullptr, &error);
    if (!names) {
        m_session.dialogs.message(tr("系统提示"), error);
        return false;
    }
    // Every change goes into the section of this one module, so a label shared by several modules
    // is never altered from here.
    const ModuleSelector at = ModuleSelector::of(module);
    if (name)
        names->setModuleName(at, *name);
    for (auto it = channelNames.cbegin(); it != channelNames.cend(); ++it)
        names->setChannelName(at, it.key(), it.value());
    for (auto it = positionNames.cbegin(); it != positionNames.cend(); ++it)
        names->setPositionName(at, it.key().first, it.key().second, it.value());
    // The model and the alarms get the names only after a successful save, so a failed write
    // leaves the old names in use on screen.
    if (!names->save(path, &error)) {
        m_session.dialogs.message(tr("系统提示"), tr("无法写入“%1”：%2").arg(path, error));
        return false;
    }
    m_model->setNames(*names);
    if (m_alarms)
        m_alarms->setNames(*names);
    return true;
}

bool SiteController::selectInClientList(int row)
{
    if (row < 0 || row >= int(m_model->rows().size()))
        return false;
    const SiteRow &r = m_model->rows()[size_t(row)];
    const int slot = m_session.server().slotOfConnection(r.connection);
    if (r.connection == 0 || slot < 0)
        return false;
    QListWidget *list = m_session.form.List1;
    // The entry is found by its text, which has to be exactly the server's endpoint for the slot.
    const QList<QListWidgetItem *> found = list->findItems(m_session.server().endpoint(slot), Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    list->setCurrentItem(found.constFirst());
    found.constFirst()->setSelected(true);
    return true;
}

void SiteController::updateSummary()
{
    if (!m_page)
        return;
    int online = 0, noAnswer = 0, gone = 0;
    for (const SiteRow &r : m_model->rows()) {
        online += r.state == SiteRow::State::Online;
        noAnswer += r.state == SiteRow::State::NoAnswer;
        gone += r.state == SiteRow::State::Gone;
    }
    // The first number counts rows, so modules that have gone are included: 5 rows with 3 online,
    // 1 silent and 1 gone show as 5, 3, 1, 1.
    m_page->lblSiteSummary->setText(tr("模块 %1，在线 %2，无应答 %3，已断开 %4")
                                       .arg(m_model->rows().size())
                                       .arg(online)
                                       .arg(noAnswer)
                                       .arg(gone));
}

} // namespace kx
