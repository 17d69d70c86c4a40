#include "app/loginfiles.h"

#include "app/loginpassword.h"
#include "protocol/settingsformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kx {

QString readInitialPassword(const QString &dir, QStringList *problems)
{
    const QString path = QDir(dir).filePath(kSetupFileName);
    if (!QFile::exists(path))
        return kDefaultInitialPassword;
    const SettingsFileRead read = readSettingsFile(path);
    if (!read.opened) {
        problems->append(
            QStringLiteral("设置文件“%1”无法读取：%2；初始密码使用默认值").arg(kSetupFileName, read.error));
        return kDefaultInitialPassword;
    }
    for (qsizetype k = 0; k + 1 < read.fields.size(); k += 2) {
        if (read.fields[k].text == kInitialPasswordSetting)
            return read.fields[k + 1].text;
    }
    return kDefaultInitialPassword;
}

RememberedLogin readRememberedLogin(const QString &path, QStringList *problems)
{
    RememberedLogin login;
    if (!QFile::exists(path))
        return login;
    const SettingsFileRead read = readSettingsFile(path);
    if (!read.opened) {
        problems->append(QStringLiteral("文件“%1”无法读取：%2").arg(QFileInfo(path).fileName(), read.error));
        return login;
    }
    const qsizetype n = read.fields.size();
    if (n == 0)
        return login;
    // Records are pairs of fields; a last record cut short has a user name and no password.
    const qsizetype last = 2 * ((n - 1) / 2);
    login.userName = read.fields[last].text;
    if (last + 1 < n)
        login.passwordField = read.fields[last + 1].text;
    return login;
}

bool rehashUserRecords(const QString &path, const QList<int> &records, const QString &userName,
                       const QString &password, QString *error)
{
    const SettingsFileRead read = readSettingsFile(path);
    if (!read.opened) {
        if (error)
            *error = read.error;
        return false;
    }
    QList<SettingsField> fields = read.fields;
    bool changed = false;
    for (int r : records) {
        const qsizetype name = 2 * qsizetype(r);
        const qsizetype pass = name + 1;
        if (r < 0 || pass >= fields.size() || fields[name].text != userName)
            continue;
        const QString &stored = fields[pass].text;
        if (isPasswordHash(stored) || stored != password)
            continue; // changed on disk since the table was read
        const QString hash = hashPassword(password);
        if (hash.isEmpty()) {
            if (error)
                *error = QStringLiteral("out of memory");
            return false;
        }
        fields[pass] = SettingsField::textField(hash);
        changed = true;
    }
    if (!changed)
        return true;
    QList<SettingsRecord> out;
    for (qsizetype k = 0; k < fields.size(); k += 2)
        out.append(fields.mid(k, 2));
    return writeSettingsFile(path, out, error);
}

} // namespace kx
