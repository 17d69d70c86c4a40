// Import of a serial list file into the list the write-out walks through.

#include "protocol/onewire.h"
#include "protocol/serialframes.h"
#include "protocol/settingsformat.h"
#include "serials/serialscontroller.h"
#include "session/session.h"

#include <QLineEdit>
#include <QTextEdit>

namespace kx {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
} // namespace

void SerialsController::failImport()
{
    m_session.dialogs.message(kAppTitle, tr("输入的文件数据格式有误！请检查"));
}

void SerialsController::importList()
{
    Session &s = m_session;
    MainForm &f = s.form;
    s.stopPolling();
    const QString name = s.dialogs.openFileName(
        {tr("打开文件"),
         listDirectory(),
         {{tr("序列号文件 (*.txt)"), QStringLiteral("*.txt")}, {tr("所有文件（*）"), QStringLiteral("*")}},
         false});
    if (name.isEmpty())
        return;
    StatusWindow &sn = s.sn();
    sn.replaceText(QString());
    s.showId().replaceText(QStringLiteral(" ") + kCrLf);

    // The whole file is read and checked first; only a good one replaces the list, the count
    // and the check window, so a failed import leaves the earlier list as it was.
    const BoundedRead read = readBoundedFile(name, kMaxListFileBytes, LinkPolicy::Follow);
    if (read.status != BoundedRead::Status::Ok) {
        failImport();
        return;
    }
    const SerialListRead list = readSerialList(read.bytes);
    if (!list.count) {
        failImport();
        return;
    }
    const qint16 count = *list.count;
    sn.setAllBold(false);
    sn.replaceText(tr("本次共导入%1个序列号").arg(count) + kCrLf);

    QString numbers;
    QString lines;
    QList<SerialEntry> shown;
    bool shortEntry = false;
    for (qsizetype i = 0; i < list.entries.size(); ++i) {
        const int n = int(i) + 1;
        const QString &entry = list.entries[i];
        numbers += twoDigits(QString::number(n)) + kCrLf;
        if (serialGroups(entry).size() < 7) {
            shortEntry = true;
            break;
        }
        lines += u'"' + entry + u'"' + (looksLikeSerial(entry) ? QString() : tr(" [无效]")) + kCrLf;
        shown << serialBytes(entry);
    }
    s.showId().appendText(numbers);
    sn.appendText(lines);
    // Whatever colour earlier text left behind, the list reads black.
    sn.select(1, sn.length() - 1);
    sn.setSelectionColor(kBlack);

    // The check window shows entry 1, from this import or, with a count of 0, an earlier one.
    const QString &first = count >= 1 && !list.entries.isEmpty() ? list.entries[0] : m_serialList[1];
    const QStringList groups = serialGroups(first);
    const bool good = !shortEntry && list.whole && groups.size() >= kSerialBytes;
    appendCheckLine(shown, 1, qMax<int>(0, count), good);
    if (!good) {
        failImport();
        return;
    }
    m_importCount = count;
    for (qsizetype i = 0; i < list.entries.size(); ++i)
        m_serialList[size_t(i) + 1] = list.entries[i];
    for (int d = 0; d < kSerialBytes; ++d)
        f.txtSenseSn[size_t(d)]->setText(groups[d].trimmed());
}

} // namespace kx
