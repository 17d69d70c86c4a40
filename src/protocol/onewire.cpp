#include "protocol/onewire.h"

#include "protocol/boxnumber.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <map>

namespace kx {

namespace {
bool holdsSerial(const SerialEntry &entry)
{
    return entry && std::any_of(entry->begin(), entry->end(), [](uint8_t b) { return b != 0; });
}

QString listSeparator()
{
    return QCoreApplication::translate("kx::SerialCheck", "、", "between the positions of a list");
}

QString positions(const QList<int> &list, const QString &separator)
{
    QStringList texts;
    for (int p : list)
        texts << twoDigits(QString::number(p));
    return texts.join(separator);
}

// The positions in brackets behind a count; nothing for none.
QString bracketed(const QString &text)
{
    return text.isEmpty()
               ? QString()
               : QCoreApplication::translate("kx::SerialCheck", "（%1）", "positions behind a count")
                     .arg(text);
}

QString listed(const QList<int> &list)
{
    return bracketed(positions(list, listSeparator()));
}
} // namespace

uint8_t oneWireCrc8(std::span<const uint8_t> bytes)
{
    uint8_t crc = 0;
    for (uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? uint8_t((crc >> 1) ^ 0x8C) : uint8_t(crc >> 1);
    }
    return crc;
}

SerialCheck checkSerial(const SerialBytes &serial)
{
    SerialCheck c;
    c.empty = std::all_of(serial.begin(), serial.end(), [](uint8_t b) { return b == 0; });
    c.familyOk = serial[0] == kFamilyCode;
    c.crcOk = serial[7] == oneWireCrc8(std::span(serial.data(), 7));
    return c;
}

std::optional<SerialBytes> serialBytes(const QString &text)
{
    const QStringList groups = serialGroups(text.trimmed());
    if (groups.size() != kSerialBytes)
        return std::nullopt;
    SerialBytes bytes{};
    for (int i = 0; i < kSerialBytes; ++i) {
        const auto b = hexByte(groups[i]);
        if (!b)
            return std::nullopt;
        bytes[size_t(i)] = *b;
    }
    return bytes;
}

bool SerialListCheck::ok() const
{
    return missing == 0 && badCrc.isEmpty() && badFamily.isEmpty() && empty.isEmpty() &&
           unreadable.isEmpty() && duplicates.isEmpty();
}

SerialListCheck checkSerialList(const QList<SerialEntry> &entries, int firstPosition, int expected)
{
    SerialListCheck r;
    r.count = int(entries.size());
    r.missing = std::max(0, expected - r.count);
    std::map<SerialBytes, QList<int>> seen;
    for (int i = 0; i < r.count; ++i) {
        const int position = firstPosition + i;
        const SerialEntry &e = entries[i];
        if (!e) {
            r.unreadable << position;
            continue;
        }
        const SerialCheck c = checkSerial(*e);
        if (c.empty) {
            r.empty << position;
            continue;
        }
        if (!c.crcOk)
            r.badCrc << position;
        if (!c.familyOk)
            r.badFamily << position;
        seen[*e] << position;
    }
    for (const auto &[serial, at] : seen) {
        if (at.size() > 1)
            r.duplicates << at;
    }
    std::sort(r.duplicates.begin(), r.duplicates.end(),
              [](const QList<int> &a, const QList<int> &b) { return a.first() < b.first(); });
    return r;
}

QString serialCheckLine(const SerialListCheck &check)
{
    QStringList groups;
    for (const QList<int> &g : check.duplicates)
        groups << positions(g, QStringLiteral("="));
    QString line = QCoreApplication::translate(
                       "kx::SerialCheck", "校验：%1个序列号，校验码错误%2个%3，族码错误%4个%5，重复%6组%7")
                       .arg(check.count)
                       .arg(check.badCrc.size())
                       .arg(listed(check.badCrc))
                       .arg(check.badFamily.size())
                       .arg(listed(check.badFamily))
                       .arg(check.duplicates.size())
                       .arg(bracketed(groups.join(listSeparator())));
    if (!check.empty.isEmpty())
        line += QCoreApplication::translate("kx::SerialCheck", "，空白%1个%2")
                    .arg(check.empty.size())
                    .arg(listed(check.empty));
    if (!check.unreadable.isEmpty())
        line += QCoreApplication::translate("kx::SerialCheck", "，格式错误%1个%2")
                    .arg(check.unreadable.size())
                    .arg(listed(check.unreadable));
    if (check.missing > 0)
        line += QCoreApplication::translate("kx::SerialCheck", "，缺少%1个").arg(check.missing);
    return line;
}

SerialListComparison compareSerialLists(const QList<SerialEntry> &file, const QList<SerialEntry> &module)
{
    SerialListComparison r;
    const qsizetype n = std::max(file.size(), module.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int position = int(i) + 1;
        const bool inFile = i < file.size() && holdsSerial(file[i]);
        const bool inModule = i < module.size() && holdsSerial(module[i]);
        if (inFile && inModule)
            (*file[i] == *module[i] ? r.same : r.different) << position;
        else if (inFile)
            r.missingInModule << position;
        else if (inModule)
            r.missingInFile << position;
    }
    return r;
}

} // namespace kx
