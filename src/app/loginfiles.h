#pragma once
// The files of the login dialog: login.set (user table), startlogin.set (remembered logins) and
// setup.set (installation settings such as the initial password).

#include <QList>
#include <QString>
#include <QStringList>

namespace kx {

inline const QString kLoginFileName = QStringLiteral("login.set");
inline const QString kStartLoginFileName = QStringLiteral("startlogin.set");
inline const QString kSetupFileName = QStringLiteral("setup.set");

inline const QString kDefaultAccount = QStringLiteral("admin");
inline const QString kDefaultInitialPassword = QStringLiteral("tolvu");
inline const QString kInitialPasswordSetting = QStringLiteral("initialPassword");

// setup.set holds records of two texts, a setting's name and its value. The initial password is
// the value of the record "initialPassword"; "tolvu" when the file or the record is absent. An
// unreadable file is reported in *problems and gives the default as well.
QString readInitialPassword(const QString &dir, QStringList *problems);

struct RememberedLogin {
    QString userName;
    QString passwordField; // as stored: a credential marker, a clear-text password, or empty
};

// The last record of startlogin.set; empty when the file is missing, empty or unreadable (the
// last reported in *problems).
RememberedLogin readRememberedLogin(const QString &path, QStringList *problems);

// Rewrites, in the hash form, the password field of each listed record (0 = first record of the
// file) whose user name is userName and whose password field is still that password in clear
// text. Every other field of the file, records beyond the user table included, keeps its text and
// its order. Nothing is written when no record needs it.
bool rehashUserRecords(const QString &path, const QList<int> &records, const QString &userName,
                       const QString &password, QString *error);

} // namespace kx
