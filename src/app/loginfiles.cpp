#include "app/loginfiles.h"

#include "app/credentialstore.h"
#include "app/loginpassword.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace kx {

QString readInitialPassword(const QString &dir, QStringList *problems)
{
    const QString path = QDir(dir).filePath(kSetupFileName);
    const SettingsFileRead read = readSettingsFile(path);
    if (read.status == BoundedRead::Status::Missing)
        return kDefaultInitialPassword;
    if (!read.opened) {
        const QString what = read.status == BoundedRead::Status::TooLarge
                                 ? QCoreApplication::translate("kx::LoginFiles", "格式有误")
                                 : QCoreApplication::translate("kx::LoginFiles", "无法读取");
        problems->append(
            QCoreApplication::translate("kx::LoginFiles", "设置文件“%1”%2：%3；初始密码使用默认值")
                .arg(kSetupFileName, what, read.error));
        return kDefaultInitialPassword;
    }
    for (qsizetype k = 0; k + 1 < read.fields.size(); k += 2) {
        if (read.fields[k].text == kInitialPasswordSetting)
            return read.fields[k + 1].text;
    }
    return kDefaultInitialPassword;
}

RememberedLogins readRememberedLogins(const QString &path, QStringList *problems)
{
    RememberedLogins logins;
    logins.file = readSettingsFile(path);
    const SettingsFileRead &read = logins.file;
    const QString fileName = QFileInfo(path).fileName();
    if (read.status == BoundedRead::Status::Missing)
        return logins;
    if (!read.opened) {
        const QString what = read.status == BoundedRead::Status::TooLarge
                                 ? QCoreApplication::translate("kx::LoginFiles", "格式有误")
                                 : QCoreApplication::translate("kx::LoginFiles", "无法读取");
        problems->append(
            QCoreApplication::translate("kx::LoginFiles", "文件“%1”%2：%3").arg(fileName, what, read.error));
        return logins;
    }
    if (read.encoding == SettingsEncoding::Undecodable)
        problems->append(QCoreApplication::translate(
                             "kx::LoginFiles", "文件“%1”既不是UTF-8也不是GB18030编码的文本，此文件不会被改写")
                             .arg(fileName));
    const qsizetype n = read.fields.size();
    for (qsizetype k = 1; k < n; k += 2) {
        const QString &field = read.fields[k].text;
        if (!field.isEmpty() && !field.startsWith(kCredentialMarker))
            logins.clearTextFields << k;
    }
    if (n == 0)
        return logins;
    // Records are pairs of fields; a last record cut short has a user name and no password.
    const qsizetype last = 2 * ((n - 1) / 2);
    logins.last.userName = read.fields[last].text;
    if (last + 1 < n) {
        logins.last.passwordField = read.fields[last + 1].text;
        logins.lastPasswordField = last + 1;
    }
    return logins;
}

bool rehashUserRecords(const QString &path, const QList<int> &records, const QString &userName,
                       QByteArrayView password, const QString &newHash, QString *error)
{
    const SettingsFileRead read = readSettingsFile(path);
    if (!read.opened) {
        if (error)
            *error = read.error;
        return false;
    }
    if (newHash.isEmpty()) {
        if (error)
            *error = QCoreApplication::translate("kx::LoginFiles", "密码散列失败");
        return false;
    }
    QList<std::pair<qsizetype, SettingsField>> replacements;
    for (int r : records) {
        const qsizetype name = 2 * qsizetype(r);
        const qsizetype pass = name + 1;
        if (r < 0 || pass >= read.fields.size() || read.fields[name].text != userName)
            continue;
        const QString &stored = read.fields[pass].text;
        if (isPasswordHash(stored) || !passwordMatchesUtf8(stored, password))
            continue; // changed on disk since the table was read
        replacements.append({pass, SettingsField::textField(newHash)});
    }
    if (replacements.isEmpty())
        return true;
    return rewriteSettingsFields(path, read, replacements, error);
}

} // namespace kx
