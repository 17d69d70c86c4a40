#include "session/setupsettings.h"

#include "protocol/settingsformat.h"

#include <QCoreApplication>
#include <QDir>
#include <cmath>

namespace kx {

SetupSettings SetupSettings::read(const QString &dir, QStringList *problems)
{
    SetupSettings s;
    const SettingsFileRead read = readSettingsFile(QDir(dir).filePath(kSetupFile));
    if (read.status == BoundedRead::Status::Missing)
        return s;
    if (!read.opened) {
        const QString what = read.status == BoundedRead::Status::TooLarge
                                 ? QCoreApplication::translate("kx::SetupSettings", "格式有误")
                                 : QCoreApplication::translate("kx::SetupSettings", "无法读取");
        if (problems)
            problems->append(QCoreApplication::translate("kx::SetupSettings", "设置文件“%1”%2：%3")
                                 .arg(kSetupFile, what, read.error));
        return s;
    }
    for (qsizetype k = 0; k + 1 < read.fields.size(); k += 2) {
        if (!s.m_values.contains(read.fields[k].text))
            s.m_values.insert(read.fields[k].text, read.fields[k + 1].text);
    }
    return s;
}

std::optional<QString> SetupSettings::text(const QString &name) const
{
    const auto it = m_values.constFind(name);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

int SetupSettings::whole(const QString &name, int fallback, int min, int max, QStringList *problems) const
{
    const auto t = text(name);
    if (!t)
        return fallback;
    bool ok = false;
    const qlonglong v = t->trimmed().toLongLong(&ok, 10);
    if (ok && v >= min && v <= max)
        return int(v);
    if (problems)
        problems->append(
            QCoreApplication::translate("kx::SetupSettings",
                                        "设置文件“%1”中“%2”的值“%3”无效，应为%4到%5之间的整数；使用默认值%6")
                .arg(kSetupFile, name, *t)
                .arg(min)
                .arg(max)
                .arg(fallback));
    return fallback;
}

double SetupSettings::number(const QString &name, double fallback, double min, double max,
                             QStringList *problems) const
{
    const auto t = text(name);
    if (!t)
        return fallback;
    bool ok = false;
    const double v = t->trimmed().toDouble(&ok);
    if (ok && std::isfinite(v) && v >= min && v <= max)
        return v;
    if (problems)
        problems->append(
            QCoreApplication::translate("kx::SetupSettings",
                                        "设置文件“%1”中“%2”的值“%3”无效，应为%4到%5之间的数；使用默认值%6")
                .arg(kSetupFile, name, *t)
                .arg(min)
                .arg(max)
                .arg(fallback));
    return fallback;
}

} // namespace kx
