#pragma once
// What every controller shares: the form, the dialogs seam, the settings read at start-up,
// the pending command with its reply dispatcher, the send path and the status window.

#include "net/moduleserver.h"
#include "protocol/boxnumber.h"
#include "protocol/replyframing.h"
#include "session/dialogs.h"
#include "session/exchange.h"
#include "session/indicator.h"
#include "session/mainform.h"
#include "session/statuswindow.h"

#include <QColor>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

class QEventLoop;
class QLineEdit;

namespace kx {

struct ModuleSettings {
    qint16 defaultAddress = 1;
    qint16 channelCount = 1;
    qint16 sensorsPerChannel = 40;
    qint16 moduleCount = 1;
};

inline const QColor kBlack(0, 0, 0);
inline const QColor kRed(255, 0, 0);
inline const QColor kBlue(0, 0, 255);

// The code of the command whose replies the dispatcher hands to a handler. Setting it starts a
// command: until that command's frame has gone out, no module's reply runs a handler.
class PendingCommand {
public:
    explicit PendingCommand(std::function<void()> onSet)
        : m_onSet(std::move(onSet))
    {
    }
    PendingCommand &operator=(qint16 code)
    {
        m_code = code;
        m_onSet();
        return *this;
    }
    operator qint16() const { return m_code; }

private:
    qint16 m_code = 0;
    std::function<void()> m_onSet;
};

// How long a reply is waited for where the command itself does not wait.
inline constexpr int kReplyWindowMs = 1000;
// Unasked-for input a connection may send before the rest is only counted, per second.
inline constexpr qint64 kUnrequestedCapPerSecond = 64 * 1024;
// What is shown of unasked-for input, and how often the display follows it.
inline constexpr int kUnrequestedShownBytes = 4096;
inline constexpr int kUnrequestedDisplayMs = 100;
// txtState keeps this many lines.
inline constexpr int kStateLines = 1000;

class Session : public QObject {
    Q_OBJECT
public:
    Session(MainForm &form, OperatorDialogs &dialogs, const QString &settingsDir, QObject *parent = nullptr);
    ~Session() override;

    MainForm &form;
    OperatorDialogs &dialogs;
    const QString settingsDir;
    ModuleSettings settings;
    qint16 serialPortNumber = 1;

    PendingCommand pendingCommand;
    QString sentFrameText;

    ModuleServer &server() { return *m_server; }
    StatusWindow &sn() { return m_sn; }
    StatusWindow &showId() { return m_showId; }

    // A handler returns false when it ended early; the dispatcher then skips its closing step.
    using Handler = std::function<bool(const QByteArray &)>;
    void registerHandler(qint16 code, Handler handler);

    // The reply dispatcher: shows the reply, runs the handler of pendingCommand, brings
    // imgConnected to the front.
    void doWithData(const QByteArray &inx);
    void RenderReplyHex(const QByteArray &reply);
    bool event(QEvent *event) override;
    // The reply being dispatched right now (inside a handler), with where and when it came.
    const ReplyEvent *currentReply() const { return m_currentReply; }
    void AppendStatusLine(const QString &text, const QColor &colour);
    // Waits while events go on; costs no CPU while nothing happens.
    void WaitWithEvents(int ms);
    // A command is in its wait: another command must not start now.
    bool isWaiting() const { return !m_waits.isEmpty(); }

    // The commands of the command pages meet here. A press runs its command's steps at once when
    // nothing runs; while a command runs (in its wait, or in a message box it opened), or any wait
    // is open, the press waits instead, one press per command at most, and runs as soon as that
    // command has ended (a page beyond the command pages that waits: once the page is done):
    // a command never runs inside another's wait. A press whose
    // command stops the polling stops Timer7 and Timer2 at once, and a run over several waits
    // ends after its current one (see pressWaiting). A timer's tick waits behind the presses.
    enum class Command {
        ReadOne,       // cmdDoonce
        ReadAll,       // cmdOnceDo1
        ReadAddress,   // cmdReadAdd
        ChangeAddress, // cmdChangeID
        Search,        // cmdAutoSearch
        ReadIn,        // cmdAutoInput
        ReadBack,      // cmdReadSensorID
        WriteFirst,    // cmdFirst
        WriteNext,     // cmdWriteNext
        WriteAll,      // cmdWriteAllSn
        TickOne,       // Timer2
        TickAll,       // Timer7
        WalkStep,      // Timer5
    };
    struct Press {
        Command command;
        bool stopsPolling = false; // the command disables Timer7 and Timer2 before it acts
        bool tick = false;         // a timer's tick rather than the operator's press
        std::function<void()> steps;
    };
    void press(Press p);
    // A command or a wait is running: a press now waits.
    bool commandRunning() const { return m_commandDepth > 0 || !m_waits.isEmpty(); }
    // A press that stops the polling waits for the running command: a command of several waits
    // ends after the one it is in.
    bool pressWaiting() const;
    // Presses and ticks waiting to run.
    qsizetype pressesQueued() const { return qsizetype(m_presses.size() + m_ticks.size()); }
    void bringToFront(Indicator::Image image);

    // The send path. Without a selected entry: the message "无客户端接入…"; or, when the
    // selection went with its module's closed connection (its entry left List1), the failed
    // send's "设备已断开，请检查!" with both polling timers stopped.
    bool RequireSelectedClient();
    // The selected entry left List1 because its connection closed; false once another entry is
    // selected or the list is emptied.
    void setSelectionLostToClose(bool lost) { m_selectionLostToClose = lost; }
    // Slot of the selected entry's socket, -1 (with "no select client" in txtState) when none.
    int FindSelectedClient();
    // Like FindSelectedClient, without the line in txtState.
    int matchSelectedClient() const;
    // Sends a command's frame; false (timers stopped, "设备已断开，请检查!" shown) when it could
    // not go out. A reply is waited for waitMs: what is not whole by then is given up.
    bool senddata(int w, const QString &SendB, const QByteArray &Sbyte, int waitMs = kReplyWindowMs);
    // How a command sent by sendAndWait ended.
    enum class Exchange {
        Answered,   // a whole reply to it ran the handler of pendingCommand
        NoAnswer,   // its wait ended first, or its module went away, or the window is closing
        SendFailed, // it could not go out: senddata told the operator, unless the window is closing
        TextMode,   // "十六进制" is off: nothing is framed, so nothing can answer; nothing sent
    };
    // Sends a command's frame (pendingCommand set by the caller) and waits with events until a
    // whole reply to it has been handled or its wait of waitMs is over. isWaiting() holds all the
    // while; the wait costs no CPU while nothing happens.
    Exchange sendAndWait(int w, const QByteArray &frame, int waitMs = kReplyWindowMs);
    void appendState(const QString &text);
    void stopPolling();

    // A box check with the operator message "请在“<label>”中输入<min>到<max>之间的数字".
    std::optional<int> boxValue(QLineEdit *box, const QString &label, Rounding rounding, int min = 0,
                                int max = 255);

    // Ends every running wait at once; used when the window goes away.
    void shutdown();
    bool isShuttingDown() const { return m_shuttingDown; }

    // The acquisition reports every reply it showed in the grid, for the pages that keep readings;
    // the suspect checks judge its readings once, on the way.
    void publishReadings(ReadingsEvent event);
    // The suspect checks: one memory of every sensor's recent readings for the whole tool (the
    // history seeds it from the store; the commissioning check judges its own readings with it).
    void setSuspectJump(double degrees) { m_suspectJump = degrees; }
    double suspectJump() const { return m_suspectJump; }
    SensorMemory &suspectMemory(quint32 ipv4, quint8 address, int channel, int position)
    {
        return m_suspectMemory.at(CableMemories::cableKey(ipv4, address, channel), position);
    }
    // Judges the event's temperatures against the memory and remembers them: the marked ones.
    SuspectMarks judgeSuspects(const ReadingsEvent &event);
    // The event's marks as published; an event handed to a page directly is judged now.
    SuspectMarks suspectsOf(const ReadingsEvent &event)
    {
        return event.suspects ? *event.suspects : judgeSuspects(event);
    }

    // Connections the session keeps gathering state for (open ones, and closed ones a moment).
    qsizetype connectionsKept() const { return qsizetype(m_links.size()); }

    // The last command sent, if any.
    const std::optional<CommandRecord> &lastCommand() const { return m_lastCommand; }

    // Exchanges of the tool's own beside the operator's commands (learning a module's address,
    // reading a site in turn). Their frames are logged like any other, but no box of the command
    // pages shows them and no handler of pendingCommand sees their replies: done gets the whole
    // reply that answered the frame, or nullptr when its wait ended first or the module went away.
    // A press whose selected module has such an exchange in its wait runs once it is over.
    using QuietDone = std::function<void(const ReplyEvent *reply)>;
    bool sendQuiet(int slot, const QByteArray &frame, int waitMs, QuietDone done);
    // The connection has an exchange of the tool's own in its wait.
    bool quietInWait(quint64 connection) const;
    // Runs task once no command runs or waits to run and no command of the command pages awaits
    // its reply; tasks run in the order given.
    void whenIdle(std::function<void()> task);
    bool idle() const;

signals:
    void replyHandled(qint16 code);
    void frameSent(const CommandRecord &command);
    // Text mode: the text that went out in place of a command's frame (frame holds the text's
    // bytes, name the name of the frame it replaced). Nothing waits for a reply.
    void textSent(const CommandRecord &command);
    void received(const ReplyEvent &event);
    void commandTimedOut(const CommandRecord &command);
    void readingsShown(const ReadingsEvent &event);

private:
    struct Link {
        QString endpoint;
        ReplyFramer framer;
        std::deque<CommandRecord> inWait;  // sent, unanswered, wait not over
        std::optional<CommandRecord> late; // the last command, whose wait ended unanswered
        quint64 newestCommand = 0;
        quint64 flushedFor = 0;
        // unasked-for input
        qint64 capWindowStart = 0;
        qint64 capWindowBytes = 0;
    };
    Link &link(int slot);
    void onDataArrived(int slot, const QByteArray &bytes);
    void onClosed(int slot);
    void handlePiece(Link &l, quint64 connection, ReplyFramer::Piece piece, bool expected, qint64 now);
    void commandWaitEnded(quint64 connection, quint64 command);
    void showUnrequested(const QString &endpoint, const QByteArray &bytes, bool text);
    void renderUnrequested();

    bool partsInWait() const;
    bool selectedLineBusy() const;
    void scheduleIdle();
    void runIdle();
    void finishQuiet(quint64 command, const ReplyEvent *reply);

    void runCommand(Press p);
    // Runs what waits, presses first, while nothing else runs.
    void runQueued();
    void runQueuedWhenFree();

    ModuleServer *m_server;
    StatusWindow m_sn;
    StatusWindow m_showId;
    std::map<qint16, Handler> m_handlers;
    QList<QEventLoop *> m_waits;
    bool m_shuttingDown = false;
    int m_commandDepth = 0;
    bool m_selectionLostToClose = false;
    bool m_runningQueued = false;
    bool m_tickScheduled = false;
    std::deque<Press> m_presses;
    std::deque<Press> m_ticks;

    std::unordered_map<quint64, Link> m_links;
    CableMemories m_suspectMemory;
    double m_suspectJump = kDefaultSuspectJump;
    quint64 m_expected = 0; // the connection the last command went to; 0 while none may answer
    std::optional<CommandRecord> m_lastCommand;
    QElapsedTimer m_sinceSend;
    quint64 m_nextCommandId = 1;
    const ReplyEvent *m_currentReply = nullptr;
    std::unordered_map<quint64, QuietDone> m_quiet; // by command id, while in its wait
    // The ends of the quiet commands' waits, soonest first (a heap), under one timer: a patrol
    // sends hundreds of frames a second, and a timer each stayed alive for its whole wait.
    struct QuietDeadline {
        qint64 dueNs; // on m_quietClock
        quint64 order;
        quint64 connection;
        quint64 command;
        bool operator>(const QuietDeadline &o) const
        {
            return dueNs != o.dueNs ? dueNs > o.dueNs : order > o.order;
        }
    };
    std::vector<QuietDeadline> m_quietDeadlines;
    quint64 m_quietOrder = 0;
    QTimer m_quietTimer;
    QElapsedTimer m_quietClock;
    void armQuietTimer();
    void quietWaitsEnded();
    std::deque<std::function<void()>> m_idleTasks;
    bool m_idleScheduled = false;

    // Display of unasked-for input, at most every kUnrequestedDisplayMs.
    QTimer m_displayTimer;
    // A reply's hex text for txtState, set there once the window has drawn the reply's readings.
    std::optional<QString> m_pendingHex;
    bool m_hexPosted = false;
    bool m_settingHex = false;
    void setPendingHex();
    struct Shown {
        QString endpoint;
        QByteArray tail;
        qint64 count = 0;
        bool text = false;
        bool pending = false;
    } m_shown;
};

} // namespace kx
