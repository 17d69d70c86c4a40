#pragma once
// How the names file, alarms.ini and the alarm engine know a module: its IPv4 address and its
// device address, written "192.168.1.20-1" as kx90n-bridge writes it.

#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <optional>

namespace kx {

struct ModuleId {
    quint32 ipv4 = 0;
    int address = 0; // 0..255
    QString key() const;
    // "a.b.c.d-N"; nothing else (no blanks, no leading zeros).
    static std::optional<ModuleId> fromKey(QStringView text);
    bool operator==(const ModuleId &) const = default;
};

inline size_t qHash(const ModuleId &m, size_t seed = 0)
{
    return qHashMulti(seed, m.ipv4, m.address);
}

// A whole decimal number without sign, blanks or leading zeros, in [min, max].
std::optional<int> strictNumber(QStringView text, int min, int max);

} // namespace kx
