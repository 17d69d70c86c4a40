#include "protocol/errortext.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>

namespace kx {

namespace {

constexpr const char *kContext = "kx::FailureText";

struct KnownCause {
    int code;
    const char *text;
};

const KnownCause kKnown[] = {
    {EACCES, QT_TRANSLATE_NOOP("kx::FailureText", "没有写入权限")},
    {EPERM, QT_TRANSLATE_NOOP("kx::FailureText", "没有操作权限")},
    {ENOSPC, QT_TRANSLATE_NOOP("kx::FailureText", "磁盘空间不足")},
    {EDQUOT, QT_TRANSLATE_NOOP("kx::FailureText", "超出磁盘配额")},
    {EROFS, QT_TRANSLATE_NOOP("kx::FailureText", "文件系统为只读")},
    {ENOENT, QT_TRANSLATE_NOOP("kx::FailureText", "文件或目录不存在")},
    {ENOTDIR, QT_TRANSLATE_NOOP("kx::FailureText", "路径中有一部分不是目录")},
    {EISDIR, QT_TRANSLATE_NOOP("kx::FailureText", "该名称是一个目录")},
    {ENAMETOOLONG, QT_TRANSLATE_NOOP("kx::FailureText", "文件名太长")},
    {EIO, QT_TRANSLATE_NOOP("kx::FailureText", "读写设备出错")},
    {EMFILE, QT_TRANSLATE_NOOP("kx::FailureText", "打开的文件过多")},
    {ELOOP, QT_TRANSLATE_NOOP("kx::FailureText", "符号链接层次过多")},
    {EFBIG, QT_TRANSLATE_NOOP("kx::FailureText", "文件超过允许的大小")},
};

// The openings of every text the tool makes about a file: a text that begins with one of them
// in the interface's language was made here already and is not wrapped again.
const char *const kOwnOpenings[] = {
    QT_TRANSLATE_NOOP("kx::FailureText", "操作失败"),
    QT_TRANSLATE_NOOP("kx::FailureText", "文件是符号链接，不读取也不写入"),
    QT_TRANSLATE_NOOP("kx::FailureText", "文件既不是UTF-8也不是GB18030编码的文本，不予改写"),
    QT_TRANSLATE_NOOP("kx::FailureText", "这是一个目录"),
    QT_TRANSLATE_NOOP("kx::FailureText", "这不是普通文件"),
    QT_TRANSLATE_NOOP("kx::FailureText", "文件超过%1，未读取"),
};

QString translated(const char *text)
{
    return QCoreApplication::translate(kContext, text);
}

bool holdsChinese(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    }
    return false;
}

bool startsWithOwn(const QString &text, const char *source)
{
    QString opening = translated(source);
    const qsizetype hole = opening.indexOf(QLatin1String("%1"));
    if (hole >= 0)
        opening.truncate(hole);
    opening = opening.trimmed();
    return !opening.isEmpty() && text.startsWith(opening);
}

// Whether the text is one the tool made: in Chinese, or in the interface's language.
bool toldByTool(const QString &text)
{
    if (holdsChinese(text))
        return true;
    for (const auto &k : kKnown) {
        if (startsWithOwn(text, k.text))
            return true;
    }
    for (const char *opening : kOwnOpenings) {
        if (startsWithOwn(text, opening))
            return true;
    }
    return false;
}

} // namespace

QString failureText(const QString &systemText)
{
    const QString trimmed = systemText.trimmed();
    if (toldByTool(trimmed))
        return trimmed;
    for (const auto &k : kKnown) {
        const QString system = QString::fromLocal8Bit(std::strerror(k.code));
        // The toolkit's texts are the system's, sometimes behind a few words of its own.
        if (trimmed.compare(system, Qt::CaseInsensitive) == 0 ||
            trimmed.endsWith(system, Qt::CaseInsensitive))
            return QCoreApplication::translate("kx::FailureText", "%1（%2）", "cause (system text)")
                .arg(translated(k.text), trimmed);
    }
    if (trimmed.isEmpty())
        return translated(kOwnOpenings[0]);
    return QCoreApplication::translate("kx::FailureText", "操作失败（%1）").arg(trimmed);
}

QString linkRefusedText()
{
    return translated(kOwnOpenings[1]);
}

QString undecodableText()
{
    return translated(kOwnOpenings[2]);
}

QString directoryText()
{
    return translated(kOwnOpenings[3]);
}

QString notRegularFileText()
{
    return translated(kOwnOpenings[4]);
}

QString tooLargeText(const QString &size)
{
    return translated(kOwnOpenings[5]).arg(size);
}

} // namespace kx
