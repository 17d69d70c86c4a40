#include "session/outputfile.h"

#include "protocol/settingsformat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace kx {

OutputPath outputPathKind(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? OutputPath::Missing : OutputPath::Other;
    if (S_ISLNK(st.st_mode))
        return OutputPath::Link;
    return S_ISREG(st.st_mode) ? OutputPath::RegularFile : OutputPath::Other;
}

bool outputFileAllowed(OperatorDialogs &dialogs, const QString &title, const QString &path, bool asked)
{
    const QString shown = QDir::toNativeSeparators(path);
    switch (outputPathKind(path)) {
    case OutputPath::Missing:
        return true;
    case OutputPath::RegularFile:
        return asked ||
               dialogs.message(
                   title,
                   QCoreApplication::translate("kx::OutputFile", "文件“%1”已存在，要替换它吗？").arg(shown),
                   MsgIcon::Question, MsgButtons::OkCancel) == MsgAnswer::Ok;
    case OutputPath::Link:
        dialogs.message(
            title,
            QCoreApplication::translate("kx::OutputFile", "“%1”是符号链接，不写入它所指的文件；请另选文件名")
                .arg(shown),
            MsgIcon::Warning);
        return false;
    case OutputPath::Other:
        dialogs.message(
            title,
            QCoreApplication::translate("kx::OutputFile", "“%1”不是普通文件，不能写入；请另选文件名")
                .arg(shown),
            MsgIcon::Warning);
        return false;
    }
    return false;
}

bool writeOutputFile(const QString &path, const QByteArray &bytes, QString *error)
{
    // The settings writer refuses a link at the path; that is what is wanted here too.
    return writeSettingsBytes(path, bytes, error);
}

} // namespace kx
