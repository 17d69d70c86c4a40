#pragma once
// A file the operator chose to write (an export, a report, a saved list). The save dialog and
// QSaveFile follow a symbolic link: a link at the chosen path, even one to nothing, would have
// the file land outside the directory the operator looked at, or replace a file there. So a
// link is refused, as is anything that is not a regular file, and replacing a regular file is
// asked about unless the dialog already asked about this very name.

#include "session/dialogs.h"

#include <QByteArray>
#include <QString>

namespace kx {

enum class OutputPath { Missing, RegularFile, Link, Other };
// What is at the path itself, a link not followed.
OutputPath outputPathKind(const QString &path);

// True when the file may be written: nothing is there, or a regular file the operator agrees to
// replace. Otherwise the operator has been told (or has said no) and nothing is to be written.
// `asked`: the save dialog asked about replacing exactly this path.
bool outputFileAllowed(OperatorDialogs &dialogs, const QString &title, const QString &path, bool asked);

// Writes through QSaveFile after checking again that no link has come to the path meanwhile.
bool writeOutputFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace kx
