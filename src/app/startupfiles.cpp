#include "app/startupfiles.h"

#include "protocol/settingsformat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kx {

namespace {

// Reads n 16-bit fields; missing or malformed ones keep their defaults and are reported.
bool readInt16Fields(const QString &dir, const QString &fileName, std::initializer_list<qint16 *> values,
                     const SettingsRecord &defaults, QStringList *problems)
{
    const QString path = QDir(dir).filePath(fileName);
    const SettingsFileRead read = readSettingsFile(path);
    switch (read.status) {
    case BoundedRead::Status::Ok:
        break;
    case BoundedRead::Status::Missing: {
        QString error;
        if (!writeSettingsFile(path, {defaults}, &error))
            problems->append(QCoreApplication::translate("kx::StartupFiles",
                                                         "设置文件“%1”不存在，且无法创建：%2；本次使用默认值")
                                 .arg(fileName, error));
        return false;
    }
    case BoundedRead::Status::TooLarge:
        problems->append(
            QCoreApplication::translate("kx::StartupFiles", "设置文件“%1”格式有误：%2；本次使用默认值")
                .arg(fileName, read.error));
        return false;
    case BoundedRead::Status::Link:
    case BoundedRead::Status::Unreadable:
        problems->append(
            QCoreApplication::translate("kx::StartupFiles", "设置文件“%1”无法读取：%2；本次使用默认值")
                .arg(fileName, read.error));
        return false;
    }
    QStringList wrong;
    int index = 0;
    for (qint16 *value : values) {
        if (index >= read.fields.size()) {
            wrong << QCoreApplication::translate("kx::StartupFiles", "缺少第%1个字段").arg(index + 1);
        } else if (const auto v = fieldInt16(read.fields[index])) {
            *value = *v;
        } else {
            wrong << QCoreApplication::translate("kx::StartupFiles",
                                                 "第%1个字段“%2”不是-32768到32767之间的整数")
                         .arg(index + 1)
                         .arg(read.fields[index].text.left(40));
        }
        ++index;
    }
    if (!wrong.isEmpty()) {
        problems->append(
            QCoreApplication::translate("kx::StartupFiles",
                                        "设置文件“%1”格式有误：%2；这些字段本次使用默认值")
                .arg(fileName, wrong.join(QCoreApplication::translate("kx::StartupFiles", "，",
                                                                      "between the faults of one file"))));
        return false;
    }
    return true;
}

} // namespace

CommSettings readCommSettings(const QString &dir, QStringList *problems)
{
    CommSettings s;
    readInt16Fields(dir, QStringLiteral("comm.set"), {&s.serialPortNumber, &s.second},
                    {SettingsField::number(1), SettingsField::number(0)}, problems);
    return s;
}

ModuleSettings readModuleSettings(const QString &dir, QStringList *problems)
{
    ModuleSettings s;
    readInt16Fields(dir, QStringLiteral("ModSet.set"),
                    {&s.defaultAddress, &s.channelCount, &s.sensorsPerChannel, &s.moduleCount},
                    {SettingsField::number(1), SettingsField::number(1), SettingsField::number(40),
                     SettingsField::number(1)},
                    problems);
    // The grid has ten groups and room for 160 positions; a hand-edited file may ask for more.
    if (s.channelCount < 0 || s.channelCount > 10) {
        const qint16 held = qint16(qBound(0, int(s.channelCount), 10));
        problems->append(
            QCoreApplication::translate("kx::StartupFiles",
                                        "设置文件“ModSet.set”中的通道数%1超出0到10的范围，本次按%2使用")
                .arg(s.channelCount)
                .arg(held));
        s.channelCount = held;
    }
    if (s.sensorsPerChannel < 0 || s.sensorsPerChannel > 160) {
        const qint16 held = qint16(qBound(0, int(s.sensorsPerChannel), 160));
        problems->append(QCoreApplication::translate(
                             "kx::StartupFiles",
                             "设置文件“ModSet.set”中的每个通道支持传感器数%1超出0到160的范围，本次按%2使用")
                             .arg(s.sensorsPerChannel)
                             .arg(held));
        s.sensorsPerChannel = held;
    }
    return s;
}

UserTable readUserTable(const QString &path, QStringList *problems)
{
    UserTable table;
    const SettingsFileRead read = readSettingsFile(path);
    const QString fileName = QFileInfo(path).fileName();
    switch (read.status) {
    case BoundedRead::Status::Ok:
        break;
    case BoundedRead::Status::Missing:
        return table;
    case BoundedRead::Status::TooLarge:
        problems->append(QCoreApplication::translate("kx::StartupFiles", "用户文件“%1”格式有误：%2")
                             .arg(fileName, read.error));
        return table;
    case BoundedRead::Status::Link:
    case BoundedRead::Status::Unreadable:
        problems->append(QCoreApplication::translate("kx::StartupFiles", "用户文件“%1”无法读取：%2")
                             .arg(fileName, read.error));
        return table;
    }
    if (read.encoding == SettingsEncoding::Undecodable)
        problems->append(QCoreApplication::translate("kx::StartupFiles",
                                                     "用户文件“%1”既不是UTF-8也不是GB18030编码的文本，"
                                                     "各记录分别解码；此文件不会被改写")
                             .arg(fileName));
    const qsizetype records = (read.fields.size() + 1) / 2;
    for (qsizetype r = 0; r < records && r < kUserTableSize; ++r) {
        table.userNames[size_t(r)] = read.fields[2 * r].text;
        if (2 * r + 1 < read.fields.size())
            table.userPasswords[size_t(r)] = read.fields[2 * r + 1].text;
    }
    table.records = int(qMin<qsizetype>(records, kUserTableSize));
    if (records > kUserTableSize)
        problems->append(QCoreApplication::translate("kx::StartupFiles",
                                                     "用户文件“%1”中有%2条记录，只使用前%3条，其余已忽略")
                             .arg(fileName)
                             .arg(records)
                             .arg(kUserTableSize));
    return table;
}

} // namespace kx
