#include "app/credentialstore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <memory>
#include <mutex>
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

namespace {

struct Outcome {
    std::mutex mutex;
    bool done = false;
    CredentialStore::Result result = CredentialStore::Result::Unavailable;
    QString text;
    QPointer<QEventLoop> waiting; // the caller's wait, on the caller's thread only
};

// The one thread every job runs on: the Secret Service client keeps its connection per thread,
// and a connection whose thread has ended is no use to the next job. The thread is never
// stopped, since a store that does not answer would hold up the exit; it goes with the process.
QObject *storeThreadObject()
{
    struct StoreThread {
        QThread *thread = new QThread;
        QObject *object = new QObject;
        StoreThread()
        {
            thread->setObjectName(QStringLiteral("credential store"));
            thread->start();
            object->moveToThread(thread);
        }
    };
    static const StoreThread store;
    return store.object;
}

// One job, run to its end on the calling thread's own event loop.
void runJob(QKeychain::Job &job, Outcome &out)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    job.start();
    if (!finished)
        loop.exec();
    CredentialStore::Result result = CredentialStore::Result::Unavailable;
    if (job.error() == QKeychain::NoError)
        result = CredentialStore::Result::Ok;
    else if (job.error() == QKeychain::EntryNotFound)
        result = CredentialStore::Result::NotFound;
    QString text;
    if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(&job);
        read && result == CredentialStore::Result::Ok)
        text = read->textData();
    {
        const std::lock_guard lock(out.mutex);
        out.result = result;
        out.text = std::move(text);
        out.done = true;
    }
}

} // namespace

void runOnCredentialStoreThread(const std::function<void()> &fn)
{
    QObject *store = storeThreadObject();
    if (QThread::currentThread() == store->thread())
        fn();
    else
        QMetaObject::invokeMethod(store, fn, Qt::BlockingQueuedConnection);
}

CredentialStore::Result KeychainCredentialStore::run(const QString &key, const QString *secretToWrite,
                                                     QString *secretRead)
{
    // The job runs on the store's thread, so that a store that blocks (a Secret Service that never
    // answers, an unlock prompt nobody sees) holds up neither the windows nor the caller for longer
    // than the bound. Given up, the job ends there whenever the store answers, and what it brings
    // is dropped.
    auto out = std::make_shared<Outcome>();
    QEventLoop loop;
    out->waiting = &loop;
    QObject *caller = QCoreApplication::instance();
    const QString service = m_service;
    const bool write = secretToWrite != nullptr;
    const QString secret = write ? *secretToWrite : QString();
    QMetaObject::invokeMethod(storeThreadObject(), [out, service, key, write, secret, caller] {
        if (write) {
            QKeychain::WritePasswordJob job(service);
            job.setKey(key);
            job.setTextData(secret);
            runJob(job, *out);
        } else {
            QKeychain::ReadPasswordJob job(service);
            job.setKey(key);
            runJob(job, *out);
        }
        QMetaObject::invokeMethod(caller, [out] {
            if (out->waiting)
                out->waiting->quit();
        });
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(m_timeoutMs);
    loop.exec();
    out->waiting = nullptr;
    const std::lock_guard lock(out->mutex);
    if (!out->done)
        return Result::Unavailable;
    if (secretRead && out->result == Result::Ok)
        *secretRead = out->text;
    return out->result;
}

CredentialStore::Result KeychainCredentialStore::read(const QString &key, QString *secret)
{
    return run(key, nullptr, secret);
}

CredentialStore::Result KeychainCredentialStore::write(const QString &key, const QString &secret)
{
    return run(key, &secret, nullptr);
}

} // namespace kx
