#include "app/credentialstore.h"
#include "app/logindialog.h"
#include "app/loginpassword.h"
#include "app/mainwindow.h"
#include "logintesthelpers.h"
#include "session/dialogs.h"
#include "session/twips.h"

#include <QSignalSpy>
#include <QTest>
#include <QtWidgets>
#include <stdexcept>

using namespace kx;
using namespace kxtest;

Q_DECLARE_METATYPE(kx::MsgIcon)

namespace {

const QString kWrong = QStringLiteral("用户名或密码错误!");
const QString kEmptyName = QStringLiteral("用户名不能为空!");
const QString kFailed = QStringLiteral(" 登录失败，请检查您是否有此权限或与系统管理员联系！");
const QString kNoKeyring = QStringLiteral("无法访问系统密钥环，密码未被记住");

QByteArray record(const QString &a, const QString &b)
{
    return formatSettingsRecord({SettingsField::textField(a), SettingsField::textField(b)});
}

// One test's settings directory, operator and credential store.
struct Harness {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    MemoryStore store;
    int opened = 0;
    QString openedFor;
    bool openResult = true;
    bool openThrows = false;

    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }
    // A user file in clear text spares the first-start hash where a test does not log in with it.
    void plainUserFile() { QVERIFY(writeBytes(path("login.set"), record("admin", "tolvu"))); }
    LoginOptions options()
    {
        LoginOptions o;
        o.settingsDir = dir.path();
        o.dialogs = &dialogs;
        o.credentials = &store;
        o.openMainWindow = [this](const QString &user) {
            ++opened;
            openedFor = user;
            if (openThrows)
                throw std::runtime_error("no window");
            return openResult;
        };
        return o;
    }
};

void typeLogin(LoginDialog &d, const QString &user, const QString &password, bool remember)
{
    d.form().txtUserName->setText(user);
    d.form().txtPassword->setText(password);
    d.form().Check1->setChecked(remember);
}

} // namespace

class tst_LoginDialog : public QObject {
    Q_OBJECT
private slots:
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("accessible");
        QTest::newRow("Label1") << "Label1"
                                << "KX80多通道温度采集仪工具软件"
                                << "KX80多通道温度采集仪工具软件";
        QTest::newRow("lblLabels_0") << "lblLabels_0"
                                     << "用户名(&U):"
                                     << "用户名";
        QTest::newRow("lblLabels_1") << "lblLabels_1"
                                     << "密  码(&P):"
                                     << "密码";
        QTest::newRow("txtUserName") << "txtUserName"
                                     << ""
                                     << "用户名";
        QTest::newRow("txtPassword") << "txtPassword"
                                     << ""
                                     << "密码";
        QTest::newRow("Check1") << "Check1"
                                << "记住用户名和密码"
                                << "记住用户名和密码";
        QTest::newRow("cmdOK") << "cmdOK"
                               << "确定"
                               << "确定";
        QTest::newRow("cmdCancel") << "cmdCancel"
                                   << "取消"
                                   << "取消";
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, accessible);
        Harness h;
        h.plainUserFile();
        LoginDialog d(h.options());
        QWidget *w = d.findChild<QWidget *>(name);
        QVERIFY2(w, qPrintable(name));
        QString shown;
        if (auto *label = qobject_cast<QLabel *>(w))
            shown = label->text();
        else if (auto *box = qobject_cast<QLineEdit *>(w))
            shown = box->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            shown = button->text();
        QCOMPARE(shown, text);
        QCOMPARE(w->accessibleName(), accessible);
    }

    void dialogWindow()
    {
        Harness h;
        h.plainUserFile();
        LoginDialog d(h.options());
        LoginForm &f = d.form();
        QCOMPARE(d.objectName(), QStringLiteral("frmLogin"));
        QCOMPARE(d.windowTitle(), QStringLiteral("登录"));
        const QSize size(tw(6255), tw(3555));
        QCOMPARE(d.size(), size);
        QCOMPARE(d.minimumSize(), size);
        QCOMPARE(d.maximumSize(), size);
        const Qt::WindowFlags flags = d.windowFlags();
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(f.lblLabels[0]->buddy(), f.txtUserName);
        QCOMPARE(f.lblLabels[1]->buddy(), f.txtPassword);
        QVERIFY(!f.Check1->isChecked());

        QCOMPARE(f.Label1->font().families().value(0), QStringLiteral("黑体"));
        QCOMPARE(f.Label1->font().pointSize(), 15);
        // Whatever face stands in for a missing "黑体" has the banner's glyphs.
        const QFontMetrics banner(f.Label1->font());
        for (QChar c : f.Label1->text())
            QVERIFY2(banner.inFont(c), qPrintable(QFontInfo(f.Label1->font()).family()));
        QCOMPARE(f.Label1->palette().color(QPalette::WindowText), QColor(Qt::black));

        QCOMPARE(f.txtPassword->echoMode(), QLineEdit::Password);
        f.txtPassword->setText(QStringLiteral("tolvu"));
        QCOMPARE(f.txtPassword->displayText(), QStringLiteral("*****"));
    }

    // Empty directory: the default account with the initial password in hash form, one empty
    // remembered record, empty boxes; admin with the initial password opens a real main window.
    void firstStart()
    {
        Harness h;
        ScriptedDialogs mainDialogs;
        std::unique_ptr<MainWindow> main;
        LoginOptions o = h.options();
        o.openMainWindow = [&](const QString &) {
            main = std::make_unique<MainWindow>(
                MainWindowOptions{h.dir.path(), QStringList{"127.0.0.2;255.255.255.255"}, &mainDialogs});
            main->show();
            return true;
        };
        LoginDialog d(o);
        d.show();

        const QList<QStringList> users = records(h.path("login.set"));
        QCOMPARE(users.size(), 1);
        QCOMPARE(users[0][0], QStringLiteral("admin"));
        QVERIFY(isPasswordHash(users[0][1]));
        QVERIFY(passwordMatches(users[0][1], QStringLiteral("tolvu")));
        QVERIFY(!fileBytes(h.path("login.set")).contains("tolvu"));
        QCOMPARE(fileBytes(h.path("startlogin.set")), QByteArray("\"\",\"\"\r\n"));
        QCOMPARE(d.form().txtUserName->text(), QString());
        QCOMPARE(d.form().txtPassword->text(), QString());
        QCOMPARE(d.userTable().records, 1);
        QVERIFY(h.dialogs.messages.isEmpty());

        const QByteArray loginBefore = fileBytes(h.path("login.set"));
        QSignalSpy loggedIn(&d, &LoginDialog::loggedIn);
        QTest::keyClicks(d.form().txtUserName, QStringLiteral("admin"));
        QTest::keyClicks(d.form().txtPassword, QStringLiteral("tolvu"));
        QTest::mouseClick(d.form().cmdOK, Qt::LeftButton);
        QVERIFY(main);
        QVERIFY(main->isVisible());
        QCOMPARE(main->objectName(), QStringLiteral("frmMain"));
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(loggedIn.size(), 1);
        QCOMPARE(d.currentUser(), QStringLiteral("admin"));
        QVERIFY(h.dialogs.messages.isEmpty());
        QCOMPARE(fileBytes(h.path("login.set")), loginBefore);
        QCOMPARE(fileBytes(h.path("startlogin.set")), QByteArray("\"\",\"\"\r\n"));
    }

    // What main() uses: the dialog's own main window, maximised, gone when closed.
    void defaultMainWindow()
    {
        Harness h;
        h.plainUserFile();
        LoginOptions o = h.options();
        o.openMainWindow = nullptr;
        LoginDialog d(o);
        typeLogin(d, QStringLiteral("admin"), QStringLiteral("tolvu"), false);
        d.cmdOK_Click();
        QPointer<QWidget> main;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmMain"))
                main = w;
        QVERIFY(main);
        QVERIFY(main->isVisible());
        QVERIFY(main->windowState() & Qt::WindowMaximized);
        QVERIFY(!d.isVisible());
        main->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!main);
    }

    void initialPassword_data()
    {
        QTest::addColumn<QByteArray>("setup"); // empty: no setup.set
        QTest::addColumn<QString>("good");
        QTest::addColumn<QString>("bad");
        const QString hashed = hashPassword(QStringLiteral("from-hash"));
        QTest::newRow("no setup.set") << QByteArray() << "tolvu"
                                      << "Tolvu";
        QTest::newRow("setting given") << record("initialPassword", "Geheim-1") << "Geheim-1"
                                       << "tolvu";
        QTest::newRow("among other settings")
            << record("language", "zh") + record("initialPassword", "密码") << "密码"
            << "tolvu";
        QTest::newRow("other settings only") << record("language", "zh") << "tolvu"
                                             << "zh";
        QTest::newRow("given in hash form") << record("initialPassword", hashed) << "from-hash" << hashed;
    }
    void initialPassword()
    {
        QFETCH(QByteArray, setup);
        QFETCH(QString, good);
        QFETCH(QString, bad);
        Harness h;
        if (!setup.isEmpty())
            QVERIFY(writeBytes(h.path("setup.set"), setup));
        LoginDialog d(h.options());
        QVERIFY(!fileBytes(h.path("login.set")).contains(good.toUtf8()));
        typeLogin(d, QStringLiteral("admin"), bad, false);
        d.cmdOK_Click();
        QCOMPARE(h.dialogs.texts(), QStringList{kWrong});
        typeLogin(d, QStringLiteral("admin"), good, false);
        d.cmdOK_Click();
        QCOMPARE(h.opened, 1);
        QCOMPARE(h.dialogs.messages.size(), 1);
    }

    void loginCheck_data()
    {
        QTest::addColumn<QByteArray>("users");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("remember");
        QTest::addColumn<QString>("message"); // empty: the login succeeds
        QTest::addColumn<int>("appended");

        const QByteArray admin = record("admin", hashPassword(QStringLiteral("tolvu")));
        QByteArray full;
        for (int i = 0; i < 101; ++i)
            full += record(QStringLiteral("u%1").arg(i), QStringLiteral("p"));
        full += record("late", "pw");

        QTest::newRow("hash entry") << admin << "admin"
                                    << "tolvu" << false << "" << 0;
        QTest::newRow("remembered") << admin << "admin"
                                    << "tolvu" << true << "" << 1;
        QTest::newRow("user name in other case") << admin << "Admin"
                                                 << "tolvu" << true << kWrong << 0;
        QTest::newRow("password in other case") << record("op", "Secret") << "op"
                                                << "secret" << true << kWrong << 0;
        QTest::newRow("wrong password") << admin << "admin"
                                        << "tolvu2" << false << kWrong << 0;
        QTest::newRow("unknown user") << admin << "nobody"
                                      << "tolvu" << false << kWrong << 0;
        QTest::newRow("empty password, stored empty") << record("op", "") << "op"
                                                      << "" << true << "" << 1;
        QTest::newRow("empty password, stored set") << admin << "admin"
                                                    << "" << false << kWrong << 0;
        QTest::newRow("empty user name, entry with empty name") << record("", "") + admin << ""
                                                                << "" << true << kEmptyName << 0;
        QTest::newRow("empty entry matches no user name") << record("", "") << "x"
                                                          << "" << false << kWrong << 0;
        QTest::newRow("same account twice, remembered") << admin + admin << "admin"
                                                        << "tolvu" << true << "" << 2;
        QTest::newRow("same account twice, not remembered") << admin + admin << "admin"
                                                            << "tolvu" << false << "" << 0;
        QTest::newRow("second entry of the name matches")
            << record("admin", "old") + record("admin", "new") << "admin"
            << "new" << true << "" << 1;
        QTest::newRow("record 101 is in the table") << full << "u100"
                                                    << "p" << false << "" << 0;
        QTest::newRow("record 102 is not") << full << "late"
                                           << "pw" << false << kWrong << 0;
        QTest::newRow("no user file entries") << QByteArray() << "admin"
                                              << "" << false << kWrong << 0;
    }
    void loginCheck()
    {
        QFETCH(QByteArray, users);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, remember);
        QFETCH(QString, message);
        QFETCH(int, appended);
        Harness h;
        QVERIFY(writeBytes(h.path("login.set"), users));
        LoginDialog d(h.options());
        h.dialogs.clear(); // the load reports a user file of more than 101 records
        d.show();
        QSignalSpy loggedIn(&d, &LoginDialog::loggedIn);
        typeLogin(d, user, password, remember);
        d.cmdOK_Click();

        const QList<QStringList> remembered = records(h.path("startlogin.set"));
        QCOMPARE(remembered.size(), 1 + appended);
        for (int k = 1; k <= appended; ++k) {
            QCOMPARE(remembered[k][0], user);
            if (password.isEmpty())
                QCOMPARE(remembered[k][1], QString());
            else
                QCOMPARE(keyOfMarkerField(remembered[k][1]), credentialKey(h.dir.path(), user));
        }
        if (!password.isEmpty())
            QVERIFY(!fileBytes(h.path("startlogin.set")).contains(password.toUtf8()));
        if (message.isEmpty()) {
            QVERIFY(h.dialogs.messages.isEmpty());
            QCOMPARE(h.opened, 1);
            QCOMPARE(h.openedFor, user);
            QCOMPARE(d.currentUser(), user);
            QVERIFY(!d.isVisible());
            QCOMPARE(loggedIn.size(), 1);
        } else {
            QCOMPARE(h.dialogs.messages.size(), 1);
            const ScriptedDialogs::Message &m = h.dialogs.messages[0];
            QCOMPARE(m.title, QStringLiteral("系统出错提示"));
            QCOMPARE(m.text, message);
            QCOMPARE(m.icon, MsgIcon::Warning);
            QCOMPARE(m.buttons, MsgButtons::Ok);
            QCOMPARE(h.opened, 0);
            QCOMPARE(d.currentUser(), QString());
            QVERIFY(d.isVisible());
            QCOMPARE(d.form().txtUserName->text(), user);
            QCOMPARE(d.form().txtPassword->text(), password);
            QCOMPARE(loggedIn.size(), 0);
            QCOMPARE(h.store.writes, 0);
        }
    }

    // A remembered login is offered the next time; a login without the box leaves the file and
    // the offer as they were.
    void rememberedLoginOffered()
    {
        Harness h;
        QVERIFY(writeBytes(h.path("login.set"), record("admin", "tolvu") + record("op", "op-pw")));
        {
            LoginDialog d(h.options());
            typeLogin(d, QStringLiteral("admin"), QStringLiteral("tolvu"), true);
            d.cmdOK_Click();
            QCOMPARE(h.opened, 1);
        }
        const QList<QStringList> file = records(h.path("startlogin.set"));
        QCOMPARE(file.size(), 2);
        QCOMPARE(file[1][0], QStringLiteral("admin"));
        QVERIFY(file[1][1].startsWith(kCredentialMarker));
        QVERIFY(!fileBytes(h.path("startlogin.set")).contains("tolvu"));
        QCOMPARE(h.store.entries.value(keyOfMarkerField(file[1][1])), QStringLiteral("tolvu"));

        const QByteArray afterRemember = fileBytes(h.path("startlogin.set"));
        {
            LoginDialog d(h.options());
            QCOMPARE(d.form().txtUserName->text(), QStringLiteral("admin"));
            QCOMPARE(d.form().txtPassword->text(), QStringLiteral("tolvu"));
            QVERIFY(!d.form().Check1->isChecked());
            typeLogin(d, QStringLiteral("op"), QStringLiteral("op-pw"), false);
            d.cmdOK_Click();
            QCOMPARE(h.opened, 2);
        }
        QCOMPARE(fileBytes(h.path("startlogin.set")), afterRemember);
        LoginDialog again(h.options());
        QCOMPARE(again.form().txtUserName->text(), QStringLiteral("admin"));
        QCOMPARE(again.form().txtPassword->text(), QStringLiteral("tolvu"));
        QVERIFY(h.dialogs.messages.isEmpty());
    }

    void rememberedRecord_data()
    {
        QTest::addColumn<QByteArray>("startLogin");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        const QString known = credentialMarkerField(QString(64, u'a'));
        QTest::newRow("empty file") << QByteArray() << ""
                                    << "";
        QTest::newRow("empty record") << record("", "") << ""
                                      << "";
        QTest::newRow("clear text of an older file") << record("admin", "tolvu") << "admin"
                                                     << "tolvu";
        QTest::newRow("last record counts") << record("a", "1") + record("b", "2") << "b"
                                            << "2";
        QTest::newRow("last record cut short") << record("a", "1") + "\"b\"\r\n"
                                               << "b"
                                               << "";
        QTest::newRow("marker, entry in store") << record("admin", known) << "admin"
                                                << "from-store";
        QTest::newRow("marker, entry gone")
            << record("admin", credentialMarkerField(QString(64, u'b'))) << "admin"
            << "";
        QTest::newRow("marker, malformed key") << record("admin", kCredentialMarker + "../x") << "admin"
                                               << "";
    }
    void rememberedRecord()
    {
        QFETCH(QByteArray, startLogin);
        QFETCH(QString, user);
        QFETCH(QString, password);
        Harness h;
        h.plainUserFile();
        h.store.entries.insert(QString(64, u'a'), QStringLiteral("from-store"));
        QVERIFY(writeBytes(h.path("startlogin.set"), startLogin));
        LoginDialog d(h.options());
        QCOMPARE(d.form().txtUserName->text(), user);
        QCOMPARE(d.form().txtPassword->text(), password);
        QCOMPARE(fileBytes(h.path("startlogin.set")), startLogin);
        QVERIFY(h.dialogs.messages.isEmpty());
    }

    // No credential store: the user name is remembered, the password is not, and one message
    // says so even when two entries match.
    void storeUnavailable()
    {
        Harness h;
        h.store.available = false;
        const QByteArray admin = record("admin", hashPassword(QStringLiteral("tolvu")));
        QVERIFY(writeBytes(h.path("login.set"), admin + admin));
        QVERIFY(
            writeBytes(h.path("startlogin.set"), record("admin", credentialMarkerField(QString(64, u'c')))));
        {
            LoginDialog d(h.options());
            QVERIFY(h.dialogs.messages.isEmpty());
            QCOMPARE(d.form().txtUserName->text(), QStringLiteral("admin"));
            QCOMPARE(d.form().txtPassword->text(), QString());
            typeLogin(d, QStringLiteral("admin"), QStringLiteral("tolvu"), true);
            d.cmdOK_Click();
            QCOMPARE(h.opened, 1);
        }
        QCOMPARE(h.dialogs.messages.size(), 1);
        QCOMPARE(h.dialogs.messages[0].title, QStringLiteral("系统提示"));
        QCOMPARE(h.dialogs.messages[0].text, kNoKeyring);
        QCOMPARE(h.dialogs.messages[0].icon, MsgIcon::Warning);
        const QList<QStringList> file = records(h.path("startlogin.set"));
        QCOMPARE(file.size(), 3);
        QCOMPARE(file[1], (QStringList{"admin", ""}));
        QCOMPARE(file[2], (QStringList{"admin", ""}));
        QVERIFY(!fileBytes(h.path("startlogin.set")).contains("tolvu"));

        LoginDialog next(h.options());
        QCOMPARE(next.form().txtUserName->text(), QStringLiteral("admin"));
        QCOMPARE(next.form().txtPassword->text(), QString());
    }

    // A password found in clear text is rewritten in hash form; every other record of the file,
    // those beyond the table included, keeps its text, its form and its place.
    void clearTextRehashed()
    {
        Harness h;
        QByteArray users =
            record("op", "pw") + record("admin", "pw") + "\"num\",1234\r\n" + record("admin", "pw");
        for (int i = 0; i < 100; ++i)
            users += record(QStringLiteral("u%1").arg(i), QStringLiteral("p%1").arg(i));
        users += record("admin", "pw"); // record 105: beyond the table
        QVERIFY(writeBytes(h.path("login.set"), users));
        const QList<QStringList> before = records(h.path("login.set"));
        {
            LoginDialog d(h.options());
            typeLogin(d, QStringLiteral("admin"), QStringLiteral("pw"), false);
            d.cmdOK_Click();
            QCOMPARE(h.opened, 1);
        }
        const QList<QStringList> after = records(h.path("login.set"));
        QCOMPARE(after.size(), before.size());
        for (qsizetype k = 0; k < after.size(); ++k) {
            QCOMPARE(after[k][0], before[k][0]);
            if (k == 1 || k == 3) {
                QVERIFY(isPasswordHash(after[k][1]));
                QVERIFY(passwordMatches(after[k][1], QStringLiteral("pw")));
            } else {
                QCOMPARE(after[k][1], before[k][1]);
            }
        }
        QVERIFY(fileBytes(h.path("login.set")).contains("\"num\",1234\r\n"));

        LoginDialog again(h.options());
        typeLogin(again, QStringLiteral("admin"), QStringLiteral("pw"), false);
        again.cmdOK_Click();
        QCOMPARE(h.opened, 2);
        QCOMPARE(fileBytes(h.path("login.set")).count("$argon2id$"), 2);
    }

    void loginFails_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<int>("windowsAsked");
        QTest::newRow("startlogin.set can not be written") << "file" << 0;
        QTest::newRow("main window can not be opened") << "refused" << 1;
        QTest::newRow("main window throws") << "throws" << 1;
    }
    void loginFails()
    {
        QFETCH(QString, cause);
        QFETCH(int, windowsAsked);
        Harness h;
        QVERIFY(writeBytes(h.path("login.set"), record("admin", "tolvu")));
        if (cause == "file")
            QVERIFY(QDir(h.dir.path()).mkdir("startlogin.set"));
        h.openResult = cause != "refused";
        h.openThrows = cause == "throws";
        LoginDialog d(h.options());
        d.show();
        h.dialogs.clear(); // the load reports the unreadable startlogin.set
        QSignalSpy loggedIn(&d, &LoginDialog::loggedIn);
        typeLogin(d, QStringLiteral("admin"), QStringLiteral("tolvu"), true);
        d.cmdOK_Click();
        QCOMPARE(h.opened, windowsAsked);
        QCOMPARE(h.dialogs.messages.size(), 1);
        QCOMPARE(h.dialogs.messages[0].title, QStringLiteral("提示"));
        QCOMPARE(h.dialogs.messages[0].text, kFailed);
        QCOMPARE(h.dialogs.messages[0].icon, MsgIcon::Warning);
        QVERIFY(d.isVisible());
        QCOMPARE(loggedIn.size(), 0);
    }

    void enterKeys()
    {
        Harness h;
        QVERIFY(writeBytes(h.path("login.set"), record("admin", "tolvu")));
        LoginDialog d(h.options());
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        d.form().txtUserName->setFocus();
        QTest::keyClicks(d.form().txtUserName, QStringLiteral("admin"));
        QTest::keyClick(d.form().txtUserName, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), d.form().txtPassword);
        QCOMPARE(h.opened, 0);
        QVERIFY(h.dialogs.messages.isEmpty());
        QTest::keyClicks(d.form().txtPassword, QStringLiteral("tolvu"));
        QTest::keyClick(d.form().txtPassword, Qt::Key_Enter);
        QCOMPARE(h.opened, 1);
        QVERIFY(!d.isVisible());
    }

    void cancel_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("cmdCancel") << false;
        QTest::newRow("Escape key") << true;
    }
    void cancel()
    {
        QFETCH(bool, escape);
        Harness h;
        h.plainUserFile();
        LoginDialog d(h.options());
        d.show();
        QSignalSpy rejected(&d, &QDialog::rejected);
        typeLogin(d, QStringLiteral("admin"), QStringLiteral("tolvu"), true);
        const QByteArray startLogin = fileBytes(h.path("startlogin.set"));
        if (escape)
            QTest::keyClick(d.form().txtPassword, Qt::Key_Escape);
        else
            QTest::mouseClick(d.form().cmdCancel, Qt::LeftButton);
        QCOMPARE(rejected.size(), 1);
        QVERIFY(!d.isVisible());
        QCOMPARE(h.opened, 0);
        QCOMPARE(fileBytes(h.path("startlogin.set")), startLogin);
    }

    // While the credential store is asked, events run; a second click, Enter or close must not
    // start a second login or close the dialog under the first.
    void inputWaitsForStore()
    {
        Harness h;
        QVERIFY(writeBytes(h.path("login.set"), record("admin", "tolvu")));
        LoginDialog d(h.options());
        d.show();
        bool visibleDuringWait = false;
        bool interfered = false;
        h.store.duringWait = [&] {
            if (interfered)
                return;
            interfered = true;
            QTest::mouseClick(d.form().cmdOK, Qt::LeftButton);
            QTest::keyClick(d.form().txtPassword, Qt::Key_Return);
            d.cmdOK_Click();
            d.close();
            d.reject();
            visibleDuringWait = d.isVisible();
        };
        typeLogin(d, QStringLiteral("admin"), QStringLiteral("tolvu"), true);
        d.cmdOK_Click();
        QVERIFY(visibleDuringWait);
        QCOMPARE(h.store.writes, 1);
        QCOMPARE(h.opened, 1);
        QCOMPARE(records(h.path("startlogin.set")).size(), 2);
        QVERIFY(h.dialogs.messages.isEmpty());
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    // A settings directory that can not be written: each file is reported by name, the dialog
    // still opens, and no login succeeds against the missing table.
    void filesCanNotBeCreated()
    {
        Harness h;
        LoginOptions o = h.options();
        o.settingsDir = h.path("missing");
        LoginDialog d(o);
        QCOMPARE(h.dialogs.messages.size(), 1);
        QCOMPARE(h.dialogs.messages[0].title, QStringLiteral("系统提示"));
        QVERIFY(h.dialogs.messages[0].text.contains(QStringLiteral("login.set")));
        QVERIFY(h.dialogs.messages[0].text.contains(QStringLiteral("startlogin.set")));
        QCOMPARE(d.userTable().records, 0);
        typeLogin(d, QStringLiteral("admin"), QStringLiteral("tolvu"), false);
        d.cmdOK_Click();
        QCOMPARE(h.dialogs.messages.last().text, kWrong);
        QCOMPARE(h.opened, 0);
    }
};

QTEST_MAIN(tst_LoginDialog)
#include "tst_logindialog.moc"
