/*
 * Serves the buttons that read the selected module's address, change it and save the module
 * settings. The two address commands are handed to the session's press, note their code as
 * pendingCommand and send a frame; a handler registered under the same code later copies the
 * address from the reply into the page's boxes. Saving sends no frame: it checks four boxes,
 * writes them to ModSet.set and announces the values through settingsSaved.
 */
#include "config/configcontroller.h"

#include "acquisition/valuegrid.h"
#include "protocol/addressframes.h"
#include "protocol/codec.h"
#include "protocol/errortext.h"
#include "protocol/settingsformat.h"
#include "session/session.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

namespace kx {

// The handlers capture this controller, so it has to exist for as long as the session may hand
// them replies.
ConfigController::ConfigController(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    MainForm &f = m_session.form;
    connect(f.cmdReadAdd, &QPushButton::clicked, this, [this] {
        m_session.press({Session::Command::ReadAddress, true, false, [this] { readAddress(); }});
    });
    connect(f.cmdChangeID, &QPushButton::clicked, this, [this] {
        m_session.press({Session::Command::ChangeAddress, true, false, [this] { changeAddress(); }});
    });
    connect(f.cmdSaveSet, &QPushButton::clicked, this, &ConfigController::saveSettings);
    m_session.registerHandler(kReadAddressCode,
                              [this](const QByteArray &reply) { return onReadAddressReply(reply); });
    m_session.registerHandler(kChangeAddressCode,
                              [this](const QByteArray &reply) { return onChangeAddressReply(reply); });
}

// Tells whether a command may go on; the channel number itself is not handed back. Zero parses as
// a number but names no channel, so it is refused with a message of its own.
bool ConfigController::channelBoxAccepted()
{
    MainForm &f = m_session.form;
    const auto channel = m_session.boxValue(f.txtObjChnid, tr("通道号"), Rounding::Down);
    if (!channel)
        return false;
    if (*channel == 0) {
        m_session.dialogs.message(kAppTitle, tr("请指定正确的模块及通道编号"));
        return false;
    }
    return true;
}

// Shows the frame's text before looking for the client, so the command box holds the frame even if
// no client is selected and nothing goes out.
void ConfigController::send(const QByteArray &frame)
{
    MainForm &f = m_session.form;
    m_session.sentFrameText = BuildFrameText(frame);
    f.txtCommand->setText(m_session.sentFrameText);
    m_session.bringToFront(Indicator::Image::Connected);
    const int slot = m_session.FindSelectedClient();
    if (slot >= 0)
        m_session.senddata(slot, QString(), frame);
}

void ConfigController::readAddress()
{
    MainForm &f = m_session.form;
    // pendingCommand is left alone until a client is known to be selected: setting the
    // serial write-out's code first would log the next reply of any module as a write result.
    m_session.stopPolling();
    f.txtState->clear();
    if (!m_session.RequireSelectedClient())
        return;
    m_session.pendingCommand = kReadAddressCode;
    // Emptied before the channel check, so that a refusal leaves no earlier frame's text in the
    // session; send fills it again.
    m_session.sentFrameText.clear();
    // The frame carries no channel; the channel box is checked all the same.
    if (!channelBoxAccepted())
        return;
    send(readAddressFrame());
}

void ConfigController::changeAddress()
{
    MainForm &f = m_session.form;
    m_session.stopPolling();
    f.txtState->clear();
    f.grid->markRed(1, m_session.settings.sensorsPerChannel);
    m_session.pendingCommand = kChangeAddressCode;
    if (!m_session.RequireSelectedClient())
        return;
    m_session.sentFrameText.clear();
    if (!channelBoxAccepted())
        return;
    // Both boxes have to give a value before a frame is built, so a refused one means nothing is
    // sent. The old address goes first in the frame call.
    const auto oldAddress = m_session.boxValue(f.txtSetID[0], tr("将地址"), Rounding::Down);
    if (!oldAddress)
        return;
    const auto newAddress = m_session.boxValue(f.txtSetID[1], tr("改为"), Rounding::Down);
    if (!newAddress)
        return;
    send(changeAddressFrame(uint8_t(*oldAddress), uint8_t(*newAddress)));
}

// A reply from which no address can be taken leaves the boxes as they were; the return value is
// true either way.
bool ConfigController::onReadAddressReply(const QByteArray &reply)
{
    MainForm &f = m_session.form;
    if (const auto address = reportedAddress(reply, kReadAddressFunction)) {
        const QString text = QString::number(*address);
        for (QLineEdit *box : {f.txtCurrentAdd, f.txtStationID, f.txtObjStationID, f.txtSta, f.txtSearchAdd})
            box->setText(text);
    }
    return true;
}

bool ConfigController::onChangeAddressReply(const QByteArray &reply)
{
    MainForm &f = m_session.form;
    // The search group's address box is not written by this reply.
    if (const auto address = reportedAddress(reply, kChangeAddressFunction)) {
        const QString text = QString::number(*address);
        for (QLineEdit *box : {f.txtCurrentAdd, f.txtStationID, f.txtObjStationID, f.txtSta})
            box->setText(text);
    }
    return true;
}

// Stops at the first failure: a refused box leaves the file unwritten, and a failed write is
// reported without settingsSaved being emitted.
void ConfigController::saveSettings()
{
    MainForm &f = m_session.form;
    const ModuleSettingsCheck check = checkModuleSettings(
        {f.txtDoADDress->text(), f.txtModuleNum->text(), f.txtChnnelNum->text(), f.txtMaxofSensor->text()});
    if (check.refusal) {
        const bool range = check.refusal->kind == ModuleSettingsRefusal::Kind::OutOfRange;
        m_session.dialogs.message(range ? kAppTitle : tr("软件提示"), check.refusal->text);
        return;
    }
    // The session's values stay as they are here; whoever holds the grid hears settingsSaved.
    QString error;
    const QString path = QDir(m_session.settingsDir).filePath(QStringLiteral("ModSet.set"));
    if (!writeSettingsBytes(path, check.line, &error)) {
        m_session.dialogs.message(tr("系统提示"), tr("设备初始设置保存失败：%1").arg(failureText(error)));
        return;
    }
    // The values are taken from the line just written rather than from the boxes, so listeners
    // hear what the file holds. A line "1,2,3,4" emits 1, 2 and 3; the fourth field is not passed
    // on. trimmed drops a line ending before the split.
    const QList<QByteArray> fields = check.line.trimmed().split(',');
    if (fields.size() == 4)
        emit settingsSaved(qint16(fields[0].toInt()), qint16(fields[1].toInt()), qint16(fields[2].toInt()));
    m_session.dialogs.message(tr("系统提示"), tr("设备初始设置保存成功"));
}

} // namespace kx
