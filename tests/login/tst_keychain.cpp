// The remembered login over the real QtKeychain. ctest runs this twice: inside a private D-Bus
// session with an unlocked Secret Service (KX_EXPECT_KEYRING=1), and with no session bus at all
// (KX_EXPECT_KEYRING=0), where the user name must still be remembered and the password not.

#include "app/credentialstore.h"
#include "app/logindialog.h"
#include "logintesthelpers.h"
#include "session/dialogs.h"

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

// Straight to QtKeychain, past the store under test.
QString readDirectly(const QString &key, QKeychain::Error *error)
{
    QKeychain::ReadPasswordJob job(kCredentialService);
    job.setAutoDelete(false);
    job.setKey(key);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    *error = job.error();
    return job.textData();
}

} // namespace

class tst_Keychain : public QObject {
    Q_OBJECT
    bool m_keyring = false;

private slots:
    void initTestCase()
    {
        const QByteArray expect = qgetenv("KX_EXPECT_KEYRING");
        if (expect != "1" && expect != "0")
            QSKIP("run by ctest, with KX_EXPECT_KEYRING set to 1 or 0");
        m_keyring = expect == "1";
    }

    void storeRoundTrip()
    {
        KeychainCredentialStore store(kCredentialService, 10000);
        const QString key = credentialKey(
            QDir::currentPath(), QStringLiteral("round-trip %1").arg(QCoreApplication::applicationPid()));
        QString secret;
        using R = CredentialStore::Result;
        if (!m_keyring) {
            QCOMPARE(store.write(key, QStringLiteral("x")), R::Unavailable);
            QCOMPARE(store.read(key, &secret), R::Unavailable);
            QCOMPARE(secret, QString());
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
};

QTEST_MAIN(tst_Keychain)
#include "tst_keychain.moc"
