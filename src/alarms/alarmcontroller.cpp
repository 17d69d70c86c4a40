/*
 * Turns the replies of measuring modules into alarms and passes each change on to the notifier,
 * the journal, the box tooltips and the signals. Replies, timer ticks and operator actions each go
 * into the engine, and the events it returns all leave through handle(). Which modules may be
 * reported silent follows from four collections kept side by side: known, watched, patrolled and
 * connected. start() has to run before silence is checked, because it loads the rules, opens the
 * journal, links the history and starts the tick timer.
 */
#include "alarms/alarmcontroller.h"

#include "acquisition/valuegrid.h"
#include "history/historycontroller.h"
#include "history/historystore.h"
#include "history/historywriter.h"
#include "net/moduleserver.h"
#include "rules/inifile.h"
#include "session/session.h"
#include "session/setupsettings.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QSaveFile>
#include <cmath>

namespace kx {

namespace {

std::optional<quint32> ipv4Of(const QString &endpoint)
{
    const int colon = endpoint.lastIndexOf(u':');
    bool ok = false;
    const quint32 ip = QHostAddress(endpoint.left(colon)).toIPv4Address(&ok);
    if (colon < 0 || !ok)
        return std::nullopt;
    return ip;
}

} // namespace

AlarmSettings AlarmSettings::read(const SetupSettings &setup, QStringList *problems)
{
    AlarmSettings s;
    s.notify = setup.whole(QStringLiteral("alarmNotify"), 1, 0, 1, problems) != 0;
    s.sound = setup.whole(QStringLiteral("alarmSound"), 0, 0, 1, problems) != 0;
    return s;
}

AlarmController::AlarmController(Session &session, QObject *parent)
    : QObject(parent), m_session(session), m_notifier(this)
{
    m_tickTimer.setInterval(kTickMs);
    connect(&m_tickTimer, &QTimer::timeout, this, &AlarmController::tick);
    m_journalTimer.setSingleShot(true);
    m_journalTimer.setInterval(kJournalFlushMs);
    connect(&m_journalTimer, &QTimer::timeout, this, &AlarmController::handJournal);
    // After the history's own connection: its suspect tooltip is written first, the alarm line
    // joins it.
    connect(&m_session, &Session::readingsShown, this, &AlarmController::onReadings);
    connect(&m_notifier, &AlarmNotifier::unavailable, this, &AlarmController::setState);
    ModuleServer &server = m_session.server();
    connect(&server, &ModuleServer::connected, this,
            [this](int, const QString &endpoint) { onConnected(endpoint); });
    connect(&server, &ModuleServer::closed, this, [this](int, const QString &endpoint) { onClosed(endpoint); });
    connect(&server, &ModuleServer::allClientsClosed, this, [this] { m_connected.clear(); });
}

// Events still waiting for the flush timer would be lost here, so they are handed over and drained
// first.
AlarmController::~AlarmController()
{
    flushJournal();
}

// Replies, ticks and operator actions take their time from here, so a clock put into m_clock moves
// them all together.
qint64 AlarmController::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

void AlarmController::start(const QString &settingsDir, const AlarmSettings &settings, HistoryController *history,
                            QStringList *problems)
{
    m_settings = settings;
    m_notifier.setEnabled(settings.notify);
    m_history = history;
    const QDir dir(settingsDir);

    QList<FileProblem> found;
    QString error;
    const QString namesPath = dir.filePath(kNamesFile);
    // If the names cannot be loaded, m_names stays as it was and the start goes on.
    if (auto names = SiteNames::load(namesPath, &found, &error)) {
        m_names = std::move(*names);
        if (!found.isEmpty() && problems)
            problems->append(fileProblemsText(kNamesFile, found));
    } else if (problems) {
        problems->append(error);
    }

    found.clear();
    error.clear();
    const QString rulesPath = dir.filePath(kAlarmsFile);
    const QFileInfo rulesInfo(rulesPath);
    AlarmRules rules;
    // exists() is false for a link whose target is gone. Such a link is not a first start: it goes
    // to the load below, which reports the error.
    if (!rulesInfo.exists() && !rulesInfo.isSymLink()) {
        // A first start writes the defaults, so that the operator finds the file to edit.
        QSaveFile f(rulesPath);
        // QSaveFile puts the file in place only on commit(), so a failed write leaves no
        // half-written rules. The new file is not read back: the engine gets the
        // default-constructed rules.
        if (!f.open(QIODevice::WriteOnly) || f.write(AlarmRules::defaultText().toUtf8()) < 0 || !f.commit()) {
            if (problems)
                problems->append(tr("无法创建报警规则文件“%1”：%2").arg(rulesPath, f.errorString()));
        }
    } else if (auto loaded = AlarmRules::load(rulesPath, &found, &error)) {
        rules = std::move(*loaded);
        if (!found.isEmpty() && problems)
            problems->append(fileProblemsText(kAlarmsFile, found));
    } else if (problems) {
        // Unreadable: the built-in defaults watch meanwhile; the file stays as it is.
        problems->append(error);
    }
    m_engine.setRules(std::move(rules));
    m_engine.setNames(m_names);

    if (m_history && m_history->isRecording()) {
        // This connection serves the export; the writer below gets the path and not this object.
        // If opening fails there is no writer, and handle() then skips the journal while alarms go
        // on.
        if (!m_journal.open(m_history->databasePath())) {
            setState(tr("报警记录无法写入历史数据库：%1").arg(m_journal.error()));
        } else {
            const HistoryWriter *history = m_history->writer();
            m_journalWriter = std::make_unique<JournalWriter>(
                m_history->databasePath(),
                [this](const QString &why) {
                    // Queued, so that journalFailed() runs in this object's thread whichever
                    // thread reports the failure.
                    QMetaObject::invokeMethod(this, [this, why] { journalFailed(why); }, Qt::QueuedConnection);
                },
                // The readings first: the journal's rows can wait a moment, a reply must not. The
                // history's writer outlives this one: the window ends the alarms first.
                [history] { return history && history->queued() > 0; });
            m_journalWriter->start();
        }
        // The engine asks back through this while it evaluates a reply, so dayBefore() can run
        // inside evaluateReply().
        m_engine.setHistory([this](const ModuleId &id, int channel, qint64 target, qint64 tolerance) {
            return dayBefore(id, channel, target, tolerance);
        });
        seedFromHistory();
    } else {
        setState(tr("没有历史数据库：报警不记录，不判断温升过快"));
    }
    m_tickTimer.start();
    // handle() signals only when the count changes, so listeners get their starting zero here.
    emit unacknowledgedChanged(0, false);
}

// Tells the engine which positions gave a temperature in their latest stored reading, so that this
// is known before the first reply. It also fills the map from module to history id that
// dayBefore() uses.
void AlarmController::seedFromHistory()
{
    HistoryStore &store = m_history->reader();
    if (!store.isOpen())
        return;
    for (const ModuleEntry &m : store.modules()) {
        const ModuleId id{m.ipv4, m.address};
        m_historyIds.insert(id, m.id);
        for (const StoredReading &r : store.latest(m.id)) {
            if (r.state == Reading::State::Temperature)
                m_engine.noteSensorRead(id, r.channel, r.position);
        }
    }
}

// Returns the temperatures nearest to the target time, indexed by position: slot 0 stays unused
// and NAN marks a position without a usable reading. Three expected positions give four slots. The
// result is empty when there is no open history or the module is not in it.
std::vector<double> AlarmController::dayBefore(const ModuleId &id, int channel, qint64 target, qint64 tolerance)
{
    std::vector<double> out;
    if (!m_history || channel < 1)
        return out;
    HistoryStore &store = m_history->reader();
    if (!store.isOpen())
        return out;
    auto it = m_historyIds.constFind(id);
    // The module may have been recorded first after the start, so the ids are read again before
    // giving up.
    if (it == m_historyIds.constEnd()) {
        for (const ModuleEntry &m : store.modules())
            m_historyIds.insert(ModuleId{m.ipv4, m.address}, m.id);
        it = m_historyIds.constFind(id);
        if (it == m_historyIds.constEnd())
            return out;
    }
    // onReadings() stores the last position before it evaluates the reply. Zero means the number
    // is unknown, and then no search below can stop early.
    const int expected = m_positions.value({id, channel}, 0);
    out.assign(size_t(std::max(expected, 0)) + 1, NAN);
    std::vector<qint64> distance(out.size(), std::numeric_limits<qint64>::max());
    int found = 0;
    auto take = [&](const StoredReading &r) {
        if (r.state != Reading::State::Temperature || r.suspect != Suspicion::None || r.position < 1)
            return;
        if (size_t(r.position) >= out.size()) {
            out.resize(size_t(r.position) + 1, NAN);
            distance.resize(out.size(), std::numeric_limits<qint64>::max());
        }
        const qint64 d = std::abs(r.timeMs - target);
        // The nearer reading wins and on a tie the first one stays. A position counts as found
        // only once, however often its value is replaced.
        if (d < distance[size_t(r.position)]) {
            if (std::isnan(out[size_t(r.position)]))
                ++found;
            distance[size_t(r.position)] = d;
            out[size_t(r.position)] = r.celsius();
        }
    };
    // Forwards from the target, stopping once every position of the channel has one: a query
    // of a few rows where the history has no gap. Then, for what is missing, the hour before
    // (through the public queries of the store, which go by time upwards).
    HistoryQuery q{it.value(), {channel}, {}, target, target + tolerance};
    qint64 lastTime = -1;
    store.forEach(q, [&](const StoredReading &r) {
        // Stops only when the time moves on, so rows sharing one time are all taken. With two
        // positions found at 1000, another row at 1000 is still read and one at 1060 ends the
        // search.
        if (expected > 0 && found >= expected && r.timeMs != lastTime)
            return false;
        lastTime = r.timeMs;
        take(r);
        return true;
    });
    if (expected == 0 || found < expected) {
        // Two windows going back: with a tolerance of 60 minutes, first the last 5 minutes before
        // the target, then from 60 to 5 minutes before it. The second is read only if positions
        // are still missing.
        const qint64 steps[] = {target - 5 * 60000, target - tolerance};
        qint64 to = target;
        for (qint64 from : steps) {
            if (from >= to)
                continue;
            // No early stop inside a window: rows come in rising time, so the ones nearest to the
            // target come last.
            store.forEach(HistoryQuery{it.value(), {channel}, {}, from, to}, [&](const StoredReading &r) {
                take(r);
                return true;
            });
            to = from;
            if (expected > 0 && found >= expected)
                break;
        }
    }
    return out;
}

bool AlarmController::polling() const
{
    const MainForm &f = m_session.form;
    return (f.Timer7 && f.Timer7->isActive()) || (f.Timer2 && f.Timer2->isActive());
}

void AlarmController::onConnected(const QString &endpoint)
{
    // Connections are counted per address. With two open from one address, closing one leaves the
    // module connected; at zero the entry must go, because contains() is the test used elsewhere.
    if (const auto ip = ipv4Of(endpoint))
        ++m_connected[*ip];
}

void AlarmController::onClosed(const QString &endpoint)
{
    if (const auto ip = ipv4Of(endpoint)) {
        auto it = m_connected.find(*ip);
        if (it != m_connected.end() && --it.value() <= 0)
            m_connected.erase(it);
    }
}

void AlarmController::onReadings(const ReadingsEvent &event)
{
    const ModuleId id{event.ipv4, event.address};
    const qint64 t = now();
    QList<int> suspects;
    for (const auto &[position, verdict] : m_session.suspectsOf(event))
        suspects.append(position);
    // Must come before evaluateReply(), which may call dayBefore() and needs this number.
    m_positions.insert({id, event.group}, lastPosition(event.readings));
    m_known.insert(id);
    if (polling()) {
        // The Parts poll one module: the one that answers is the one watched. Another that is
        // still connected was left by the operator, not lost.
        for (auto it = m_watched.begin(); it != m_watched.end();) {
            // A module that is no longer connected stays watched, so its silence can still raise
            // an alarm.
            if (!(*it == id) && m_connected.contains(it->ipv4))
                it = m_watched.erase(it);
            else
                ++it;
        }
        m_watched.insert(id);
    }
    handle(m_engine.evaluateReply(id, event.group, t, event.readings, suspects));
    // After the evaluation, so that the tooltips show the conditions this reply has just set or
    // cleared.
    if (event.inGrid)
        updateTooltips(id, event.group, event.readings);
}

// Each Tip remembers the alarm kinds, the line written for them and the whole tooltip as it was
// left. Positions count from 1, boxes and m_tips from 0.
void AlarmController::updateTooltips(const ModuleId &id, int group, const QList<Reading> &readings)
{
    ValueGrid *grid = m_session.form.grid;
    if (!grid || group < 1 || group > int(m_tips.size()))
        return;
    std::vector<Tip> &tips = m_tips[size_t(group - 1)];
    const int boxes = grid->positions();
    for (const Reading &r : readings) {
        const int k = r.position - 1;
        if (k < 0 || k >= boxes)
            continue;
        if (tips.size() <= size_t(k))
            tips.resize(size_t(k) + 1);
        Tip &tip = tips[size_t(k)];
        QList<AlarmKind> kinds = m_engine.conditionsAt(id, group, r.position);
        const QString &current = grid->txtValue(group, k).toolTip();
        // Most replies change no box's alarms: the box keeps what it was left with.
        if (kinds == tip.kinds && current == tip.left)
            continue;
        const QString line = alarmTooltipText(kinds);
        tip.kinds = std::move(kinds);
        if (line.isEmpty() && current.isEmpty()) {
            tip.line.clear();
            tip.left.clear();
            continue;
        }
        // The alarm line written last time goes; the lines of others stay.
        QStringList lines = current.isEmpty() ? QStringList() : current.split(u'\n');
        // With "suspect" and "old" in the tooltip and "old" remembered, a new line "new" leaves
        // "suspect" and "new".
        if (!tip.line.isEmpty())
            lines.removeIf([&tip](const QString &l) { return l == tip.line; });
        if (!line.isEmpty())
            lines.append(line);
        const QString wanted = lines.join(u'\n');
        if (wanted != current)
            grid->setToolTip(group, k, wanted);
        tip.line = line;
        tip.left = wanted;
    }
}

// Gives modules that are neither watched nor patrolled an empty reply at time t, so that their
// silence does not count as a loss.
void AlarmController::keepIdleModulesHeard(qint64 t)
{
    const bool polled = polling();
    for (const ModuleId &id : std::as_const(m_known)) {
        const bool connected = m_connected.contains(id.ipv4);
        // Polling stopped: a module still on its line is idle, not lost. One that hung up while
        // it was polled stays watched until it answers again.
        if (!polled && connected)
            m_watched.remove(id);
        if (m_watched.contains(id) || m_patrolled.contains(id))
            continue;
        // Group 0 and position 0 stand for the module as a whole.
        const Alarm *lost = m_engine.alarm(AlarmKey{id, 0, 0, AlarmKind::CommLoss});
        if (lost && lost->conditionActive)
            continue; // a standing CommLoss clears on a real reply only
        handle(m_engine.evaluateReply(id, 0, t, {}));
    }
}

void AlarmController::setPatrolled(const QList<ModuleId> &modules)
{
    const QSet<ModuleId> next(modules.cbegin(), modules.cend());
    for (const ModuleId &id : std::as_const(m_patrolled)) {
        // A module that leaves the patrol while disconnected becomes watched; otherwise the next
        // tick would count it as heard and its loss would go unnoticed.
        if (!next.contains(id) && !m_connected.contains(id.ipv4))
            m_watched.insert(id);
    }
    const qint64 t = now();
    for (const ModuleId &id : next) {
        // A module that has said nothing yet is silent from here on.
        if (!m_known.contains(id)) {
            m_known.insert(id);
            m_engine.moduleConnected(id, t);
        }
    }
    // Replaced last, since the loop above compares the old list with the new one.
    m_patrolled = next;
}

void AlarmController::tick()
{
    const qint64 t = now();
    // Before the engine's tick and with the same time, or idle modules could be reported as lost.
    keepIdleModulesHeard(t);
    handle(m_engine.tick(t));
}

void AlarmController::handle(const QList<AlarmEvent> &events, bool byOperator)
{
    if (!events.isEmpty()) {
        bool newAlarm = false;
        for (const AlarmEvent &e : events) {
            if (e.type == AlarmEvent::Type::Raised) {
                m_notifier.raised(e, m_names);
                // One beep for the whole batch, and only if some raised alarm opens a group; the
                // others still reach the notifier.
                newAlarm = newAlarm || e.opensGroup;
            }
        }
        if (newAlarm && m_settings.sound)
            QApplication::beep();
        if (m_journalWriter && !m_journalFailed) {
            m_unwritten.add(events);
            // Handed over together: the replies of many modules come in one turn of the event
            // loop, and a flood goes over in a few handings rather than one for each reply.
            if (m_unwritten.size() >= kJournalFlushRows)
                handJournal();
            else if (!m_journalTimer.isActive())
                m_journalTimer.start();
        }
        emit transitions(events);
        emit alarmsChanged();
    }
    // Compared even when there are no events; byOperator tells listeners whether an operator
    // action led to the change.
    const int count = m_engine.unacknowledgedCount();
    if (count != m_lastCount) {
        m_lastCount = count;
        emit unacknowledgedChanged(count, byOperator);
    }
}

void AlarmController::flushJournal()
{
    // Handed over first, so that the drain covers the events still collected here.
    handJournal();
    if (m_journalWriter)
        m_journalWriter->drain();
}

void AlarmController::handJournal()
{
    m_journalTimer.stop();
    // Without a working writer the collected events are dropped, so they cannot pile up.
    if (!m_journalWriter || m_journalFailed) {
        m_unwritten.clear();
        return;
    }
    m_journalWriter->hand(std::move(m_unwritten));
}

void AlarmController::journalFailed(const QString &reason)
{
    // Only the first failure counts; its reason stays in the state, and handle() collects nothing
    // more for the journal.
    if (m_journalFailed)
        return;
    m_journalFailed = true;
    m_unwritten.clear();
    setState(tr("报警记录写入失败：%1").arg(reason));
}

JournalExportResult AlarmController::exportJournal(const QString &path)
{
    // Brings the latest events into the journal before it is read.
    flushJournal();
    if (!m_journal.isOpen()) {
        JournalExportResult r;
        // The state text usually says why there is no journal, so it serves as the error.
        r.error = m_state.isEmpty() ? tr("没有报警记录") : m_state;
        return r;
    }
    return exportJournalCsv(m_journal, path, m_names);
}

// Returns how many alarms really changed: three keys of which the engine refuses one give 2. The
// whole batch shares one time.
int AlarmController::acknowledge(const QList<AlarmKey> &keys)
{
    QList<AlarmEvent> out;
    const qint64 t = now();
    for (const AlarmKey &k : keys) {
        if (auto e = m_engine.acknowledge(k, m_operator, t))
            out.append(std::move(*e));
    }
    handle(out, true);
    return int(out.size());
}

int AlarmController::shelve(const QList<AlarmKey> &keys, qint64 forMs)
{
    QList<AlarmEvent> out;
    const qint64 t = now();
    for (const AlarmKey &k : keys) {
        // forMs is a duration and the engine takes an end time: 600000 shelves until ten minutes
        // after t.
        if (auto e = m_engine.shelve(k, t + forMs, m_operator, t))
            out.append(std::move(*e));
    }
    handle(out, true);
    return int(out.size());
}

int AlarmController::unshelve(const QList<AlarmKey> &keys)
{
    QList<AlarmEvent> out;
    const qint64 t = now();
    for (const AlarmKey &k : keys) {
        if (auto e = m_engine.unshelve(k, m_operator, t))
            out.append(std::move(*e));
    }
    handle(out, true);
    return int(out.size());
}

void AlarmController::setState(const QString &text)
{
    // An unchanged text sends no signal; a new one replaces the last, so only the latest state is
    // kept.
    if (text == m_state)
        return;
    m_state = text;
    emit stateChanged(text);
}

} // namespace kx
