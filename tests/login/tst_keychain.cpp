// The remembered login over the real QtKeychain. ctest runs this three times: inside a private
// D-Bus session with an unlocked Secret Service (KX_EXPECT_KEYRING=1); with no session bus at all
// (KX_EXPECT_KEYRING=0), where the user name must still be remembered and the password not; and
// inside a private session whose Secret Service takes every call and never answers
// (KX_EXPECT_KEYRING=silent), where every call gives up as with no bus.

#include "app/credentialstore.h"
#include "app/logindialog.h"
#include "logintesthelpers.h"
#include "session/dialogs.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTest>
#include <QtWidgets>
#include <qt6keychain/keychain.h>

using namespace kx;
using namespace kxtest;

namespace {

QStringList g_log;
void collect(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_log.append(text);
}

QByteArray record(const QString &a, const QString &b)
{
    return formatSettingsRecord({SettingsField::textField(a), SettingsField::textField(b)});
}

// Straight to QtKeychain, past the store under test; on the store's thread, as every job must be.
QString readDirectly(const QString &key, QKeychain::Error *error)
{
    QString text;
    runOnCredentialStoreThread([&] {
        QKeychain::ReadPasswordJob job(kCredentialService);
        job.setAutoDelete(false);
        job.setKey(key);
        QEventLoop loop;
        QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        job.start();
        loop.exec();
        *error = job.error();
        text = job.textData();
    });
    return text;
}

// A Secret Service that takes every call and answers none, as one waiting on a prompt nobody sees.
class SilentService : public QDBusVirtualObject {
public:
    int calls = 0;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        if (message.type() == QDBusMessage::MethodCallMessage)
            ++calls;
        return true;
    }
    QString introspect(const QString &) const override { return {}; }
};

} // namespace

class tst_Keychain : public QObject {
    Q_OBJECT
    bool m_keyring = false;
    std::unique_ptr<SilentService> m_silent;

private slots:
    void initTestCase()
    {
        const QByteArray expect = qgetenv("KX_EXPECT_KEYRING");
        if (expect != "1" && expect != "0" && expect != "silent")
            QSKIP("run by ctest, with KX_EXPECT_KEYRING set to 1, 0 or silent");
        m_keyring = expect == "1";
        if (expect == "silent") {
            m_silent = std::make_unique<SilentService>();
            QDBusConnection bus = QDBusConnection::sessionBus();
            QVERIFY(bus.registerVirtualObject(QStringLiteral("/"), m_silent.get(), QDBusConnection::SubPath));
            QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.secrets")));
        }
    }

    void storeRoundTrip()
    {
        KeychainCredentialStore store(kCredentialService,
                                      m_silent ? KeychainCredentialStore::kDefaultTimeoutMs : 10000);
        const QString key = credentialKey(
            QDir::currentPath(), QStringLiteral("round-trip %1").arg(QCoreApplication::applicationPid()));
        QString secret;
        using R = CredentialStore::Result;
        if (!m_keyring) {
            QCOMPARE(store.write(key, QStringLiteral("x")), R::Unavailable);
            QCOMPARE(store.read(key, &secret), R::Unavailable);
            QCOMPARE(secret, QString());
            // The silent service was asked, and its silence, not its absence, ended the calls.
            if (m_silent)
                QVERIFY(m_silent->calls > 0);
            return;
        }
        QCOMPARE(store.read(key, &secret), R::NotFound);
        QCOMPARE(store.write(key, QStringLiteral("Pa55,\"密码\"")), R::Ok);
        QCOMPARE(store.read(key, &secret), R::Ok);
        QCOMPARE(secret, QStringLiteral("Pa55,\"密码\""));
        QCOMPARE(store.write(key, QStringLiteral("second")), R::Ok);
        QCOMPARE(store.read(key, &secret), R::Ok);
        QCOMPARE(secret, QStringLiteral("second"));
    }

    // The dialog with its own store: first start, a remembered login, the next opening.
    void dialogRemembers()
    {
        QTemporaryDir dir;
        const QString password = QStringLiteral("Pa55-密码");
        QVERIFY(writeBytes(QDir(dir.path()).filePath("setup.set"), record("initialPassword", password)));
        ScriptedDialogs dialogs;
        int opened = 0;
        LoginOptions o;
        o.settingsDir = dir.path();
        o.dialogs = &dialogs;
        o.openMainWindow = [&](const QString &) { return ++opened, true; };

        g_log.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collect);
        {
            LoginDialog d(o);
            d.show();
            d.form().txtUserName->setText(QStringLiteral("admin"));
            d.form().txtPassword->setText(password);
            d.form().Check1->setChecked(true);
            d.cmdOK_Click();
        }
        QCOMPARE(opened, 1);
        const QList<QStringList> file = records(QDir(dir.path()).filePath("startlogin.set"));
        QCOMPARE(file.size(), 2);
        QCOMPARE(file[1][0], QStringLiteral("admin"));
        const QByteArray bytes = fileBytes(QDir(dir.path()).filePath("startlogin.set"));
        QVERIFY(!bytes.contains(password.toUtf8()));

        std::unique_ptr<LoginDialog> next = std::make_unique<LoginDialog>(o);
        QVERIFY(loaded(*next));
        qInstallMessageHandler(previous);
        for (const QString &line : std::as_const(g_log))
            QVERIFY2(!line.contains(password), "a password went to the log");
        QCOMPARE(next->form().txtUserName->text(), QStringLiteral("admin"));

        if (m_keyring) {
            QVERIFY(dialogs.messages.isEmpty());
            const QString key = keyOfMarkerField(file[1][1]);
            QCOMPARE(key, credentialKey(dir.path(), QStringLiteral("admin")));
            QKeychain::Error error = QKeychain::OtherError;
            QCOMPARE(readDirectly(key, &error), password);
            QCOMPARE(error, QKeychain::NoError);
            QCOMPARE(next->form().txtPassword->text(), password);
        } else {
            QCOMPARE(dialogs.messages.size(), 1);
            QCOMPARE(dialogs.messages[0].title, QStringLiteral("系统提示"));
            QCOMPARE(dialogs.messages[0].text, QStringLiteral("无法访问系统密钥环，密码未被记住"));
            QCOMPARE(file[1][1], QString());
            QCOMPARE(next->form().txtPassword->text(), QString());
        }
    }

    // A remembered login whose password is in a store that can not be reached: the dialog shows
    // before the store is asked, input waits for the store, the user is told once, and logs in.
    // An older startlogin.set with the password in clear text is moved to the store the same way.
    void unreachableStoreAtStart_data()
    {
        QTest::addColumn<bool>("clearText");
        QTest::newRow("password in the store") << false;
        QTest::newRow("clear text to move into the store") << true;
    }
    void unreachableStoreAtStart()
    {
        QFETCH(bool, clearText);
        if (m_keyring)
            QSKIP("the store answers here");
        QTemporaryDir dir;
        QVERIFY(writeBytes(QDir(dir.path()).filePath("login.set"), record("admin", "tolvu")));
        const QString key = credentialKey(dir.path(), QStringLiteral("admin"));
        QVERIFY(
            writeBytes(QDir(dir.path()).filePath("startlogin.set"),
                       record("admin", clearText ? QStringLiteral("tolvu") : credentialMarkerField(key))));
        ScriptedDialogs dialogs;
        int opened = 0;
        LoginOptions o;
        o.settingsDir = dir.path();
        o.dialogs = &dialogs;
        o.openMainWindow = [&](const QString &) { return ++opened, true; };
        const int callsBefore = m_silent ? m_silent->calls : 0;
        LoginDialog d(o);
        d.show();
        QVERIFY(d.isVisible());
        QVERIFY(d.isLoading());
        QVERIFY(!d.form().picPanel->isEnabled());
        QCOMPARE(m_silent ? m_silent->calls : 0, callsBefore);
        QCOMPARE(d.form().txtUserName->text(), QStringLiteral("admin"));
        QVERIFY(loaded(d));
        QVERIFY(d.form().picPanel->isEnabled());
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("无法访问系统密钥环，密码未被记住")});
        // The clear-text password is offered once more, and has left the file all the same.
        QCOMPARE(d.form().txtPassword->text(), clearText ? QStringLiteral("tolvu") : QString());
        QVERIFY(!fileBytes(QDir(dir.path()).filePath("startlogin.set")).contains("tolvu"));
        d.form().txtPassword->setText(QStringLiteral("tolvu"));
        d.form().Check1->setChecked(true);
        d.cmdOK_Click();
        QCOMPARE(opened, 1);
        QCOMPARE(dialogs.texts().size(), 1);
    }
};

QTEST_MAIN(tst_Keychain)
#include "tst_keychain.moc"
