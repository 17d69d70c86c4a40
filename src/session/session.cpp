#include "session/session.h"

#include "protocol/codec.h"
#include "protocol/settingsformat.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace kx {

namespace {
qint64 wallClockMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}
} // namespace

Session::Session(MainForm &f, OperatorDialogs &d, const QString &dir, QObject *parent)
    : QObject(parent)
    , form(f)
    , dialogs(d)
    , settingsDir(dir)
    , pendingCommand([this] { m_expected = 0; })
    , m_server(new ModuleServer(this))
    , m_sn(f.txtSn)
    , m_showId(f.txtShowID)
{
    m_quietTimer.setSingleShot(true);
    m_quietTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_quietTimer, &QTimer::timeout, this, &Session::quietWaitsEnded);
    m_quietClock.start();
    connect(m_server, &ModuleServer::dataArrived, this, &Session::onDataArrived);
    connect(m_server, &ModuleServer::closed, this, [this](int slot, const QString &) { onClosed(slot); });
    // A stop closes every connection without a closed() each: what the session kept of them goes.
    connect(m_server, &ModuleServer::allClientsClosed, this, [this] {
        m_expected = 0;
        QTimer::singleShot(0, this, [this] {
            for (auto it = m_links.begin(); it != m_links.end();) {
                if (m_server->slotOfConnection(it->first) < 0)
                    it = m_links.erase(it);
                else
                    ++it;
            }
        });
    });
    // Every accept and every "no select client" adds a line; the box keeps the last ones.
    form.txtState->setMaximumBlockCount(kStateLines);
    // What it shows is replaced with every reply: no edit of it is kept for undoing.
    form.txtState->setUndoRedoEnabled(false);
    connect(form.txtState->document(), &QTextDocument::contentsChange, this, [this] {
        if (!m_settingHex)
            m_pendingHex.reset();
    });
    m_displayTimer.setSingleShot(true);
    m_displayTimer.setInterval(kUnrequestedDisplayMs);
    connect(&m_displayTimer, &QTimer::timeout, this, &Session::renderUnrequested);
}

Session::~Session()
{
    shutdown();
}

void Session::registerHandler(qint16 code, Handler handler)
{
    m_handlers[code] = std::move(handler);
}

namespace {
// Posted at the priority of a window's repaint request, after the one the reply's readings
// asked for: it comes once they are drawn.
const QEvent::Type kSetHexEvent = QEvent::Type(QEvent::registerEventType());
} // namespace

void Session::RenderReplyHex(const QByteArray &reply)
{
    // Laying out the text (up to about a thousand characters, wrapped) is the larger part of a
    // reply's handling: the box takes it once the readings are on the screen. A write of the
    // box meanwhile (cleared, another text) stands in its place, as it would have replaced it.
    m_pendingHex = ReplyText(reply);
}

void Session::setPendingHex()
{
    if (!m_pendingHex)
        return;
    const QString text = *std::exchange(m_pendingHex, std::nullopt);
    QPlainTextEdit *state = form.txtState;
    const QScopedValueRollback setting(m_settingHex, true);
    // One edit of the document in place, not a new document, in one edit block: the cursor
    // finds its place once, and the box shows the text from its start as setPlainText would.
    QTextCursor all(state->document());
    all.beginEditBlock();
    all.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    all.insertText(text);
    all.endEditBlock();
    state->moveCursor(QTextCursor::Start);
    state->verticalScrollBar()->setValue(0);
}

bool Session::event(QEvent *event)
{
    if (event->type() != kSetHexEvent)
        return QObject::event(event);
    m_hexPosted = false;
    setPendingHex();
    return true;
}

void Session::doWithData(const QByteArray &inx)
{
    RenderReplyHex(inx);
    const qint16 code = pendingCommand;
    bool closing = true;
    const auto it = m_handlers.find(code);
    if (it != m_handlers.end())
        closing = it->second(inx);
    if (closing)
        bringToFront(Indicator::Image::Connected);
    if (m_pendingHex && !std::exchange(m_hexPosted, true))
        QCoreApplication::postEvent(this, new QEvent(kSetHexEvent), Qt::LowEventPriority);
    emit replyHandled(code);
}

Session::Link &Session::link(int slot)
{
    const quint64 id = m_server->connectionId(slot);
    auto it = m_links.find(id);
    if (it == m_links.end()) {
        it = m_links.emplace(id, Link{}).first;
        it->second.endpoint = m_server->endpoint(slot);
    }
    return it->second;
}

void Session::onDataArrived(int slot, const QByteArray &bytes)
{
    const qint64 now = wallClockMs();
    const quint64 connection = m_server->connectionId(slot);
    Link &l = link(slot);
    const QString endpoint = l.endpoint;
    if (!form.Check1->isChecked()) {
        ReplyEvent ev;
        ev.kind = ReplyEvent::Kind::Text;
        ev.connection = connection;
        ev.endpoint = endpoint;
        ev.bytes = bytes.left(kUnrequestedShownBytes);
        ev.byteCount = bytes.size();
        ev.timeMs = now;
        showUnrequested(endpoint, bytes, true);
        emit received(ev);
        return;
    }

    // Only the module the last command went to may answer it; what others send is shown, within
    // bounds, and goes to no handler.
    const bool expected = connection != 0 && connection == m_expected;
    // Replies to the tool's own exchanges are framed like any, and shown in no box.
    const bool quiet = std::any_of(l.inWait.begin(), l.inWait.end(), [](const CommandRecord &c) { return c.quiet; }) ||
                       (l.inWait.empty() && l.late && l.late->quiet);
    QByteArray take = bytes;
    if (!expected && !quiet) {
        if (now - l.capWindowStart >= 1000) {
            l.capWindowStart = now;
            l.capWindowBytes = 0;
        }
        const qint64 room = std::max<qint64>(0, kUnrequestedCapPerSecond - l.capWindowBytes);
        if (room < bytes.size()) {
            const QByteArray over = bytes.mid(room);
            take.truncate(room);
            ReplyEvent ev;
            ev.kind = ReplyEvent::Kind::OverCap;
            ev.connection = connection;
            ev.endpoint = endpoint;
            ev.bytes = over.left(16);
            ev.byteCount = over.size();
            ev.timeMs = now;
            emit received(ev);
        }
        l.capWindowBytes += take.size();
        showUnrequested(endpoint, bytes, false);
    }
    if (take.isEmpty())
        return;

    const QList<ReplyFramer::Piece> pieces = l.framer.feed(take);
    bool lastWasBad = false;
    QByteArray lastBad;
    for (const ReplyFramer::Piece &piece : pieces) {
        lastWasBad = piece.kind != ReplyFramer::Piece::Kind::Whole;
        if (lastWasBad)
            lastBad = piece.bytes;
        // A handler may run events; the link stays (links are dropped only later), but look it up
        // again in case the connection closed meanwhile.
        auto it = m_links.find(connection);
        if (it == m_links.end())
            break;
        handlePiece(it->second, connection, piece, expected && connection == m_expected, now);
    }
    if (expected) {
        // Of a run of CRC failures only the last would stay in view; the others are not drawn.
        if (lastWasBad)
            form.txtState->setPlainText(ReplyText(lastBad) + tr(" [校验错误]"));
        form.txtRecIP->setText(endpoint + QStringLiteral("->\r\n"));
    }
}

void Session::handlePiece(Link &l, quint64 connection, ReplyFramer::Piece piece, bool expected, qint64 now)
{
    using Kind = ReplyFramer::Piece::Kind;
    ReplyEvent ev;
    ev.kind = piece.kind == Kind::Whole    ? ReplyEvent::Kind::Whole
              : piece.kind == Kind::BadCrc ? ReplyEvent::Kind::BadCrc
                                           : ReplyEvent::Kind::Incomplete;
    ev.connection = connection;
    ev.endpoint = l.endpoint;
    ev.byteCount = piece.bytes.size();
    ev.bytes = std::move(piece.bytes);
    ev.timeMs = now;
    const bool waitedForElsewhere = m_expected != 0 && m_expected != connection && m_lastCommand;
    if (ev.kind == ReplyEvent::Kind::Whole && !l.inWait.empty()) {
        ev.verdict = ReplyEvent::Verdict::Answer;
        ev.command = l.inWait.front();
        l.inWait.pop_front();
    } else if (ev.kind == ReplyEvent::Kind::Whole && l.late) {
        ev.verdict = ReplyEvent::Verdict::Late;
        ev.command = std::exchange(l.late, std::nullopt);
    } else if (ev.kind != ReplyEvent::Kind::Whole && !l.inWait.empty()) {
        // A failed reply to the command in its wait; that command may still be answered.
        ev.verdict = ReplyEvent::Verdict::Answer;
        ev.command = l.inWait.front();
    } else if (waitedForElsewhere) {
        ev.verdict = ReplyEvent::Verdict::OtherModule;
        ev.command = m_lastCommand;
    } else {
        ev.verdict = ReplyEvent::Verdict::Unrequested;
    }
    if (ev.command && ev.verdict != ReplyEvent::Verdict::OtherModule)
        ev.latencyMs = now - ev.command->sentMs;

    const bool forQuiet = ev.command && ev.command->quiet && ev.verdict != ReplyEvent::Verdict::OtherModule;
    if (expected && !forQuiet && ev.kind == ReplyEvent::Kind::Whole) {
        ev.dispatched = true;
        m_currentReply = &ev;
        doWithData(ev.bytes);
        m_currentReply = nullptr;
        scheduleIdle();
    } else if (expected && !forQuiet && ev.kind == ReplyEvent::Kind::Incomplete) {
        form.txtState->setPlainText(ReplyText(ev.bytes) + tr(" [不完整]"));
    }
    emit received(ev);
    if (forQuiet && ev.kind == ReplyEvent::Kind::Whole && ev.verdict == ReplyEvent::Verdict::Answer)
        finishQuiet(ev.command->id, &ev);
}

void Session::finishQuiet(quint64 command, const ReplyEvent *reply)
{
    const auto it = m_quiet.find(command);
    if (it == m_quiet.end())
        return;
    const QuietDone done = std::move(it->second);
    m_quiet.erase(it);
    if (done)
        done(reply);
    // A press that waited for this module's line runs now.
    if (!m_shuttingDown)
        runQueuedWhenFree();
}

bool Session::sendQuiet(int slot, const QByteArray &frame, int waitMs, QuietDone done)
{
    // In text mode nothing is framed, so nothing could answer.
    if (m_shuttingDown || !form.Check1->isChecked() || !m_server->isOpen(slot))
        return false;
    if (m_server->send(slot, frame) != frame.size())
        return false;
    Link &l = link(slot);
    CommandRecord c;
    c.id = m_nextCommandId++;
    c.name = commandName(frame);
    c.frame = frame;
    c.connection = m_server->connectionId(slot);
    c.endpoint = l.endpoint;
    c.sentMs = wallClockMs();
    c.waitMs = waitMs;
    c.quiet = true;
    l.framer.expect(frame);
    l.inWait.push_back(c);
    l.newestCommand = c.id;
    l.late.reset();
    m_quiet.emplace(c.id, std::move(done));
    m_quietDeadlines.push_back({m_quietClock.nsecsElapsed() + qint64(std::max(waitMs, 0)) * 1000000,
                                m_quietOrder++, c.connection, c.id});
    std::push_heap(m_quietDeadlines.begin(), m_quietDeadlines.end(), std::greater<>{});
    armQuietTimer();
    emit frameSent(c);
    return true;
}

void Session::armQuietTimer()
{
    if (m_quietDeadlines.empty() || m_shuttingDown) {
        m_quietTimer.stop();
        return;
    }
    // In whole milliseconds, rounded up: a wait never ends before its time.
    const qint64 ns = m_quietDeadlines.front().dueNs - m_quietClock.nsecsElapsed();
    m_quietTimer.start(int(std::clamp<qint64>((ns + 999999) / 1000000, 0, std::numeric_limits<int>::max())));
}

void Session::quietWaitsEnded()
{
    // Each one as its own timer did: the wait's end runs whether the reply came or not (it also
    // gives up what the line left half gathered). A handler may run events for long (a press
    // that waited for the line runs its own wait): the timer is armed for the next deadline
    // before each wait ends, so that the others end on time meanwhile.
    while (!m_shuttingDown && !m_quietDeadlines.empty() &&
           m_quietDeadlines.front().dueNs <= m_quietClock.nsecsElapsed()) {
        std::pop_heap(m_quietDeadlines.begin(), m_quietDeadlines.end(), std::greater<>{});
        const QuietDeadline d = m_quietDeadlines.back();
        m_quietDeadlines.pop_back();
        armQuietTimer();
        commandWaitEnded(d.connection, d.command);
    }
    armQuietTimer();
}

void Session::publishReadings(ReadingsEvent event)
{
    if (!event.suspects)
        event.suspects = judgeSuspects(event);
    emit readingsShown(event);
}

SuspectMarks Session::judgeSuspects(const ReadingsEvent &event)
{
    SuspectMarks marked;
    CableMemories::Cable cable = m_suspectMemory.cable(CableMemories::cableKey(event.ipv4, event.address, event.group));
    cable.reserve(lastPosition(event.readings));
    for (const Reading &r : event.readings) {
        if (r.state != Reading::State::Temperature)
            continue;
        if (const SuspectVerdict v = judgeReading(cable.at(r.position), r.celsius(), event.timeMs, m_suspectJump))
            marked.emplace_back(r.position, v);
    }
    return marked;
}

bool Session::quietInWait(quint64 connection) const
{
    const auto it = m_links.find(connection);
    return it != m_links.end() && std::any_of(it->second.inWait.begin(), it->second.inWait.end(),
                                              [](const CommandRecord &c) { return c.quiet; });
}

bool Session::partsInWait() const
{
    for (const auto &[id, l] : m_links)
        for (const CommandRecord &c : l.inWait)
            if (!c.quiet)
                return true;
    return false;
}

bool Session::selectedLineBusy() const
{
    const int slot = matchSelectedClient();
    return slot >= 0 && quietInWait(m_server->connectionId(slot));
}

void Session::whenIdle(std::function<void()> task)
{
    if (m_shuttingDown)
        return;
    m_idleTasks.push_back(std::move(task));
    scheduleIdle();
}

bool Session::idle() const
{
    return !m_shuttingDown && !commandRunning() && m_presses.empty() && m_ticks.empty() && !partsInWait();
}

void Session::scheduleIdle()
{
    if (m_idleTasks.empty() || m_idleScheduled || m_shuttingDown)
        return;
    m_idleScheduled = true;
    QTimer::singleShot(0, this, &Session::runIdle);
}

void Session::runIdle()
{
    m_idleScheduled = false;
    while (idle() && !m_idleTasks.empty()) {
        const std::function<void()> task = std::move(m_idleTasks.front());
        m_idleTasks.pop_front();
        task();
    }
}

void Session::commandWaitEnded(quint64 connection, quint64 command)
{
    auto it = m_links.find(connection);
    if (it == m_links.end())
        return;
    // What the newest command's wait leaves half gathered is given up; a newer command's reply
    // may still be on its way, so an older wait leaves the bytes alone. The bytes came while the
    // command waited, so they are given up as its reply's before its wait is over.
    if (command == it->second.newestCommand && it->second.flushedFor != command) {
        it->second.flushedFor = command;
        const qint64 now = wallClockMs();
        const bool expected = connection == m_expected;
        for (ReplyFramer::Piece &piece : it->second.framer.flush()) {
            if (expected && piece.kind == ReplyFramer::Piece::Kind::BadCrc)
                form.txtState->setPlainText(ReplyText(piece.bytes) + tr(" [校验错误]"));
            // A handler may run events; look the link up again in case the connection closed.
            it = m_links.find(connection);
            if (it == m_links.end())
                return;
            handlePiece(it->second, connection, std::move(piece), expected, now);
        }
        it = m_links.find(connection);
        if (it == m_links.end())
            return;
    }
    Link &l = it->second;
    for (auto c = l.inWait.begin(); c != l.inWait.end(); ++c) {
        if (c->id == command) {
            const CommandRecord timedOut = *c;
            l.inWait.erase(c);
            l.late = timedOut;
            emit commandTimedOut(timedOut);
            if (timedOut.quiet)
                finishQuiet(timedOut.id, nullptr);
            break;
        }
    }
    scheduleIdle();
}

void Session::onClosed(int slot)
{
    const quint64 connection = m_server->connectionId(slot);
    auto it = m_links.find(connection);
    if (it == m_links.end())
        return;
    // What the connection left half gathered is given up with it, and said so like at the end of
    // a wait; no handler runs on it, the module is gone.
    const qint64 now = wallClockMs();
    for (ReplyFramer::Piece &piece : it->second.framer.flush())
        handlePiece(it->second, connection, std::move(piece), false, now);
    std::deque<CommandRecord> waiting = std::move(it->second.inWait);
    it->second.inWait.clear();
    if (m_expected == connection)
        m_expected = 0;
    // The link may be in use further up the stack (a handler that ran events); it goes once
    // control is back in the loop.
    QTimer::singleShot(0, this, [this, connection] { m_links.erase(connection); });
    for (const CommandRecord &c : waiting) {
        emit commandTimedOut(c);
        if (c.quiet)
            finishQuiet(c.id, nullptr);
    }
    scheduleIdle();
}

void Session::showUnrequested(const QString &endpoint, const QByteArray &bytes, bool text)
{
    if (m_shown.pending && (m_shown.endpoint != endpoint || m_shown.text != text)) {
        m_shown.tail.clear();
        m_shown.count = 0;
    }
    m_shown.endpoint = endpoint;
    m_shown.text = text;
    m_shown.tail += bytes.right(kUnrequestedShownBytes);
    if (m_shown.tail.size() > kUnrequestedShownBytes)
        m_shown.tail.remove(0, m_shown.tail.size() - kUnrequestedShownBytes);
    m_shown.count += bytes.size();
    m_shown.pending = true;
    if (!m_displayTimer.isActive())
        renderUnrequested();
}

void Session::renderUnrequested()
{
    if (!m_shown.pending)
        return;
    const bool cut = m_shown.count > m_shown.tail.size();
    const QString more =
        cut ? tr("（共%1字节，显示最后%2字节）").arg(m_shown.count).arg(m_shown.tail.size()) : QString();
    if (m_shown.text) {
        form.txtRecIP->setText(m_shown.endpoint + QStringLiteral("->") + decodeSettingsText(m_shown.tail) +
                               more + QStringLiteral("\r\n"));
    } else {
        form.txtState->setPlainText(ReplyText(m_shown.tail) + more);
        bringToFront(Indicator::Image::Connected);
        form.txtRecIP->setText(m_shown.endpoint + QStringLiteral("->\r\n"));
    }
    m_shown = Shown{};
    m_displayTimer.start();
}

void Session::AppendStatusLine(const QString &text, const QColor &colour)
{
    const int L = m_sn.length();
    m_sn.appendText(text + QStringLiteral("\r\n"));
    m_sn.select(L, m_sn.length() - L);
    m_sn.setSelectionColor(colour);
    m_sn.setSelectionBold(false);
}

void Session::WaitWithEvents(int ms)
{
    // A wait that follows a send is that command's wait: when it ends, so does the command's.
    const std::optional<CommandRecord> command = m_lastCommand && m_sinceSend.isValid() &&
                                                         m_sinceSend.elapsed() < 50 &&
                                                         ms + 5 >= m_lastCommand->waitMs
                                                     ? m_lastCommand
                                                     : std::nullopt;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (ms > 0 && !m_shuttingDown) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(ms);
        m_waits.append(&loop);
        loop.exec();
        m_waits.removeOne(&loop);
    }
    if (command && !m_shuttingDown)
        commandWaitEnded(command->connection, command->id);
    if (m_commandDepth == 0)
        runQueuedWhenFree();
}

void Session::press(Press p)
{
    if (m_shuttingDown)
        return;
    if (!commandRunning() && !selectedLineBusy()) {
        runCommand(std::move(p));
        runQueued();
        return;
    }
    // The operator sees the cycle stop at once, even though the command itself waits its turn.
    if (p.stopsPolling)
        stopPolling();
    std::deque<Press> &queue = p.tick ? m_ticks : m_presses;
    for (const Press &waiting : queue)
        if (waiting.command == p.command)
            return; // one press of it waits already
    queue.push_back(std::move(p));
}

bool Session::pressWaiting() const
{
    return std::any_of(m_presses.begin(), m_presses.end(), [](const Press &p) { return p.stopsPolling; });
}

void Session::runCommand(Press p)
{
    ++m_commandDepth;
    p.steps();
    --m_commandDepth;
}

void Session::runQueued()
{
    if (m_runningQueued)
        return;
    m_runningQueued = true;
    while (!m_shuttingDown && !commandRunning() && !selectedLineBusy() && !m_presses.empty()) {
        Press p = std::move(m_presses.front());
        m_presses.pop_front();
        runCommand(std::move(p));
    }
    m_runningQueued = false;
    // A tick runs from the event loop: a cycle whose reads follow each other without a gap must
    // not keep whoever ran the last command from going on.
    if (!m_ticks.empty() && !m_tickScheduled && !m_shuttingDown) {
        m_tickScheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_tickScheduled = false;
            if (m_shuttingDown || commandRunning() || selectedLineBusy() || m_ticks.empty())
                return; // the command running now, or the exchange in its wait, runs it when it ends
            Press p = std::move(m_ticks.front());
            m_ticks.pop_front();
            runCommand(std::move(p));
            runQueued();
        });
    }
    if (m_presses.empty() && m_ticks.empty())
        scheduleIdle();
}

void Session::runQueuedWhenFree()
{
    // The wait belongs to no command of the command pages (a page beyond them runs a sequence of
    // waits): what was pressed meanwhile runs once that page is done and the loop is free, not
    // between its steps, where its answers would be taken for the page's.
    QTimer::singleShot(0, this, [this] { runQueued(); });
}

void Session::shutdown()
{
    m_shuttingDown = true;
    m_presses.clear();
    m_ticks.clear();
    m_idleTasks.clear();
    m_quiet.clear();
    m_quietDeadlines.clear();
    m_quietTimer.stop();
    for (QEventLoop *loop : std::as_const(m_waits))
        loop->quit();
}

void Session::bringToFront(Indicator::Image image)
{
    form.Picture2->bringToFront(image);
}

bool Session::RequireSelectedClient()
{
    const QListWidgetItem *item = form.List1->currentItem();
    if (item && item->isSelected())
        return true;
    if (m_selectionLostToClose) {
        stopPolling();
        dialogs.message(tr("软件提示"), tr("设备已断开，请检查!"));
        return false;
    }
    dialogs.message(tr("软件提示"), tr("无客户端接入，请检查服务器端是否启动及客户端是否上电！"));
    return false;
}

int Session::matchSelectedClient() const
{
    const QListWidgetItem *item = form.List1->currentItem();
    if (!item || !item->isSelected())
        return -1;
    return m_server->findByEndpoint(item->text());
}

int Session::FindSelectedClient()
{
    const int slot = matchSelectedClient();
    if (slot < 0)
        appendState(QStringLiteral("no select client\r\n"));
    return slot;
}

void Session::appendState(const QString &text)
{
    setPendingHex();
    QPlainTextEdit *state = form.txtState;
    QTextCursor c(state->document());
    c.movePosition(QTextCursor::End);
    c.insertText(toDocumentText(text));
    state->verticalScrollBar()->setValue(state->verticalScrollBar()->maximum());
}

bool Session::senddata(int w, const QString &SendB, const QByteArray &Sbyte, int waitMs)
{
    // A command still in its steps when the window goes away sends nothing more and reports
    // nothing: the sockets are closed on purpose.
    if (m_shuttingDown)
        return false;
    bool ok;
    if (form.Check1->isChecked()) {
        const QByteArray buffer = Sbyte;
        sentFrameText = BuildFrameText(buffer);
        form.txtCommand->setText(sentFrameText);
        ok = m_server->send(w, buffer) == buffer.size();
        if (ok) {
            Link &l = link(w);
            CommandRecord c;
            c.id = m_nextCommandId++;
            c.name = commandName(buffer);
            c.frame = buffer;
            c.connection = m_server->connectionId(w);
            c.endpoint = l.endpoint;
            c.sentMs = wallClockMs();
            c.waitMs = waitMs;
            l.framer.expect(buffer);
            l.inWait.push_back(c);
            l.newestCommand = c.id;
            l.late.reset();
            m_expected = c.connection;
            m_lastCommand = c;
            m_sinceSend.start();
            QTimer::singleShot(waitMs, this, [this, connection = c.connection, id = c.id] {
                commandWaitEnded(connection, id);
            });
            emit frameSent(c);
        }
    } else {
        const QByteArray text = SendB.toUtf8();
        ok = m_server->isOpen(w) && m_server->send(w, text) == text.size();
        if (ok) {
            CommandRecord c;
            c.id = m_nextCommandId++;
            c.name = commandName(Sbyte);
            c.frame = text;
            c.connection = m_server->connectionId(w);
            c.endpoint = link(w).endpoint;
            c.sentMs = wallClockMs();
            emit textSent(c);
        }
    }
    if (!ok) {
        m_expected = 0;
        stopPolling();
        dialogs.message(tr("软件提示"), tr("设备已断开，请检查!"));
    }
    return ok;
}

Session::Exchange Session::sendAndWait(int w, const QByteArray &frame, int waitMs)
{
    if (!form.Check1->isChecked())
        return Exchange::TextMode;
    if (!senddata(w, QString(), frame, waitMs))
        return Exchange::SendFailed;
    const quint64 id = m_lastCommand->id;
    bool answered = false;
    QEventLoop loop;
    // Nothing runs between the send and exec(): neither signal can come before the loop runs.
    connect(this, &Session::received, &loop, [&](const ReplyEvent &e) {
        if (e.dispatched && e.verdict == ReplyEvent::Verdict::Answer && e.command && e.command->id == id) {
            answered = true;
            loop.quit();
        }
    });
    // Also emitted for the commands still waiting when their module's connection closes.
    connect(this, &Session::commandTimedOut, &loop, [&](const CommandRecord &c) {
        if (c.id == id)
            loop.quit();
    });
    m_waits.append(&loop);
    loop.exec();
    m_waits.removeOne(&loop);
    if (m_commandDepth == 0)
        runQueuedWhenFree();
    return answered ? Exchange::Answered : Exchange::NoAnswer;
}

void Session::stopPolling()
{
    form.Timer2->stop();
    form.Timer7->stop();
}

std::optional<int> Session::boxValue(QLineEdit *box, const QString &label, Rounding rounding, int min,
                                     int max)
{
    const auto v = boxInRange(box->text(), rounding, min, max);
    if (!v)
        dialogs.message(tr("软件提示"), boxRangeMessage(label, min, max));
    return v;
}

} // namespace kx
