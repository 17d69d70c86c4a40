#pragma once
// The settings files start-up reads: comm.set, ModSet.set and login.set.

#include "session/session.h"

#include <QString>
#include <QStringList>
#include <array>

namespace kx {

inline constexpr int kUserTableSize = 101;

struct UserTable {
    std::array<QString, kUserTableSize> userNames;
    std::array<QString, kUserTableSize> userPasswords;
    int records = 0; // records read into the table
};

struct CommSettings {
    qint16 serialPortNumber = 1;
    qint16 second = 0;
};

// Each reader reports what it could not use in *problems (one line per file, naming it) and
// goes on with the defaults for what could not be read. A missing comm.set or ModSet.set is
// created with the defaults; a file that is there is never rewritten here.
CommSettings readCommSettings(const QString &dir, QStringList *problems);
ModuleSettings readModuleSettings(const QString &dir, QStringList *problems);
// A missing login.set gives an empty table; more than 101 records: the first 101 are used.
UserTable readUserTable(const QString &path, QStringList *problems);

} // namespace kx
