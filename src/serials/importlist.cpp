// Import of a serial list file into the list the write-out walks through.

#include "protocol/serialframes.h"
#include "serials/serialscontroller.h"
#include "session/session.h"

#include <QFile>
#include <QLineEdit>
#include <QTextEdit>

namespace kx {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
} // namespace

void SerialsController::failImport()
{
    m_session.dialogs.message(kAppTitle, QStringLiteral("输入的文件数据格式有误！请检查"));
}

void SerialsController::importList()
{
    Session &s = m_session;
    MainForm &f = s.form;
    s.stopPolling();
    const QString name =
        s.dialogs.openFileName({QStringLiteral("打开文件"),
                                listDirectory(),
                                {{QStringLiteral("序列号文件 (*.txt)"), QStringLiteral("*.txt")},
                                 {QStringLiteral("所有文件（*）"), QStringLiteral("*")}},
                                false});
    if (name.isEmpty())
        return;
    StatusWindow &sn = s.sn();
    sn.replaceText(QString());
    s.showId().replaceText(QStringLiteral(" ") + kCrLf);

    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        failImport();
        return;
    }
    const SerialListRead list = readSerialList(file.readAll());
    file.close();
    if (!list.count) {
        failImport();
        return;
    }
    m_importCount = *list.count;
    sn.setAllBold(false);
    sn.replaceText(QStringLiteral("本次共导入%1个序列号").arg(m_importCount) + kCrLf);

    QString numbers;
    QString lines;
    bool shortEntry = false;
    for (qsizetype i = 0; i < list.entries.size(); ++i) {
        const int n = int(i) + 1;
        const QString &entry = list.entries[i];
        m_serialList[size_t(n)] = entry;
        numbers += twoDigits(QString::number(n)) + kCrLf;
        if (serialGroups(entry).size() < 7) {
            shortEntry = true;
            break;
        }
        lines += u'"' + entry +
                 (looksLikeSerial(entry) ? QStringLiteral("\"") : QStringLiteral("\" [无效]")) + kCrLf;
    }
    s.showId().appendText(numbers);
    sn.appendText(lines);
    // Whatever colour earlier text left behind, the list reads black.
    sn.select(1, sn.length() - 1);
    sn.setSelectionColor(kBlack);
    if (shortEntry || !list.whole) {
        failImport();
        return;
    }
    // The check window shows entry 1, from this import or, with a count of 0, an earlier one.
    const QStringList groups = serialGroups(m_serialList[1]);
    for (int d = 0; d < 8; ++d) {
        if (d >= groups.size()) {
            failImport();
            return;
        }
        f.txtSenseSn[size_t(d)]->setText(groups[d].trimmed());
    }
}

} // namespace kx
