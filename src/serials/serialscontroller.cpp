#include "serials/serialscontroller.h"

#include "acquisition/valuegrid.h"
#include "protocol/serialframes.h"
#include "session/session.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace kx {

SerialsController::SerialsController(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    const MainForm &f = session.form;
    // The commands that send go through the session, which runs one at a time; each of them
    // stops the polling before it acts.
    const auto command = [this](QPushButton *button, Session::Command c, void (SerialsController::*steps)()) {
        connect(button, &QPushButton::clicked, this, [this, c, steps] {
            m_session.press({c, true, false, [this, steps] { (this->*steps)(); }});
        });
    };
    command(f.cmdAutoSearch, Session::Command::Search, &SerialsController::autoSearch);
    command(f.cmdAutoInput, Session::Command::ReadIn, &SerialsController::readIn);
    command(f.cmdReadSensorID, Session::Command::ReadBack, &SerialsController::readSerials);
    command(f.cmdFirst, Session::Command::WriteFirst, &SerialsController::writeFirst);
    command(f.cmdWriteNext, Session::Command::WriteNext, &SerialsController::writeNext);
    command(f.cmdWriteAllSn, Session::Command::WriteAll, &SerialsController::startWalk);
    connect(f.cmdSaveSn, &QPushButton::clicked, this, &SerialsController::saveSerials);
    connect(f.cmdClearSn, &QPushButton::clicked, this, &SerialsController::clearStatus);
    connect(f.cmdOpenFile, &QPushButton::clicked, this, &SerialsController::importList);
    connect(f.cmdStopWrite, &QPushButton::clicked, this, &SerialsController::stopWalk);
    connect(f.Timer5, &QTimer::timeout, this, [this] {
        // A step that falls due while a command runs follows it; a walk stopped meanwhile ends.
        m_session.press({Session::Command::WalkStep, false, true, [this] {
                             if (m_session.form.Timer5->isActive())
                                 walkStep();
                         }});
    });

    session.registerHandler(2, [this](const QByteArray &r) { return onReadInReply(r); });
    session.registerHandler(3, [this](const QByteArray &r) { return onReadBackReply(r); });
    session.registerHandler(6, [this](const QByteArray &r) { return onWriteAck(r); });
    session.registerHandler(10, [this](const QByteArray &r) { return onSearchReply(r); });
    connect(&session, &Session::frameSent, this, &SerialsController::onFrameSent);
    connect(&session, &Session::received, this, &SerialsController::onReceived);
}

void SerialsController::onFrameSent(const CommandRecord &c)
{
    const QByteArray &f = c.frame;
    if (f.size() != 9 || uint8_t(f[1]) != 0x06 || uint8_t(f[2]) != 0x0C)
        return;
    const int first = uint8_t(f[3]);
    for (int channel = first; channel < first + uint8_t(f[5]) && channel <= 255; ++channel)
        m_known.forget({c.connection, uint8_t(f[0]), uint8_t(channel)});
}

void SerialsController::onReceived(const ReplyEvent &e)
{
    using V = ReplyEvent::Verdict;
    if (e.kind != ReplyEvent::Kind::Whole || (e.verdict != V::Answer && e.verdict != V::Late) || !e.command)
        return;
    const QByteArray &f = e.command->frame;
    if (f.size() != 8 || uint8_t(f[1]) != 0x22 || uint8_t(f[2]) != 0x02)
        return;
    QList<SerialEntry> entries;
    for (const QString &text : decodeReadBack(e.bytes, uint8_t(f[5])).serials)
        entries << serialBytes(text);
    m_known.readBack({e.connection, uint8_t(f[0]), uint8_t(f[3])}, entries);
}

void SerialsController::markGroupOneRed()
{
    // The boxes keep their texts; red says a command is outstanding.
    m_session.form.grid->markRed(1, m_session.settings.sensorsPerChannel);
}

QString SerialsController::listDirectory() const
{
    return QDir(m_session.settingsDir).filePath(QStringLiteral("txt")) + u'/';
}

void SerialsController::setAnswerWait(int ms)
{
    m_writes.setAnswerWait(ms);
    m_readIns.setWait(ms);
}

std::optional<ModuleChannel> SerialsController::target(const QLineEdit *addressBox,
                                                       const QLineEdit *channelBox) const
{
    const int w = m_session.matchSelectedClient();
    const auto address = boxInRange(addressBox->text(), Rounding::Down, 0, 255);
    const auto channel = boxInRange(channelBox->text(), Rounding::Down, 0, 255);
    if (w < 0 || !address || !channel)
        return std::nullopt;
    return ModuleChannel{m_session.server().connectionId(w), uint8_t(*address), uint8_t(*channel)};
}

void SerialsController::appendCheckLine(const QList<SerialEntry> &entries, int firstPosition, int expected,
                                        bool complete, const QString &lead)
{
    const SerialListCheck check = checkSerialList(entries, firstPosition, expected);
    m_session.AppendStatusLine(lead + serialCheckLine(check), check.ok() && complete ? kBlack : kRed);
}

std::optional<int> SerialsController::boxByte(QLineEdit *box, const QString &label, bool tell)
{
    if (tell)
        return m_session.boxValue(box, label, Rounding::Down);
    return boxInRange(box->text(), Rounding::Down, 0, 255);
}

} // namespace kx
