// The sensor search over consecutive channels and the read-in of one sensor's serial number.

#include "protocol/codec.h"
#include "protocol/onewire.h"
#include "protocol/serialframes.h"
#include "serials/serialscontroller.h"
#include "session/session.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace kx {

namespace {
const QString kCrLf = QStringLiteral("\r\n");

QString deviceHeaderText(const QString &address)
{
    return SerialsController::tr("%1#设备下：").arg(address);
}

QString deviceHeader(const QLineEdit *addressBox)
{
    return deviceHeaderText(twoDigits(addressBox->text())) + kCrLf;
}

// The status window's header "NN#设备下：" is marked as wide as it is for a two-digit address;
// the lines below it start one further, behind the CR of the header.
int headerMark()
{
    return int(deviceHeaderText(QStringLiteral("00")).size());
}
int bodyStart()
{
    return headerMark() + 1;
}
} // namespace

void SerialsController::autoSearch()
{
    Session &s = m_session;
    MainForm &f = s.form;
    f.txtShowID->hide();
    s.stopPolling();
    if (!s.RequireSelectedClient())
        return;
    f.txtState->clear();
    markGroupOneRed();
    s.pendingCommand = 10;
    s.sentFrameText.clear();
    // The module/channel check of this command looks at the read-in group's channel box.
    if (boxWhole(f.txtObjChnid->text(), Rounding::Down).value_or(0) == 0) {
        s.dialogs.message(kAppTitle, tr("请指定正确的模块及通道编号"));
        return;
    }
    const auto address = s.boxValue(f.txtSearchAdd, tr("地址"), Rounding::HalfEven);
    if (!address)
        return;
    const auto first = s.boxValue(f.txtSearchChannel, tr("通道号"), Rounding::HalfEven);
    if (!first)
        return;
    const auto count = s.boxValue(f.txtSearchNum, tr("通道数"), Rounding::HalfEven);
    if (!count)
        return;
    const QByteArray frame = autoSearchFrame(uint8_t(*address), uint8_t(*first), uint8_t(*count));
    s.sentFrameText = BuildFrameText(frame.left(8));
    f.txtCommand->setText(s.sentFrameText);
    const int w = s.FindSelectedClient();
    if (w >= 0)
        s.senddata(w, QString(), frame);
}

bool SerialsController::onSearchReply(const QByteArray &reply)
{
    Session &s = m_session;
    const MainForm &f = s.form;
    StatusWindow &sn = s.sn();
    sn.replaceText(QString());
    sn.setAllBold(true);
    // The boxes as they are now, not as they were when the frame went out.
    const qint64 channels = qMax<qint64>(0, boxWhole(f.txtSearchNum->text(), Rounding::Down).value_or(0));
    const qint64 first = boxWhole(f.txtSearchChannel->text(), Rounding::HalfEven).value_or(0);
    const QList<int> counts = searchCounts(reply, int(qMin<qint64>(channels, reply.size())));
    QString text = deviceHeader(f.txtSearchAdd);
    for (qsizetype i = 0; i < counts.size(); ++i)
        text += tr("通道%1 发现传感器个数为：%2").arg(first + i).arg(twoDigits(QString::number(counts[i]))) +
                kCrLf;
    sn.replaceText(text);
    sn.select(0, headerMark());
    sn.setSelectionBold(true);
    sn.setSelectionColor(kBlack);
    sn.select(bodyStart(), sn.length() - bodyStart());
    sn.setSelectionColor(kBlue);
    sn.setSelectionBold(false);
    // A reply that ran out before the last channel ends the handling early.
    return counts.size() == channels;
}

void SerialsController::readIn()
{
    Session &s = m_session;
    MainForm &f = s.form;
    f.txtShowID->hide();
    s.stopPolling();
    f.txtState->clear();
    markGroupOneRed();
    s.pendingCommand = 2;
    if (!s.RequireSelectedClient())
        return;
    s.sentFrameText.clear();
    if (boxWhole(f.txtObjChnid->text(), Rounding::Down) == 0) {
        s.dialogs.message(kAppTitle, tr("请指定正确的模块及通道编号"));
        return;
    }
    const auto address = s.boxValue(f.txtObjStationID, tr("地址"), Rounding::Down);
    if (!address)
        return;
    const auto channel = s.boxValue(f.txtObjChnid, tr("通道号"), Rounding::Down);
    if (!channel)
        return;
    const auto position = s.boxValue(f.txtSensorReadID, tr("位置编号"), Rounding::Down);
    if (!position)
        return;
    const QByteArray frame = readInFrame(uint8_t(*address), uint8_t(*channel), uint8_t(*position));
    s.sentFrameText = BuildFrameText(frame);
    f.txtCommand->setText(s.sentFrameText);
    const int w = s.FindSelectedClient();
    if (w >= 0) {
        // The module stores what it reads at the position; until its answer says what, the
        // tool does not know.
        const ModuleChannel to{s.server().connectionId(w), uint8_t(*address), uint8_t(*channel)};
        m_known.setPosition(to, *position, std::nullopt);
        if (f.Check1->isChecked() && s.server().isOpen(w))
            m_readIns.push({to, *position});
        s.senddata(w, QString(), frame);
    }
    // On to the next position for the next sensor, sent or not.
    const int next = *position >= s.settings.sensorsPerChannel ? 1 : *position + 1;
    f.txtSensorReadID->setText(QString::number(next));
}

bool SerialsController::onReadInReply(const QByteArray &reply)
{
    Session &s = m_session;
    const MainForm &f = s.form;
    StatusWindow &sn = s.sn();
    const ReadInReply r = decodeReadIn(reply);
    sn.replaceText(QString());
    sn.setAllBold(true);
    sn.replaceText(deviceHeader(f.txtObjStationID));
    sn.select(0, headerMark());
    sn.setSelectionBold(false);
    sn.setSelectionColor(kBlack);
    sn.appendText(tr("通道 %1 编号%2 ->序列号：%3")
                      .arg(twoDigits(f.txtObjChnid->text()), twoDigits(f.txtSensorReadID->text()),
                           r.recognised ? tr("识别  [成功]") : tr("识别  [失败]")) +
                  kCrLf);
    sn.appendText(u'"' + r.serial + u'"' + kCrLf);
    sn.select(bodyStart(), sn.length() - bodyStart());
    sn.setSelectionColor(r.recognised ? kBlue : kRed);

    // The check names the position the sensor was read into, which the line above does not:
    // the position box moved on when the command went out.
    const auto sent = m_readIns.take();
    const int position =
        sent ? sent->position : int(boxWhole(f.txtSensorReadID->text(), Rounding::Down).value_or(0));
    const SerialEntry serial = r.whole ? serialBytes(r.serial) : std::nullopt;
    if (sent && r.recognised)
        m_known.setPosition(sent->target, sent->position, serial);
    appendCheckLine({serial}, position, 1, true);
    return r.whole;
}

} // namespace kx
