#pragma once
// Shared by the login tests: an in-memory credential store and small file helpers.

#include "app/credentialstore.h"
#include "app/logindialog.h"
#include "protocol/settingsformat.h"

#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QTest>
#include <QTimer>
#include <functional>

namespace kxtest {

// A credential store held in memory. available = false answers every call as a store that can not
// be reached. duringWait runs inside an event-loop wait, as the real store waits for its jobs.
class MemoryStore : public kx::CredentialStore {
public:
    QHash<QString, QString> entries;
    bool available = true;
    int reads = 0;
    int writes = 0;
    std::function<void()> duringWait;

    Result read(const QString &key, QString *secret) override
    {
        ++reads;
        waitWithEvents();
        if (!available)
            return Result::Unavailable;
        if (!entries.contains(key))
            return Result::NotFound;
        *secret = entries.value(key);
        return Result::Ok;
    }
    Result write(const QString &key, const QString &secret) override
    {
        ++writes;
        waitWithEvents();
        if (!available)
            return Result::Unavailable;
        entries.insert(key, secret);
        return Result::Ok;
    }

private:
    void waitWithEvents()
    {
        if (!duringWait)
            return;
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            duringWait();
            loop.quit();
        });
        loop.exec();
    }
};

// The dialog has asked the credential store for the remembered password, which it does once the
// event loop runs.
inline bool loaded(kx::LoginDialog &d)
{
    return QTest::qWaitFor([&] { return !d.isLoading(); });
}

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Records of two fields, as the login files hold them.
inline QList<QStringList> records(const QString &path)
{
    const kx::SettingsFileRead read = kx::readSettingsFile(path);
    QList<QStringList> out;
    for (qsizetype k = 0; k < read.fields.size(); k += 2)
        out.append({read.fields[k].text, k + 1 < read.fields.size() ? read.fields[k + 1].text : QString()});
    return out;
}

} // namespace kxtest
