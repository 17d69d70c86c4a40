#include "app/credentialstore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace kx {

QString credentialKey(const QString &settingsDir, const QString &userName)
{
    const QDir dir(settingsDir);
    QString path = dir.canonicalPath();
    if (path.isEmpty())
        path = dir.absolutePath();
    const QByteArray data = path.toUtf8() + '\0' + userName.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

QString credentialMarkerField(const QString &key)
{
    return kCredentialMarker + key;
}

QString keyOfMarkerField(const QString &field)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    if (!field.startsWith(kCredentialMarker))
        return {};
    const QString key = field.mid(kCredentialMarker.size());
    return hex.match(key).hasMatch() ? key : QString();
}

KeychainCredentialStore::KeychainCredentialStore(const QString &service, int timeoutMs)
    : m_service(service)
    , m_timeoutMs(timeoutMs)
{
}

CredentialStore::Result KeychainCredentialStore::run(QKeychain::Job *job)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(m_timeoutMs);
    job->start();
    if (!finished)
        loop.exec();
    if (!finished) {
        // The job goes on in the background; it deletes itself should it ever finish, and the
        // application deletes it at exit otherwise.
        job->setAutoDelete(true);
        return Result::Unavailable;
    }
    switch (job->error()) {
    case QKeychain::NoError:
        return Result::Ok;
    case QKeychain::EntryNotFound:
        return Result::NotFound;
    default:
        return Result::Unavailable;
    }
}

CredentialStore::Result KeychainCredentialStore::read(const QString &key, QString *secret)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service, QCoreApplication::instance());
    job->setKey(key);
    const Result result = run(job);
    if (result == Result::Ok && secret)
        *secret = job->textData();
    if (!job->autoDelete())
        delete job;
    return result;
}

CredentialStore::Result KeychainCredentialStore::write(const QString &key, const QString &secret)
{
    auto *job = new QKeychain::WritePasswordJob(m_service, QCoreApplication::instance());
    job->setKey(key);
    job->setTextData(secret);
    const Result result = run(job);
    if (!job->autoDelete())
        delete job;
    return result;
}

} // namespace kx
