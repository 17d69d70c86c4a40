#pragma once
// The broker password while the bridge holds it: taken out of the process's environment as soon
// as it is read (so /proc/PID/environ no longer shows it), and wiped where the bridge keeps it.

#include <QByteArray>
#include <optional>

namespace kx {

// The variable's value, or nothing when it is not set. The variable is removed from the
// environment and its original text overwritten with zeros.
std::optional<QByteArray> takeEnvironmentVariable(const char *name);

// Overwrites the bytes with zeros and empties the array. Every copy that shares the bytes (a
// QByteArray copy shares them until it changes) is wiped with it.
void wipeSecret(QByteArray &bytes);
void wipeSecret(std::optional<QByteArray> &bytes);

} // namespace kx
