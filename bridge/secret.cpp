#include "bridge/secret.h"

#include <cstdlib>
#include <cstring>
#include <sodium.h>
#include <unistd.h>

namespace kx {

std::optional<QByteArray> takeEnvironmentVariable(const char *name)
{
    const size_t nameLength = std::strlen(name);
    char *entry = nullptr;
    for (char **e = environ; e && *e; ++e) {
        if (std::strncmp(*e, name, nameLength) == 0 && (*e)[nameLength] == '=') {
            entry = *e;
            break;
        }
    }
    if (!entry)
        return std::nullopt;
    QByteArray value(entry + nameLength + 1);
    // unsetenv drops the pointer only; the text stays in the block the kernel shows as
    // /proc/PID/environ until it is overwritten.
    ::unsetenv(name);
    sodium_memzero(entry, std::strlen(entry));
    return value;
}

void wipeSecret(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        sodium_memzero(const_cast<char *>(bytes.constData()), size_t(bytes.size()));
    bytes.clear();
}

void wipeSecret(std::optional<QByteArray> &bytes)
{
    if (bytes)
        wipeSecret(*bytes);
    bytes.reset();
}

} // namespace kx
