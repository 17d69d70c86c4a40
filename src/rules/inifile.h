#pragma once
// The line form the names file and alarms.ini share: "[section]" headers, "key=value" lines,
// whole-line comments starting with "#" or ";". There are no comments after a value: "3#仓" is
// a common way to write a silo's name.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kx {

// A line of a file that was not taken, by its number from 1, and why, in the operator's words.
struct FileProblem {
    int line = 0;
    QString text;
    bool operator==(const FileProblem &) const = default;
};
// "alarms.ini 第12行：……", one line per problem.
QString fileProblemsText(const QString &fileName, const QList<FileProblem> &problems);

struct IniEntry {
    int line = 0;        // from 1
    int sectionLine = 0; // the line of its section's header, 0 outside any section
    QString section;     // the header without brackets, blanks around it trimmed
    QString key;         // blanks around it trimmed
    QString value;
};

// Splits the text into entries. A header without its closing bracket and a line that is neither
// header, comment, blank nor "key=value" are problems (the lines under a broken header are
// skipped with it); an entry before the first header is
// taken with an empty section, for the reader to judge.
QList<IniEntry> parseIniLines(const QString &text, QList<FileProblem> *problems);

// The text of the file at path, read with the settings files' bound. A missing file (not a
// dangling link) is an empty text; an unreadable one is nullopt with "path：why" in *error.
std::optional<QString> readIniFile(const QString &path, bool followLinks, QString *error);

// The lines of a file as text, one element per line without its line end.
QStringList iniTextLines(const QString &text);

} // namespace kx
