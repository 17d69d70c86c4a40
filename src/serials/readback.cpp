// Reading back the serial numbers a module stores for a channel, saving them as a serial list
// file, and clearing the status window.

#include "protocol/codec.h"
#include "protocol/errortext.h"
#include "protocol/onewire.h"
#include "protocol/serialframes.h"
#include "protocol/settingsformat.h"
#include "serials/serialscontroller.h"
#include "session/outputfile.h"
#include "session/session.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>

namespace kx {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
constexpr const char *kCountLabel = QT_TRANSLATE_NOOP("kx::SerialsController", "读取总数");
// The header line "NN#设备,通道NN下：" with address and channel of two digits each.
QString readBackHeader(const QString &address, const QString &channel)
{
    return SerialsController::tr("%1#设备,通道%2下：").arg(address, channel);
}
} // namespace

void SerialsController::readSerials()
{
    Session &s = m_session;
    if (!s.RequireSelectedClient())
        return;
    s.pendingCommand = 3;
    s.stopPolling();
    s.form.txtShowID->show();
    ReadSensorID();
}

void SerialsController::ReadSensorID()
{
    Session &s = m_session;
    MainForm &f = s.form;
    f.txtState->clear();
    s.sentFrameText.clear();
    const auto address = s.boxValue(f.txtSta, tr("地址"), Rounding::Down);
    if (!address)
        return;
    const auto channel = s.boxValue(f.txtChnId, tr("通道号"), Rounding::Down);
    if (!channel)
        return;
    const auto count = s.boxValue(f.TXTsensorID, tr(kCountLabel), Rounding::Down, 0, kSerialTextCount);
    if (!count)
        return;
    const QByteArray frame = readBackFrame(uint8_t(*address), uint8_t(*channel), uint8_t(*count));
    s.sentFrameText = BuildFrameText(frame);
    f.txtCommand->setText(s.sentFrameText);
    const int w = s.FindSelectedClient();
    if (w >= 0)
        s.senddata(w, QString(), frame);
}

bool SerialsController::onReadBackReply(const QByteArray &reply)
{
    Session &s = m_session;
    const MainForm &f = s.form;
    StatusWindow &sn = s.sn();
    sn.replaceText(QString());
    sn.setAllBold(false);
    sn.replaceText(readBackHeader(twoDigits(f.txtSta->text()), twoDigits(f.txtChnId->text())) + kCrLf +
                   f.TXTsensorID->text() + kCrLf);
    // The header's first line is marked as wide as it is with two-digit numbers.
    sn.select(0, int(readBackHeader(QStringLiteral("00"), QStringLiteral("00")).size()));
    sn.setSelectionColor(kBlack);
    sn.setSelectionBold(false);

    // The count as the box holds it now; the table has room for 65.
    const qint64 asked = boxWhole(f.TXTsensorID->text(), Rounding::Down).value_or(0);
    const int count = int(std::clamp<qint64>(asked, 0, kSerialTextCount));
    const ReadBackReply r = decodeReadBack(reply, count);

    // The table holds this read-back only: a shorter one leaves no entries of an earlier one
    // behind to be saved as if they had been read now.
    m_serialTexts.fill(QString());
    QString numbers = QStringLiteral("  ") + kCrLf + kCrLf;
    QString lines;
    QList<SerialEntry> entries;
    for (qsizetype k = 0; k < r.serials.size(); ++k) {
        numbers += twoDigits(QString::number(k + 1)) + kCrLf;
        lines += u'"' + r.serials[k] + u'"' + kCrLf;
        m_serialTexts[size_t(k)] = r.serials[k];
        entries << serialBytes(r.serials[k]);
    }
    // The line the reply broke off in has no closing quote and no line end of its own; the
    // check follows on it, after a blank.
    bool brokenLine = false;
    if (!r.whole) {
        // The number of the serial the reply broke off in stands, with what came of it.
        numbers += twoDigits(QString::number(r.serials.size() + 1)) + kCrLf;
        if (!r.partialGroups.isEmpty()) {
            lines += u'"' + r.partialGroups.join(u' ');
            brokenLine = true;
        }
    }
    s.showId().replaceText(numbers);
    sn.appendText(lines);
    appendCheckLine(entries, 1, count, true, brokenLine ? QStringLiteral(" ") : QString());
    return r.whole;
}

void SerialsController::saveSerials()
{
    Session &s = m_session;
    MainForm &f = s.form;
    s.stopPolling();
    const auto count = s.boxValue(f.TXTsensorID, tr(kCountLabel), Rounding::Down, 0, kSerialTextCount);
    if (!count)
        return;
    QString name = s.dialogs.saveFileName(
        {tr("另存为"), listDirectory(), {{QStringLiteral("txt"), QStringLiteral("*.txt")}}, true});
    if (name.isEmpty())
        return;
    // The dialog asked about the name without the extension, not about one with it added.
    const bool asked = name.endsWith(QLatin1String(".txt"), Qt::CaseSensitive);
    if (!asked)
        name += QLatin1String(".txt");
    if (!outputFileAllowed(s.dialogs, tr("软件提示"), name, asked))
        return;
    const QStringList texts(m_serialTexts.begin(), m_serialTexts.end());
    QString error;
    if (!writeOutputFile(name, serialListFile(*count, texts), &error))
        s.dialogs.message(tr("软件提示"), tr("保存序列号失败：%1").arg(failureText(error)));
}

void SerialsController::clearStatus()
{
    m_session.sn().replaceText(QString());
}

} // namespace kx
