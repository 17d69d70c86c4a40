/*
 * Runs the commissioning check of one connected module as a chain of waiting exchanges, then
 * shows, compares and exports what it found. Starting a check builds a CheckRun that the address,
 * search, read-back and read steps fill in turn; each step is a retry loop around a single
 * send-and-wait. Replies arrive by a separate path: a session handler matches them to the awaited
 * command's id and stores them for the waiting send to pick up. The finished run is kept, and the
 * table, the detail, the file comparison and the report are all derived from it, so they do
 * nothing before a first check. The running and exporting flags keep these actions from
 * overlapping.
 */
#include "commissioning/commissioningcontroller.h"

#include "rules/sitenames.h"

#include "acquisition/acquisitioncontroller.h"
#include "commissioning/commissioningpage.h"
#include "commissioning/report.h"
#include "protocol/addressframes.h"
#include "protocol/errortext.h"
#include "protocol/replyframing.h"
#include "protocol/serialframes.h"
#include "protocol/settingsformat.h"
#include "protocol/temperature.h"
#include "rules/sitenames.h"
#include "session/outputfile.h"
#include "session/session.h"
#include "session/setupsettings.h"

#include <kxversion.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <algorithm>
#include <utility>

namespace kx {

namespace {

const QColor kProblemRow(255, 220, 220);
// A serial list file larger than this is refused unread, as by the import.
constexpr qint64 kMaxListFileBytes = 1 << 20;
// A frame's count byte: a channel is read and read back as far as this.
constexpr int kMostPositions = 255;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

// The four step codes share one handler, because takeReply() tells replies apart by the id of the
// command they answer and not by their code.
CommissioningController::CommissioningController(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    for (qint16 code : {kAddressCode, kSearchCode, kReadBackCode, kReadCode})
        session.registerHandler(code, [this](const QByteArray &reply) { return takeReply(reply); });
    // The frame the step sends is the first one sent while it sends.
    connect(&session, &Session::frameSent, this, [this](const CommandRecord &c) {
        // sendOnce() sets m_awaited to 0 just before it sends, so 0 means that no frame has been
        // caught yet. A second frame sent before m_sending drops finds the id taken and does not
        // replace it.
        if (m_sending && m_awaited == 0)
            m_awaited = c.id;
    });
}

// Connects the page once; a later call returns at once and keeps the first form. The controller
// keeps the form's address and not a copy, so the form must live as long as the controller uses
// it.
void CommissioningController::attachForm(CommissioningForm &form)
{
    if (m_form)
        return;
    // Set before the boxes are filled below, because box() goes through m_form.
    m_form = &form;
    connect(form.cmdStartCheck, &QPushButton::clicked, this, &CommissioningController::startCheck);
    connect(form.cmdStopCheck, &QPushButton::clicked, this, &CommissioningController::stopCheck);
    connect(form.cmdCompareFile, &QPushButton::clicked, this, &CommissioningController::compareWithFile);
    connect(form.cmdExportReport, &QPushButton::clicked, this, &CommissioningController::exportReport);
    connect(form.grdCheck, &QTableWidget::itemSelectionChanged, this, &CommissioningController::showDetail);
    // What the sign-off boxes took while there were none.
    form.lblSignOperator->setText(m_operator);
    // Each kept text moves into its box and its store is emptied, so from here on the widget is
    // the one holder of the text.
    for (SignBox b : {SignBox::Site, SignBox::Bin, SignBox::Cables})
        if (QString &text = m_unshownBox[size_t(b)]; !text.isEmpty())
            box(b)->setText(std::exchange(text, QString()));
}

// Needs m_form to be set; the callers test it first. Cables leaves the switch for the last return,
// which gives the function a value on every path.
QLineEdit *CommissioningController::box(SignBox b) const
{
    switch (b) {
    case SignBox::Site:
        return m_form->txtSignSite;
    case SignBox::Bin:
        return m_form->txtSignBin;
    case SignBox::Cables:
        break;
    }
    return m_form->txtSignCables;
}

// Reads the widget once there is a page and the controller's own store before that, so callers
// need not know whether the page has been shown.
QString CommissioningController::boxText(SignBox b) const
{
    return m_form ? box(b)->text() : m_unshownBox[size_t(b)];
}

void CommissioningController::setBoxText(SignBox b, const QString &text)
{
    if (m_form)
        box(b)->setText(text);
    else
        m_unshownBox[size_t(b)] = text;
}

// startCheck() copies the name into the run, so a change made during or after a check alters the
// label but not the name in that check's report.
void CommissioningController::setOperatorName(const QString &name)
{
    m_operator = name;
    if (m_form)
        m_form->lblSignOperator->setText(name);
}

// Starts from the defaults of CheckSettings and replaces them with what the setup gives. A null
// problems list is allowed: the fallback for the limits is then taken without a message.
CheckSettings CommissioningController::readSettings(const SetupSettings &setup, QStringList *problems)
{
    CheckSettings s;
    s.retries = setup.whole(QStringLiteral("checkRetries"), s.retries, 0, 5, problems);
    const double low = setup.number(QStringLiteral("plausibleLow"), s.plausibleLow, -55, 125, problems);
    const double high = setup.number(QStringLiteral("plausibleHigh"), s.plausibleHigh, -55, 125, problems);
    // The two limits are accepted or refused as a pair, which is why they are read into locals
    // first. With a low of 40 and a high of 30 neither is taken: s still holds -55 and 125, and
    // the message names those two as the values in use. Equal limits are refused as well.
    if (low < high) {
        s.plausibleLow = low;
        s.plausibleHigh = high;
    } else if (problems) {
        *problems << QCoreApplication::translate("kx::CommissioningController",
                                                 "%1：“plausibleLow”应小于“plausibleHigh”，使用%2至%3")
                         .arg(kSetupFile)
                         .arg(s.plausibleLow)
                         .arg(s.plausibleHigh);
    }
    return s;
}

void CommissioningController::offerNames(const QString &site, const QString &bin,
                                         const QMap<int, QString> &cables)
{
    // A box holds what the operator typed, or names offered before (for the module checked
    // last): those give way to the names offered now, or go where none are offered, so that a
    // module's report does not carry the bin of the one checked before it.
    // Before the page is first shown the boxes are what the controller keeps for them.
    auto offer = [this](SignBox b, const QString &text) {
        const QString now = boxText(b).trimmed();
        QString &before = m_offered[size_t(b)];
        // The last offer is kept trimmed because it is compared with the trimmed box. If "A" was
        // offered and the box still holds "A", an offer of "B" replaces it and an empty offer
        // clears it; if the operator typed "C", both leave it alone. An empty box does not count
        // as offered, so it changes only when there is a name to put in.
        const bool offered = !now.isEmpty() && now == before;
        if ((now.isEmpty() && !text.isEmpty()) || offered) {
            setBoxText(b, text);
            before = text.trimmed();
        }
    };
    offer(SignBox::Site, site);
    offer(SignBox::Bin, bin);
    offer(SignBox::Cables, cableNamesText(cables));
}

// Adds the places to the run and offers the names for the sign-off boxes. It needs the m_ipv4 that
// startCheck() set, as address and IP together form the key into the names file. Without an
// address there is no key, so names offered for an earlier module are withdrawn.
void CommissioningController::takeNames(CheckRun &run)
{
    if (!run.address) {
        offerNames({}, {}, {});
        return;
    }
    // A names file that cannot be read names nothing; the operator types what the report needs.
    const auto names = SiteNames::load(QDir(m_session.settingsDir).filePath(kNamesFile));
    if (!names || names->isEmpty()) {
        offerNames({}, {}, {});
        return;
    }
    const ModuleId id{m_ipv4, *run.address};
    QMap<int, QString> cables;
    for (const ChannelCheck &ch : run.channels) {
        if (const QString cable = names->channelName(id, ch.channel); !cable.isEmpty())
            cables.insert(ch.channel, cable);
        // Takes the larger of the configured sensor count and the serials read back. A channel
        // that did not answer its read-back still gets its places: with 20 sensors set and no
        // serials, positions 1 to 20 are looked up.
        const qsizetype n = std::max<qsizetype>(run.sensorsPerChannel, ch.serials.size());
        for (int p = 1; p <= n; ++p)
            if (const QString place = names->positionName(id, ch.channel, p); !place.isEmpty())
                run.places[ch.channel].insert(p, place);
    }
    // No site is passed here, so a site the operator typed stays in its box.
    offerNames({}, names->moduleName(id), cables);
}

// Gathers the sign-off from the boxes as they stand now. Witness and remarks have no store of
// their own in the controller, so they stay empty until there is a page.
SignOff CommissioningController::signOff() const
{
    SignOff s;
    s.site = boxText(SignBox::Site).trimmed();
    s.bin = boxText(SignBox::Bin).trimmed();
    s.cables = cableNames(boxText(SignBox::Cables));
    if (m_form) {
        s.witness = m_form->txtSignWitness->text().trimmed();
        s.remarks = m_form->txtSignRemarks->toPlainText().trimmed();
    }
    return s;
}

bool CommissioningController::takeReply(const QByteArray &reply)
{
    // Only the answer to the command the step waits for counts; a late answer to an earlier step
    // arrives under the code that is pending now and is left alone.
    const ReplyEvent *event = m_session.currentReply();
    // When one of these conditions fails, m_reply stays empty and the waiting step sees an
    // exchange without a reply. The result is true either way.
    if (m_running && m_awaited != 0 && event && event->command && event->command->id == m_awaited &&
        event->verdict == ReplyEvent::Verdict::Answer) {
        // The time is the reply event's own and not the moment the step resumes, so judge()
        // measures a reading against the time it came in.
        m_reply = reply;
        m_replyTimeMs = event->timeMs;
    }
    return true;
}

// Marks the suspect readings of one channel by position. It must run after the channel's readings
// are decoded. runSteps() has set the address by then, so the fallback to 0 is not used on that
// path.
void CommissioningController::judge(CheckRun &run, ChannelCheck &channel, qint64 timeMs)
{
    for (const Reading &r : channel.readings) {
        // Entries in another state hold no temperature to judge, so they are passed over before
        // celsius() is asked for and before their memory is touched.
        if (r.state != Reading::State::Temperature)
            continue;
        // The memory the grid's readings built (and the history's, from before a restart).
        SensorMemory &memory =
            m_session.suspectMemory(m_ipv4, quint8(run.address.value_or(0)), channel.channel, r.position);
        if (const SuspectVerdict v = judgeReading(memory, r.celsius(), timeMs, m_session.suspectJump()))
            channel.suspicious.insert(r.position, v.text());
    }
}

// Runs a whole check within one click: it returns when the last step is over or when the check
// ended early. Until then m_running keeps a second click out.
void CommissioningController::startCheck()
{
    // A click while a command waits is ignored: commands never nest. The check shows itself
    // on the page, and runs from the page's button.
    if (!m_form || m_running || m_exporting || m_session.isWaiting())
        return;
    Session &s = m_session;
    s.stopPolling();
    if (!s.RequireSelectedClient())
        return;
    const int w = s.FindSelectedClient();
    if (w < 0)
        return;

    CheckRun run;
    run.endpoint = s.server().endpoint(w);
    run.startedMs = nowMs();
    run.operatorName = m_operator;
    run.toolVersion = QString::fromLatin1(kVersion);
    // A negative channel count becomes 0. The sensor count has to fit the frame's single byte:
    // runSteps() casts it to uint8_t, where an unclamped 300 would turn into 44; the clamp makes
    // it 255.
    run.channelCount = std::max<int>(0, s.settings.channelCount);
    run.sensorsPerChannel = std::clamp<int>(s.settings.sensorsPerChannel, 0, kMostPositions);
    run.suspectJump = m_session.suspectJump();
    run.settings = m_settings;
    // Every channel gets its entry before the first frame goes out, with its steps at NotRun. A
    // check that ends early therefore still lists the channels it did not reach.
    for (int c = 1; c <= run.channelCount; ++c)
        run.channels << ChannelCheck{.channel = c};

    // The connection's id is kept and not the slot w, since the slot may hold another connection
    // later in the check. sendOnce() looks the slot up again for each frame.
    m_connection = s.server().connectionId(w);
    m_ipv4 = QHostAddress(run.ip()).toIPv4Address();
    m_stopRequested = false;
    m_endMessage.clear();
    m_stepsDone = 0;
    // One unit for the address, one for the search of all channels together, and two for each
    // channel (read-back and read). Ten channels give 1 + 1 + 20 = 22; with no channels only the
    // address step is left and the maximum is 1.
    m_form->prgCheck->setRange(0, 1 + (run.channelCount > 0 ? 1 + 2 * run.channelCount : 0));
    m_form->prgCheck->setValue(0);
    m_form->lblCheckModule->setText(
        QCoreApplication::translate("kx::CommissioningController", "模块 %1").arg(run.endpoint));
    m_form->grdCheck->setRowCount(0);
    m_form->txtCheckDetail->clear();
    m_form->lblCheckVerdict->clear();
    setRunning(true);

    run.end = runSteps(run);
    // Cleared directly and not through setRunning(), so that a shutdown during the steps leaves
    // this function without touching the page's widgets.
    m_running = false;
    if (s.isShuttingDown())
        return;
    run.endedMs = nowMs();
    // Comes before the run is stored, because it writes the places into it.
    takeNames(run);
    // Stored before setRunning(false), which enables comparing and exporting only when there is a
    // last run. The run before it is replaced as a whole, together with its file comparison and
    // sign-off.
    m_lastRun = run;
    setRunning(false);
    m_form->lblCheckStep->setText(
        QCoreApplication::translate("kx::CommissioningController", "检查%1").arg(endText(run.end)));
    showRun();
    // The steps only note their message in m_endMessage. It is shown here, after the table is
    // filled, so the operator has the results on the page behind it.
    if (!m_endMessage.isEmpty())
        s.dialogs.message(QCoreApplication::translate("kx::CommissioningController", "软件提示"),
                          m_endMessage);
}

// Fills the run in place, so whatever was found before an early end stays in it. A result with
// goOn false ends the check with the reason it carries. A missing reply is recorded as NoAnswer
// and the next step goes on, except for the address, which every later frame needs.
CheckRun::End CommissioningController::runSteps(CheckRun &run)
{
    StepResult r = step(kAddressCode, readAddressFrame(), kReplyWindowMs, &run.addressTries);
    if (!r.goOn)
        return r.end;
    const auto address = r.reply ? reportedAddress(*r.reply, kReadAddressFunction) : std::nullopt;
    if (!address) {
        m_endMessage =
            QCoreApplication::translate("kx::CommissioningController", "模块未报告它的地址，检查结束");
        return CheckRun::End::NoAddress;
    }
    run.address = *address;
    m_form->lblCheckModule->setText(
        QCoreApplication::translate("kx::CommissioningController", "模块 %1，设备地址 %2")
            .arg(run.endpoint)
            .arg(*address));
    const int n = run.channelCount;
    if (n == 0)
        return CheckRun::End::Completed;

    // One frame searches channels 1 to n, so its number of tries is counted here once and then
    // copied to each channel.
    int searchTries = 0;
    r = step(kSearchCode, autoSearchFrame(*address, 1, uint8_t(n)), kReplyWindowMs, &searchTries);
    if (!r.goOn)
        return r.end;
    const QList<int> counts = r.reply ? searchCounts(*r.reply, n) : QList<int>();
    // The reply may hold fewer counts than there are channels. With four channels and three
    // counts, channels 1 to 3 are Answered, while channel 4 is NoAnswer and its found stays unset,
    // which is different from a count of 0.
    for (int i = 0; i < n; ++i) {
        ChannelCheck &ch = run.channels[i];
        ch.searchTries = searchTries;
        ch.search = i < counts.size() ? StepState::Answered : StepState::NoAnswer;
        if (i < counts.size())
            ch.found = counts[i];
    }

    // Fits the byte, as startCheck() limited the value to 255.
    const auto count = uint8_t(run.sensorsPerChannel);
    for (ChannelCheck &ch : run.channels) {
        r = step(kReadBackCode, readBackFrame(*address, uint8_t(ch.channel), count), kReplyWindowMs,
                 &ch.readBackTries);
        if (!r.goOn)
            return r.end;
        ch.readBack = r.reply ? StepState::Answered : StepState::NoAnswer;
        if (r.reply) {
            // Entries are appended in the order of the reply, so the serial at index 0 belongs to
            // position 1.
            for (const QString &text : decodeReadBack(*r.reply, count).serials)
                ch.serials << serialBytes(text);
        }
    }

    // The read of every channel goes out as the all-channel read sends it, function code 3 from
    // position 1, and waits as long as that read waits for each channel.
    for (ChannelCheck &ch : run.channels) {
        r = step(kReadCode, readFrame(*address, 3, uint8_t(ch.channel), 1, count),
                 AcquisitionController::kChannelWaitMs, &ch.readTries);
        if (!r.goOn)
            return r.end;
        ch.read = r.reply ? StepState::Answered : StepState::NoAnswer;
        if (r.reply) {
            ch.readings = decodeReadings(*r.reply, count);
            judge(run, ch, r.timeMs);
        }
    }
    return CheckRun::End::Completed;
}

bool CommissioningController::moduleGone() const
{
    // A closed connection leaves its slot unconnected, and an accept into the slot is another
    // connection: either way the checked module's connection is in no slot any more.
    return m_session.server().slotOfConnection(m_connection) < 0;
}

// Carries out one step of the check, with its retries, and puts the number of tries into *tries.
// With retries at 2 the frame goes out at most three times: the loop repeats after tries 1 and 2
// and ends after the third, since 3 <= 2 fails.
CommissioningController::StepResult CommissioningController::step(qint16 code, const QByteArray &frame,
                                                                  int waitMs, int *tries)
{
    // A lost reply is no finding about the sensors: the same frame goes again, as a person
    // would press the button again. A stop pressed meanwhile ends the retries.
    StepResult r;
    *tries = 0;
    const int sentBefore = m_framesSent;
    do {
        ++*tries;
        r = sendOnce(code, frame, waitMs);
    } while (r.goOn && !r.reply && !m_stopRequested && *tries <= m_settings.retries);
    // sendOnce() can return before it sends, on a stop or a closed connection. The loop has
    // counted a try by then, but m_framesSent has not moved, so the step is put back to 0 tries.
    // Otherwise the progress moves by one for the whole step, however many tries it took.
    if (m_framesSent == sentBefore)
        *tries = 0;
    else if (!m_session.isShuttingDown())
        m_form->prgCheck->setValue(++m_stepsDone);
    return r;
}

// Does one exchange and sorts its outcome into going on or ending the check. Only step() should
// call it, as the retries and the progress are kept there.
CommissioningController::StepResult CommissioningController::sendOnce(qint16 code, const QByteArray &frame,
                                                                      int waitMs)
{
    Session &s = m_session;
    // A stop takes effect here, before the next frame, and does not cut off a wait under way. The
    // reply to the frame already sent is still recorded, and a stop pressed during the very last
    // exchange leaves the check Completed.
    if (m_stopRequested)
        return {false, CheckRun::End::Stopped};
    const int slot = s.server().slotOfConnection(m_connection);
    if (slot < 0) {
        m_endMessage = QCoreApplication::translate("kx::CommissioningController", "设备已断开，请检查!");
        return {false, CheckRun::End::ModuleGone};
    }
    m_form->lblCheckStep->setText(commandName(frame));
    s.pendingCommand = code;
    s.bringToFront(Indicator::Image::Yellow);
    // Both are cleared before m_sending is set. A reply left from the step before would pass for
    // this one's answer, and a leftover id would keep the frameSent slot from taking the new one.
    m_reply.reset();
    m_awaited = 0;
    m_sending = true;
    const Session::Exchange outcome = s.sendAndWait(slot, frame, waitMs);
    m_sending = false;
    // Tested before anything else is done with the outcome, since the page may be going away with
    // the application. startCheck() makes the same test and returns.
    if (s.isShuttingDown())
        return {false, CheckRun::End::Stopped};
    ++m_framesSent;
    switch (outcome) {
    case Session::Exchange::TextMode:
        m_endMessage =
            QCoreApplication::translate("kx::CommissioningController", "请勾选“十六进制”后再开始检查");
        return {false, CheckRun::End::NotSent};
    case Session::Exchange::SendFailed:
        // senddata has told the operator.
        return {false, moduleGone() ? CheckRun::End::ModuleGone : CheckRun::End::NotSent};
    // A wait can run out because the reply was lost or because the module went away. The
    // connection is looked up again to tell the two apart, and only a closed one ends the check
    // with a message.
    case Session::Exchange::NoAnswer:
        if (moduleGone()) {
            m_endMessage = QCoreApplication::translate("kx::CommissioningController", "设备已断开，请检查!");
            return {false, CheckRun::End::ModuleGone};
        }
        return {};
    case Session::Exchange::Answered:
        break;
    }
    // m_reply can still be empty here, when takeReply() did not accept what arrived as the answer
    // to this command. step() then treats it as a lost reply and sends again.
    return {true, CheckRun::End::Completed, m_reply, m_replyTimeMs};
}

// Only raises the flag; sendOnce() and the retry loop act on it. The button goes grey at once to
// show that the click was taken. There is a form whenever m_running is set, because startCheck()
// refuses to run without one.
void CommissioningController::stopCheck()
{
    if (m_running) {
        m_stopRequested = true;
        m_form->cmdStopCheck->setEnabled(false);
    }
}

// Sets the running flag and brings the four buttons in line with both flags. exportReport() calls
// it with false while m_exporting is set: idle is then false and running too, so all four buttons
// are disabled until the export is over.
void CommissioningController::setRunning(bool running)
{
    m_running = running;
    if (!m_form)
        return;
    const bool idle = !running && !m_exporting;
    m_form->cmdStartCheck->setEnabled(idle);
    m_form->cmdStopCheck->setEnabled(running);
    m_form->cmdCompareFile->setEnabled(idle && m_lastRun);
    m_form->cmdExportReport->setEnabled(idle && m_lastRun);
}

// Fills the table and the verdict from the last run, which must be set: it is used here without a
// test.
void CommissioningController::showRun()
{
    if (!m_form)
        return;
    QTableWidget *grid = m_form->grdCheck;
    const QList<ChannelSummary> rows = summarise(*m_lastRun);
    grid->setRowCount(int(rows.size()));
    // The cables of the sign-off (the names file's, unless the operator typed others) stand
    // beside the channel numbers, as in the report.
    const QMap<int, QString> cables = signOff().cables;
    for (int r = 0; r < rows.size(); ++r) {
        QStringList cells = summaryCells(rows[r]);
        if (const QString cable = cables.value(rows[r].channel); !cable.isEmpty() && !cells.isEmpty())
            cells[0] += u' ' + cable;
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignCenter);
            if (rows[r].problem()) {
                item->setBackground(kProblemRow);
                // Only the last cell gets red text; the other cells of a problem row have just the
                // background.
                if (c == cells.size() - 1)
                    item->setForeground(kRed);
            }
            grid->setItem(r, c, item);
        }
    }
    if (!rows.isEmpty())
        grid->selectRow(0);
    const ModuleVerdict verdict = moduleVerdict(*m_lastRun, rows);
    m_form->lblCheckVerdict->setText(QCoreApplication::translate("kx::CommissioningController", "验收结论：%1")
                                        .arg(verdictText(verdict.passed)));
    m_form->lblCheckVerdict->setToolTip(verdict.reasons.join(u'\n'));
    QPalette palette = m_form->lblCheckVerdict->palette();
    palette.setColor(QPalette::WindowText, verdict.passed ? QColor(0, 128, 0) : kRed);
    m_form->lblCheckVerdict->setPalette(palette);
    // Selecting a row already calls showDetail() through the selection signal. This call also
    // covers a run without channels, where no row is selected and no signal comes.
    showDetail();
}

// Gives the top row of the first selected range, or -1 when there is no page or no selection.
// Callers must handle the -1.
int CommissioningController::chosenRow() const
{
    if (!m_form)
        return -1;
    const QList<QTableWidgetSelectionRange> ranges = m_form->grdCheck->selectedRanges();
    return ranges.isEmpty() ? -1 : ranges.first().topRow();
}

// Works the summary out again from the last run at each call, so a comparison made since then
// shows up. During a check it does nothing, as m_lastRun still holds the run before.
void CommissioningController::showDetail()
{
    if (!m_form || !m_lastRun || m_running)
        return;
    const int r = chosenRow();
    const QList<ChannelSummary> rows = summarise(*m_lastRun);
    // The cable as the table shows it, the places as the names file gives them.
    QString text = r >= 0 && r < rows.size() ? rows[r].detail(signOff().cables.value(rows[r].channel)) : QString();
    const auto &cmp = m_lastRun->comparison;
    // A comparison belongs to one channel and is shown only beside that channel's row: after
    // comparing channel 3, the row of channel 2 shows its own detail alone.
    if (cmp && r >= 0 && r < rows.size() && cmp->channel == rows[r].channel)
        text += QStringLiteral("\n\n") + comparisonText(*cmp, m_lastRun->places.value(cmp->channel));
    m_form->txtCheckDetail->setPlainText(text);
}

void CommissioningController::compareWithFile()
{
    if (!m_form || !m_lastRun || m_running || m_exporting)
        return;
    Session &s = m_session;
    // Without a selection chosenRow() gives -1, which becomes row 0, the first channel. The test
    // below then catches a run that has no channels at all.
    const int r = std::max(chosenRow(), 0);
    if (r >= m_lastRun->channels.size())
        return;
    const ChannelCheck &ch = m_lastRun->channels[r];
    if (ch.readBack != StepState::Answered) {
        s.dialogs.message(QCoreApplication::translate("kx::CommissioningController", "软件提示"),
                          QCoreApplication::translate("kx::CommissioningController", "通道%1没有读回的序列号")
                              .arg(ch.channel));
        return;
    }
    const QString name = s.dialogs.openFileName(
        {QCoreApplication::translate("kx::CommissioningController", "打开文件"),
         QDir(s.settingsDir).filePath(QStringLiteral("txt")) + u'/',
         {{QCoreApplication::translate("kx::CommissioningController", "序列号文件 (*.txt)"),
           QStringLiteral("*.txt")},
          {QCoreApplication::translate("kx::CommissioningController", "所有文件（*）"), QStringLiteral("*")}},
         false});
    if (name.isEmpty())
        return;
    const BoundedRead read = readBoundedFile(name, kMaxListFileBytes, LinkPolicy::Follow);
    if (read.status == BoundedRead::Status::Missing || read.status == BoundedRead::Status::Unreadable) {
        s.dialogs.message(QCoreApplication::translate("kx::CommissioningController", "软件提示"),
                          QCoreApplication::translate("kx::CommissioningController", "无法读取文件“%1”：%2")
                              .arg(QDir::toNativeSeparators(name), failureText(read.error)));
        return;
    }
    // A file that was not read for another reason, such as its size, is not parsed: an empty list
    // stands in for it, to be turned away by the format test below.
    const SerialListRead list =
        read.status == BoundedRead::Status::Ok ? readSerialList(read.bytes) : SerialListRead{};
    if (!list.count || !list.whole) {
        s.dialogs.message(kAppTitle, QCoreApplication::translate("kx::CommissioningController",
                                                                 "输入的文件数据格式有误！请检查"));
        return;
    }
    QList<SerialEntry> file;
    for (const QString &entry : list.entries)
        file << serialBytes(entry);
    // The run holds one comparison, so a new one replaces the last, even when that was for another
    // channel. Being part of the run, it goes into the export too.
    m_lastRun->comparison =
        FileComparison{QFileInfo(name).fileName(), ch.channel, compareSerialLists(file, ch.serials)};
    showDetail();
}

void CommissioningController::exportReport()
{
    if (!m_form || !m_lastRun || m_running || m_exporting)
        return;
    Session &s = m_session;
    // The boxes are read now and not when the check ran, so names and remarks typed after the
    // check are in the report. The copy taken next is what the writer thread works on, apart from
    // m_lastRun.
    m_lastRun->signOff = signOff();
    const CheckRun run = *m_lastRun;
    const QString suggested =
        QDir(s.settingsDir)
            // untranslated: the report's file name is the same in every language
            .filePath(QStringLiteral("调试验收_%1_%2_%3.pdf")
                          .arg(run.ip(), run.address ? QString::number(*run.address) : QStringLiteral("0"),
                               QDateTime::fromMSecsSinceEpoch(run.startedMs)
                                   .toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    QString pdf = s.dialogs.saveFileName(
        {QCoreApplication::translate("kx::CommissioningController", "导出报告"),
         suggested,
         {{QCoreApplication::translate("kx::CommissioningController", "PDF文件"), QStringLiteral("*.pdf")}},
         true});
    if (pdf.isEmpty())
        return;
    // The dialog asked about the name without the extension, not about one with it added.
    const bool asked = pdf.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
    // Whether the dialog's question covered the final name is noted before the name changes. For
    // "check" it asked about "check" while the file will be "check.pdf", so asked is false;
    // "check.PDF" already counts as having the extension.
    if (!asked)
        pdf += QLatin1String(".pdf");
    // The name ends in a four-character extension by now, in either case, so cutting four
    // characters is right: "check.PDF" gives "check.json".
    const QString json = pdf.chopped(4) + QStringLiteral(".json");
    // Both files must be allowed before either is written. The JSON passes false because the
    // dialog never showed its name.
    if (!outputFileAllowed(s.dialogs, QCoreApplication::translate("kx::CommissioningController", "软件提示"),
                           pdf, asked) ||
        !outputFileAllowed(s.dialogs, QCoreApplication::translate("kx::CommissioningController", "软件提示"),
                           json, false))
        return;

    // A module of 10 x 160 sensors makes some 40 pages, several seconds of layout: they are laid
    // out and written on a thread of their own while the window goes on (polls, replies, the
    // traffic log); the page's buttons wait for the report.
    m_exporting = true;
    setRunning(false);
    m_form->lblCheckStep->setText(QCoreApplication::translate("kx::CommissioningController", "正在导出报告…"));
    // The bar's state is put aside because the range 0 to 0 turns it into a busy indicator; it is
    // restored when the writer is done.
    const int steps = m_form->prgCheck->maximum();
    const int done = m_form->prgCheck->value();
    m_form->prgCheck->setRange(0, 0);
    QString error;
    bool written = false;
    QEventLoop loop;
    // The texts and the run are copied into the thread, while written and error are references to
    // locals here, so this function must not return before the thread has ended. The JSON is
    // written only after the PDF succeeded, and a failure of either one counts as a failed export.
    QThread *writer = QThread::create([&written, &error, pdf, json, run] {
        QString e;
        written = writeReportPdf(pdf, run, &e) && writeOutputFile(json, reportJson(run), &e);
        error = e;
    });
    // Connected before the start, so that even a very short run cannot finish unnoticed and leave
    // the loop waiting.
    connect(writer, &QThread::finished, &loop, &QEventLoop::quit);
    writer->start();
    loop.exec();
    // The loop may also end for another reason, such as the application quitting. Waiting here
    // makes sure the thread is over before its results are read and the object is deleted.
    writer->wait();
    delete writer;
    m_exporting = false;
    m_form->prgCheck->setRange(0, steps);
    m_form->prgCheck->setValue(done);
    if (s.isShuttingDown())
        return;
    // m_exporting is already cleared, so this call makes the start, compare and export buttons
    // usable again.
    setRunning(false);
    if (!written) {
        m_form->lblCheckStep->setText(
            QCoreApplication::translate("kx::CommissioningController", "导出报告失败"));
        s.dialogs.message(QCoreApplication::translate("kx::CommissioningController", "软件提示"),
                          QCoreApplication::translate("kx::CommissioningController", "导出报告失败：%1")
                              .arg(failureText(error)));
        return;
    }
    m_form->lblCheckStep->setText(QCoreApplication::translate("kx::CommissioningController", "报告已导出：%1")
                                     .arg(QDir::toNativeSeparators(pdf)));
}

} // namespace kx
