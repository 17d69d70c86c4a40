#include "app/loginpassword.h"

#include <QByteArray>
#include <QRegularExpression>
#include <sodium.h>

namespace kx {

namespace {

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The costs a stored hash may ask for: the strongest preset libsodium offers uses 1 GiB and 4
// passes. A hand-edited field asking for more would stall or exhaust the machine at every login.
constexpr quint64 kMaxMemoryKiB = 1024 * 1024;
constexpr quint64 kMaxPasses = 16;

bool costsAcceptable(const QString &field)
{
    static const QRegularExpression form(
        QStringLiteral("^\\$argon2id\\$v=19\\$m=([0-9]{1,10}),t=([0-9]{1,10}),p=([0-9]{1,3})\\$"));
    const QRegularExpressionMatch m = form.match(field);
    if (!m.hasMatch())
        return false;
    const quint64 memory = m.captured(1).toULongLong();
    const quint64 passes = m.captured(2).toULongLong();
    const quint64 lanes = m.captured(3).toULongLong();
    return memory <= kMaxMemoryKiB && passes >= 1 && passes <= kMaxPasses && lanes == 1;
}

// Overwrites the bytes of a password copy before the buffer is freed.
struct WipedUtf8 {
    QByteArray bytes;
    explicit WipedUtf8(const QString &text)
        : bytes(text.toUtf8())
    {
    }
    ~WipedUtf8() { sodium_memzero(bytes.data(), size_t(bytes.size())); }
};

} // namespace

bool isPasswordHash(const QString &field)
{
    return field.startsWith(kPasswordHashPrefix);
}

QString hashPassword(const QString &password)
{
    if (!sodiumReady())
        return {};
    WipedUtf8 utf8(password);
    char out[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str(out, utf8.bytes.constData(), quint64(utf8.bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool passwordMatches(const QString &storedField, const QString &password)
{
    if (!isPasswordHash(storedField))
        return storedField == password;
    if (!sodiumReady() || storedField.size() >= qsizetype(crypto_pwhash_STRBYTES) ||
        !costsAcceptable(storedField))
        return false;
    for (QChar c : storedField)
        if (c.unicode() < 0x21 || c.unicode() > 0x7e)
            return false;
    char hash[crypto_pwhash_STRBYTES] = {};
    const QByteArray latin = storedField.toLatin1();
    std::copy(latin.cbegin(), latin.cend(), hash);
    WipedUtf8 utf8(password);
    return crypto_pwhash_str_verify(hash, utf8.bytes.constData(), quint64(utf8.bytes.size())) == 0;
}

} // namespace kx
