#pragma once
// The remembered password lives in the platform's per-user credential store (the Secret Service
// on Linux). startlogin.set holds only a marker naming the store's entry.

#include <QString>
#include <functional>

namespace kx {

// Password field of a remembered login whose password is in the credential store: the marker
// followed by the entry's key (64 hexadecimal digits).
inline const QString kCredentialMarker = QStringLiteral("$keychain$");
inline const QString kCredentialService = QStringLiteral("kx90n-login");

// The entry for a user of the installation in settingsDir: a SHA-256 of the directory and the user
// name, so that two installations of one operating-system user keep their logins apart and the key
// holds nothing that could break a settings field.
QString credentialKey(const QString &settingsDir, const QString &userName);
QString credentialMarkerField(const QString &key);
// The key named by a marker field; empty when the field is no marker.
QString keyOfMarkerField(const QString &field);

// Runs fn on the one thread every QtKeychain job of the process runs on, and waits for it to
// return. QtKeychain queues its jobs in one object of its own, which is not to be used from two
// threads; whatever else talks to QtKeychain directly goes through here.
void runOnCredentialStoreThread(const std::function<void()> &fn);

class CredentialStore {
public:
    enum class Result { Ok, NotFound, Unavailable };
    virtual ~CredentialStore() = default;
    virtual Result read(const QString &key, QString *secret) = 0;
    virtual Result write(const QString &key, const QString &secret) = 0;
};

// QtKeychain. Each call runs its job on a thread of its own and waits for it in a QEventLoop, so the
// windows keep painting and sockets keep working, and gives up after timeoutMs (Unavailable). The
// insecure plain-file fallback stays off.
class KeychainCredentialStore : public CredentialStore {
public:
    static constexpr int kDefaultTimeoutMs = 3000;
    explicit KeychainCredentialStore(const QString &service = kCredentialService,
                                     int timeoutMs = kDefaultTimeoutMs);
    Result read(const QString &key, QString *secret) override;
    Result write(const QString &key, const QString &secret) override;

private:
    Result run(const QString &key, const QString *secretToWrite, QString *secretRead);

    QString m_service;
    int m_timeoutMs;
};

} // namespace kx
