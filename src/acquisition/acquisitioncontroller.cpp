#include "acquisition/acquisitioncontroller.h"

#include "acquisition/acquisitionpage.h"
#include "acquisition/gridlayout.h"
#include "acquisition/valuegrid.h"
#include "acquisition/valuegroupview.h"
#include "protocol/readings.h"
#include "protocol/temperature.h"
#include "session/session.h"
#include "session/twips.h"

#include <QDateTime>
#include <QGroupBox>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace kx {

namespace {

// Counts a read for the tick guard while it runs, its waits included.
class ReadScope {
public:
    explicit ReadScope(int &reads)
        : m_reads(reads)
    {
        ++m_reads;
    }
    ~ReadScope() { --m_reads; }
    ReadScope(const ReadScope &) = delete;
    ReadScope &operator=(const ReadScope &) = delete;

private:
    int &m_reads;
};

} // namespace

AcquisitionController::AcquisitionController(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    MainForm &f = m_session.form;
    // The two single reads leave the cycles alone when they are pressed: one pressed during a
    // cycle runs between two of its runs.
    connect(f.cmdDoonce, &QPushButton::clicked, this, [this] {
        m_session.press({Session::Command::ReadOne, false, false, [this] { ReadOneChannel(); }});
    });
    connect(f.cmdOnceDo1, &QPushButton::clicked, this, [this] {
        m_session.press({Session::Command::ReadAll, false, false, [this] { ReadAllChannels(); }});
    });
    connect(f.cmdOneM, &QPushButton::clicked, this, &AcquisitionController::startSingleCycle);
    connect(f.cmdStopOnce, &QPushButton::clicked, f.Timer2, &QTimer::stop);
    connect(f.CmdReadDataCircle, &QPushButton::clicked, this, &AcquisitionController::startAllCycle);
    connect(f.cmdStopCircle, &QPushButton::clicked, this, [&f] {
        f.Timer7->stop();
        f.Timer7->setInterval(0);
    });
    connect(f.Timer2, &QTimer::timeout, this, &AcquisitionController::onTimer2);
    connect(f.Timer7, &QTimer::timeout, this, &AcquisitionController::onTimer7);

    m_session.registerHandler(1, [this](const QByteArray &inx) {
        showTemperatures(inx);
        return true;
    });
}

void AcquisitionController::buildValueGrid()
{
    layOutValueGrid(m_session.form, m_session.settings.channelCount, m_session.settings.sensorsPerChannel);
}

std::optional<AcquisitionController::FrameBoxes> AcquisitionController::frameBoxes(bool withChannel)
{
    MainForm &f = m_session.form;
    FrameBoxes b{};
    const struct {
        QLineEdit *box;
        const char *label;
        uint8_t *byte;
    } fields[] = {
        {f.txtStationID, QT_TRANSLATE_NOOP("kx::AcquisitionController", "设备地址"), &b.address},
        {f.txtFunID, QT_TRANSLATE_NOOP("kx::AcquisitionController", "功 能 码"), &b.function},
        {f.txtStartID, QT_TRANSLATE_NOOP("kx::AcquisitionController", "超始地址"), &b.start},
        {withChannel ? f.txtChannel : nullptr, QT_TRANSLATE_NOOP("kx::AcquisitionController", "通道号"),
         &b.channel},
        {f.txtDataLength, QT_TRANSLATE_NOOP("kx::AcquisitionController", "数据长度"), &b.count},
    };
    for (const auto &field : fields) {
        if (!field.box)
            continue;
        const auto v = m_session.boxValue(field.box, tr(field.label), Rounding::HalfEven);
        if (!v)
            return std::nullopt;
        *field.byte = uint8_t(*v);
    }
    return b;
}

void AcquisitionController::clearGroup(int channel)
{
    if (channel < 1 || channel > kGroupCount)
        return;
    m_session.form.grid->clearGroup(channel, m_session.settings.sensorsPerChannel);
}

void AcquisitionController::ReadOneChannel()
{
    ReadScope scope(m_reads);
    readOneChannel();
}

void AcquisitionController::readOneChannel()
{
    Session &s = m_session;
    MainForm &f = s.form;
    s.sentFrameText.clear();
    f.txtCommand->clear();
    f.txtState->clear();
    if (!s.RequireSelectedClient()) {
        f.Timer2->stop();
        return;
    }
    // A bad box sends nothing and changes nothing; it also ends the cycle, which would only
    // show the same message again at every tick.
    const auto boxes = frameBoxes(true);
    if (!boxes) {
        f.Timer2->stop();
        return;
    }
    s.pendingCommand = 1;
    currentChannel = boxes->channel;
    clearGroup(currentChannel);
    s.bringToFront(Indicator::Image::Yellow);
    const QByteArray frame =
        readFrame(boxes->address, boxes->function, currentChannel, boxes->start, boxes->count);
    const int w = s.FindSelectedClient();
    if (w >= 0)
        s.senddata(w, QString(), frame, kSingleWaitMs);
    s.WaitWithEvents(kSingleWaitMs);
    f.grid->endWait(currentChannel, QTime::currentTime());
}

void AcquisitionController::ReadAllChannels()
{
    ReadScope scope(m_reads);
    readAllChannels();
}

void AcquisitionController::readAllChannels()
{
    Session &s = m_session;
    MainForm &f = s.form;
    s.sentFrameText.clear();
    f.txtCommand->clear();
    f.txtState->clear();
    f.Timer2->stop();
    if (!s.RequireSelectedClient()) {
        f.Timer2->stop();
        f.Timer7->stop();
        return;
    }
    // The run keeps the connection it first found, by identity: a slot freed by its module and
    // taken by another is not that connection.
    quint64 chosen = 0;
    const int n = s.settings.channelCount;
    for (int ch = 1; ch <= n; ++ch) {
        // The boxes are read afresh for every channel; a bad one ends the run and the cycle.
        const auto boxes = frameBoxes(false);
        if (!boxes) {
            f.Timer7->stop();
            return;
        }
        currentChannel = uint8_t(ch);
        f.txtChannel->setText(QString::number(ch));
        s.sentFrameText.clear();
        s.pendingCommand = 1;
        clearGroup(currentChannel);
        s.bringToFront(Indicator::Image::Yellow);
        const QByteArray frame =
            readFrame(boxes->address, boxes->function, currentChannel, boxes->start, boxes->count);
        if (chosen == 0) {
            const int found = s.matchSelectedClient();
            if (found >= 0)
                chosen = s.server().connectionId(found);
        }
        if (chosen == 0) {
            s.appendState(QStringLiteral("no select client\r\n"));
        } else if (!s.senddata(s.server().slotOfConnection(chosen), QString(), frame, kChannelWaitMs)) {
            // The module is gone: one message, and the rest of the run would only repeat it.
            return;
        }
        s.WaitWithEvents(kChannelWaitMs);
        // A command pressed meanwhile has stopped the cycle and runs once this channel's wait is
        // over, not after the channels still to come.
        if (s.isShuttingDown() || s.pressWaiting())
            return;
        f.grid->endWait(currentChannel, QTime::currentTime());
    }
}

void AcquisitionController::onTimer2()
{
    tick(Tick::One);
}

void AcquisitionController::onTimer7()
{
    tick(Tick::All);
}

void AcquisitionController::tick(Tick which)
{
    // The read runs from the event loop, not inside the timer's own slot: the toolkit does not
    // deliver a timer's next tick while its slot still runs, so a read inside it would hide the
    // tick that falls due during the read, and the cycle would run at every other interval. A
    // tick that falls due while a command runs waits for it (one tick at most) and starts the
    // next read as soon as it ends; a timer stopped meanwhile reads nothing.
    QTimer::singleShot(0, this, [this, which] {
        const bool all = which == Tick::All;
        m_session.press(
            {all ? Session::Command::TickAll : Session::Command::TickOne, false, true, [this, all] {
                 const MainForm &f = m_session.form;
                 if (all && f.Timer7->isActive())
                     ReadAllChannels();
                 else if (!all && f.Timer2->isActive())
                     ReadOneChannel();
             }});
    });
}

void AcquisitionController::startSingleCycle()
{
    MainForm &f = m_session.form;
    const auto ms = m_session.boxValue(f.txtTimerSet[0], tr("定时时长(ms)"), Rounding::HalfEven, 0, 65535);
    if (!ms)
        return;
    f.lblCounter->setText(QStringLiteral("1"));
    f.Timer7->stop();
    f.Timer2->setInterval(*ms);
    // An interval of 0 gives no ticks.
    if (*ms > 0)
        f.Timer2->start();
    else
        f.Timer2->stop();
}

void AcquisitionController::startAllCycle()
{
    MainForm &f = m_session.form;
    const auto ms = m_session.boxValue(f.txtTimerSet[1], tr("定时时长(ms)"), Rounding::HalfEven, 0, 65535);
    if (!ms)
        return;
    f.Timer2->stop();
    f.Timer7->setInterval(*ms);
    if (*ms > 0)
        f.Timer7->start();
    else
        f.Timer7->stop();
}

void AcquisitionController::showTemperatures(const QByteArray &inx)
{
    // A txtChannel that is no byte names no group.
    const auto sno = boxInRange(m_session.form.txtChannel->text(), Rounding::HalfEven, 0, 255);
    if (!sno || *sno < 1 || *sno > kGroupCount)
        return;
    const int maxLength = std::clamp<int>(m_session.settings.sensorsPerChannel, 0, 255);
    const QStringList texts = DoData(inx, maxLength);
    writeGroup(*sno, texts);

    // The pages that keep readings learn what this reply showed, and from where.
    ReadingsEvent event;
    if (const ReplyEvent *reply = m_session.currentReply()) {
        event.timeMs = reply->timeMs;
        event.endpoint = reply->endpoint;
    } else {
        event.timeMs = QDateTime::currentMSecsSinceEpoch();
    }
    event.ipv4 = QHostAddress(event.endpoint.section(u':', 0, 0)).toIPv4Address();
    event.address = inx.isEmpty() ? 0 : uint8_t(inx[0]);
    event.group = *sno;
    const qsizetype shown = std::min<qsizetype>(texts.size(), m_session.form.grid->positions());
    event.readings = decodeReadings(inx, int(shown));
    m_session.publishReadings(event);
}

void AcquisitionController::writeGroup(int group, const QStringList &texts)
{
    m_session.form.grid->setTexts(group, texts);
}

} // namespace kx
