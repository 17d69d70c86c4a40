// Writing the imported list into a module: one position at a time with "第一个" and "下一个",
// or by the automatic walk of Timer5.

#include "protocol/codec.h"
#include "protocol/onewire.h"
#include "protocol/serialframes.h"
#include "serials/serialscontroller.h"
#include "session/session.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>

namespace kx {

namespace {
constexpr const char *kPositionLabel = QT_TRANSLATE_NOOP("kx::SerialsController", "传感器序号");
constexpr const char *kCheckWindowLabel = QT_TRANSLATE_NOOP("kx::SerialsController", "64位一线传感器序列号");
// "下一个" refuses to go past this position, whatever the channel holds.
constexpr int kLastNextPosition = 100;
// The longest interval the walk takes, in milliseconds.
constexpr int kMaxWalkInterval = 65535;
} // namespace

void SerialsController::setPosition(int position)
{
    m_session.form.txtObjSensorid->setText(QString::number(position));
}

bool SerialsController::loadCheckWindow(int entry)
{
    if (entry < 1 || entry >= kSerialListSize)
        return false;
    const QStringList groups = serialGroups(m_serialList[size_t(entry)]);
    if (groups.size() < kSerialBytes)
        return false;
    for (int d = 0; d < kSerialBytes; ++d)
        m_session.form.txtSenseSn[size_t(d)]->setText(groups[d].trimmed());
    return true;
}

std::optional<QByteArray> SerialsController::writeFrame(bool tell)
{
    Session &s = m_session;
    const MainForm &f = s.form;
    const auto address = boxByte(f.txtInputAddid, tr("地址"), tell);
    if (!address)
        return std::nullopt;
    const auto channel = boxByte(f.txtObjChannelID, tr("通道号"), tell);
    if (!channel)
        return std::nullopt;
    const auto position = boxByte(f.txtObjSensorid, tr(kPositionLabel), tell);
    if (!position)
        return std::nullopt;
    SerialBytes serial{};
    for (int d = 0; d < kSerialBytes; ++d) {
        const auto b = hexByte(f.txtSenseSn[size_t(d)]->text());
        if (!b) {
            if (tell)
                s.dialogs.message(tr("软件提示"), boxHexMessage(tr(kCheckWindowLabel)));
            return std::nullopt;
        }
        serial[size_t(d)] = *b;
    }
    return writeSerialFrame(uint8_t(*address), uint8_t(*channel), uint8_t(*position), serial);
}

bool SerialsController::WriteSensorID(bool tell)
{
    Session &s = m_session;
    MainForm &f = s.form;
    const auto frame = writeFrame(tell);
    if (!frame)
        return false;
    f.txtState->clear();
    f.txtCommand->clear();
    s.bringToFront(Indicator::Image::Yellow);
    // Answers to writes are only taken while the writes are what the tool waits for.
    if (s.pendingCommand != 6)
        m_writes.clear();
    s.pendingCommand = 6;
    s.sentFrameText = BuildFrameText(*frame);
    f.txtCommand->setText(s.sentFrameText);
    const int w = s.FindSelectedClient();
    if (w >= 0) {
        // A module that went away would otherwise cost the operator one "设备已断开" box per
        // remaining position of the walk.
        if (f.Timer5->isActive() && !s.server().isOpen(w))
            stopWalk();
        if (f.Check1->isChecked() && s.server().isOpen(w)) {
            WriteSent sent{{s.server().connectionId(w), uint8_t(frame->at(0)), uint8_t(frame->at(3))},
                           f.txtObjChannelID->text(),
                           f.txtObjSensorid->text(),
                           uint8_t(frame->at(4)),
                           {}};
            for (int d = 0; d < kSerialBytes; ++d)
                sent.serial[size_t(d)] = uint8_t(frame->at(5 + d));
            // Only the module the last write went to is listened to.
            if (const WriteSent *last = m_writes.newest();
                last && last->target.connection != sent.target.connection)
                m_writes.clear();
            // A step of the walk is answered before the next one goes out, or its answer is
            // told apart by the position it names.
            const int window = tell ? kWriteWindowMs : std::min(f.Timer5->interval(), kWriteWindowMs);
            m_writes.sent(sent.position, window, sent);
        }
        s.senddata(w, QString(), *frame);
    }
    return true;
}

void SerialsController::writeFirst()
{
    Session &s = m_session;
    setPosition(1);
    s.stopPolling();
    s.form.txtCommand->clear();
    if (m_serialList[1].isEmpty())
        return;
    if (!loadCheckWindow(1)) {
        s.dialogs.message(kAppTitle, tr("请按正确的格式，先导入正确的传感器序列号"));
        return;
    }
    if (s.RequireSelectedClient())
        WriteSensorID();
}

void SerialsController::writeNext()
{
    Session &s = m_session;
    const MainForm &f = s.form;
    s.stopPolling();
    if (!s.RequireSelectedClient())
        return;
    const auto current = boxWhole(f.txtObjSensorid->text(), Rounding::Down);
    if (current && *current > kLastNextPosition) {
        s.dialogs.message(kAppTitle, tr("已是最后一个了"), MsgIcon::None, MsgButtons::OkCancel);
        return;
    }
    if (!current || *current < 0) {
        s.dialogs.message(tr("软件提示"), boxRangeMessage(tr(kPositionLabel), 0, 255));
        return;
    }
    int position = int(*current) + 1;
    setPosition(position);
    if (position > s.settings.sensorsPerChannel) {
        setPosition(1);
        return;
    }
    if (m_importCount <= 0) {
        s.dialogs.message(kAppTitle, tr("请按正确的格式，先导入正确的传感器序列号"));
        return;
    }
    if (position > m_importCount) {
        position = 1;
        setPosition(position);
    }
    if (!loadCheckWindow(position)) {
        s.dialogs.message(kAppTitle, tr("请按正确的格式，先导入正确的传感器序列号"));
        return;
    }
    WriteSensorID();
}

void SerialsController::startWalk()
{
    Session &s = m_session;
    MainForm &f = s.form;
    s.stopPolling();
    // A walk already running starts again from position 1 or, when this start is refused,
    // stops: it must not go on from the position reset below.
    stopWalk();
    setPosition(0);
    s.sn().replaceText(QString());
    if (!s.RequireSelectedClient())
        return;
    if (m_importCount == 0) {
        s.dialogs.message(kAppTitle, tr("请按正确的格式，先导入正确的传感器序列号"));
        return;
    }
    const auto interval = s.boxValue(f.txtTimer5, tr("定时时长"), Rounding::HalfEven, 1, kMaxWalkInterval);
    if (!interval)
        return;
    if (!walkMayOverwrite())
        return;
    // The first tick comes one interval from now.
    m_walkConnection = s.server().connectionId(s.matchSelectedClient());
    f.Timer5->start(*interval);
}

bool SerialsController::walkMayOverwrite()
{
    Session &s = m_session;
    const MainForm &f = s.form;
    const auto to = target(f.txtInputAddid, f.txtObjChannelID);
    const auto known = to ? m_known.serials(*to) : std::nullopt;
    if (!known)
        return true;
    // The positions the walk writes: as far as the list, the channel and the list's room go.
    const int last = std::min({int(m_importCount), int(s.settings.sensorsPerChannel), kSerialListSize - 1});
    QList<SerialEntry> file;
    for (int p = 1; p <= last; ++p)
        file << serialBytes(m_serialList[size_t(p)]);
    const SerialListComparison c = compareSerialLists(file, known->mid(0, file.size()));
    if (c.different.isEmpty())
        return true;
    QStringList positions;
    for (int p : c.different)
        positions << twoDigits(QString::number(p));
    return s.dialogs.message(kAppTitle,
                             tr("设备中位置%1已存有与列表不同的序列号，自动导入将覆盖它们。是否继续？")
                                 .arg(positions.join(tr("、", "between the items of a list"))),
                             MsgIcon::Question, MsgButtons::OkCancel) == MsgAnswer::Ok;
}

void SerialsController::stopWalk()
{
    m_session.form.Timer5->stop();
    m_session.form.Timer5->setInterval(0);
}

void SerialsController::endWalk()
{
    stopWalk();
    m_session.dialogs.message(kAppTitle, tr("操作结束"), MsgIcon::None, MsgButtons::OkCancel);
}

void SerialsController::walkStep()
{
    Session &s = m_session;
    const int last = s.settings.sensorsPerChannel;
    const auto current = boxWhole(s.form.txtObjSensorid->text(), Rounding::Down);
    // An operator may type into the position box while the walk runs.
    if (!current || *current >= last + 1 || *current < 0) {
        endWalk();
        return;
    }
    const int position = int(*current) + 1;
    if (position < last + 1 && position <= m_importCount && !walkCanSend())
        return; // the position stays at the last one written
    setPosition(position);
    if (position >= last + 1)
        return; // the next tick ends the walk
    if (position > m_importCount || !loadCheckWindow(position) || !WriteSensorID(false)) {
        endWalk();
        return;
    }
}

bool SerialsController::walkCanSend()
{
    Session &s = m_session;
    const QListWidgetItem *item = s.form.List1->currentItem();
    if (!item || !item->isSelected()) {
        stopWalk();
        if (s.server().isListening() && m_walkConnection != 0 &&
            s.server().slotOfConnection(m_walkConnection) < 0) {
            // The walk's module closed, and its entry went with it.
            s.stopPolling();
            s.dialogs.message(tr("软件提示"), tr("设备已断开，请检查!"));
        } else {
            // The server stopped, or the operator took the selection away.
            s.RequireSelectedClient();
        }
        return false;
    }
    const int w = s.FindSelectedClient();
    if (w < 0) {
        // The entry's slot went to another module: "no select client" stands in txtState.
        stopWalk();
        return false;
    }
    if (!s.server().isOpen(w)) {
        stopWalk();
        s.stopPolling();
        s.dialogs.message(tr("软件提示"), tr("设备已断开，请检查!"));
        return false;
    }
    return true;
}

bool SerialsController::onWriteAck(const QByteArray &reply)
{
    Session &s = m_session;
    // The line names the write the answer acknowledges (see WriteAcks); an answer that
    // explains no write is not logged, since nothing says which position it speaks of.
    const auto sent = m_writes.answer(reply);
    if (!sent)
        return true;
    const bool ok = writeAcknowledged(reply);
    s.AppendStatusLine(tr("导入到 %1通道 %2#位置 %3")
                           .arg(twoDigits(sent->channelText), twoDigits(sent->positionText),
                                ok ? tr("[成功]") : tr("[失败]")),
                       ok ? kBlue : kRed);
    m_known.setPosition(sent->target, sent->position, ok ? SerialEntry(sent->serial) : std::nullopt);
    // An acknowledgement too short to carry its status ended early.
    return reply.size() > 3;
}

} // namespace kx
