/*
 * Reads a settings file and cuts its text into entries of section, key and value. parseIniLines()
 * gets its lines from iniTextLines() and carries the current section from one line to the next.
 * Only the form of a line is judged here; whether a section, key or value makes sense is left to
 * the caller.
 */
#include "rules/inifile.h"

#include "protocol/settingsformat.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace kx {

QString fileProblemsText(const QString &fileName, const QList<FileProblem> &problems)
{
    QStringList lines;
    for (const FileProblem &p : problems)
        lines << QCoreApplication::translate("kx::IniFile", "%1 第%2行：%3")
                     .arg(fileName, QString::number(p.line), p.text);
    return lines.join(u'\n');
}

QStringList iniTextLines(const QString &text)
{
    QString t = text;
    // A byte order mark would otherwise stick to the first line and hide its "[" or "#".
    if (t.startsWith(QChar(0xFEFF)))
        t.remove(0, 1);
    QStringList lines = t.split(u'\n');
    for (QString &l : lines) {
        if (l.endsWith(u'\r'))
            l.chop(1);
    }
    // Splitting "a\n" gives "a" and an empty piece that is no line. Only one is dropped, so a
    // blank last line in "a\n\n" is kept.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QList<IniEntry> parseIniLines(const QString &text, QList<FileProblem> *problems)
{
    QList<IniEntry> out;
    const QStringList lines = iniTextLines(text);
    QString section;
    int sectionLine = 0;
    // Set by a header without its bracket and cleared only by the next complete header.
    bool broken = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = int(i) + 1;
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']')) {
                if (problems)
                    problems->append(
                        {number,
                         QCoreApplication::translate("kx::IniFile", "节名缺少“]”，本节未读：%1").arg(line)});
                // What follows belongs to no section the reader knows: keep it out of the last one.
                broken = true;
                continue;
            }
            section = line.mid(1, line.size() - 2).trimmed();
            sectionLine = number;
            broken = false;
            continue;
        }
        if (broken)
            continue;
        // The first "=" divides, so "name=A=B" has the value "A=B". Zero means there is no key
        // before it, -1 that there is no "=" at all.
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0) {
            if (problems)
                problems->append(
                    {number,
                     eq == 0
                         ? QCoreApplication::translate("kx::IniFile", "“=”前缺少键名：%1").arg(line)
                         : QCoreApplication::translate("kx::IniFile", "不是“键=值”的形式：%1").arg(line)});
            continue;
        }
        out.append({number, sectionLine, section, line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return out;
}

std::optional<QString> readIniFile(const QString &path, bool followLinks, QString *error)
{
    const BoundedRead read =
        readBoundedFile(path, kSettingsFileMaxBytes, followLinks ? LinkPolicy::Follow : LinkPolicy::Refuse);
    // Tested before the general failure, since a missing file is no error. A link whose target is
    // gone goes on to the error below.
    if (read.status == BoundedRead::Status::Missing && !QFileInfo(path).isSymLink())
        return QString();
    if (read.status != BoundedRead::Status::Ok) {
        if (error)
            *error = QCoreApplication::translate("kx::IniFile", "%1：%2").arg(path, read.error);
        return std::nullopt;
    }
    return decodeSettingsText(read.bytes);
}

} // namespace kx
