#pragma once
// Password fields of login.set. A field in the Argon2id text form
// ("$argon2id$v=19$m=65536,t=2,p=1$<salt>$<hash>") is a salted one-way hash; any other field is
// the password in clear text, as older user files hold it.

#include <QString>

namespace kx {

inline const QString kPasswordHashPrefix = QStringLiteral("$argon2id$");

bool isPasswordHash(const QString &field);

// The Argon2id text form of a password with a fresh salt; empty when hashing fails (out of memory).
QString hashPassword(const QString &password);

// A hash field is verified against the password; a clear-text field is compared exactly, upper and
// lower case distinct. A hash field that is malformed, or that asks for more memory or passes than
// a login may spend, matches nothing.
bool passwordMatches(const QString &storedField, const QString &password);

} // namespace kx
