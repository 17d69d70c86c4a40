#pragma once
// Which directory holds the settings files (comm.set, ModSet.set, login.set, startlogin.set,
// setup.set) and the serial lists beneath it in txt/.

#include <QProcessEnvironment>
#include <QString>

namespace kx {

inline const QString kSerialListFolder = QStringLiteral("txt");

// The directory given with --settings-dir (made absolute) when there is one; else the program's
// directory when it is no directory of installed programs (isInstalledProgramDir) and files can be
// created in it; else $XDG_CONFIG_HOME/kx90n, or ~/.config/kx90n when XDG_CONFIG_HOME is unset,
// empty or not an absolute path. The last is where an installed program keeps its settings, root's
// included: root may write /usr/bin, but what it leaves there belongs to no package and outlives
// the program's removal.
QString chooseSettingsDir(const QString &given, const QString &programDir, const QProcessEnvironment &env);

// Whether dir, its links resolved, is a directory of installed programs: /usr, /bin, /sbin, /lib*,
// /opt or beneath them, or any directory named bin or sbin, the programs' directory of an
// installation prefix (~/.local/bin, /usr/local/bin, a package unpacked elsewhere). A build tree or
// a folder the program was copied into is none of them.
bool isInstalledProgramDir(const QString &dir);

// Creates dir and its txt/ when they are missing; dir and the directories made above it are
// readable by their owner only (0700), as for every directory of a user's own settings. Returns
// what is wrong when dir can not be created or is not a directory, an empty text when it is there.
// A txt/ that can not be created is no problem here: the list dialogs then start elsewhere.
QString prepareSettingsDir(const QString &dir);

} // namespace kx
