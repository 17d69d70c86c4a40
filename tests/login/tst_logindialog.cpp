#include "app/credentialstore.h"
#include "app/logindialog.h"
#include "app/loginpassword.h"
#include "app/mainwindow.h"
#include "commissioning/commissioningcontroller.h"
#include "logintesthelpers.h"
#include "session/dialogs.h"
#include "session/twips.h"

#include <QSignalSpy>
#include <QStringEncoder>
#include <QTest>
#include <QtWidgets>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The owner's, group's and others' permissions, without the current user's copy of the owner's.
constexpr QFile::Permissions kModeBits = QFile::Permissions(0x7077);

// How often a text (its k-th character given by charAt) stands in the process's writable memory,
// as UTF-16 or as UTF-8 bytes: what a core dump would show. Memory is read through /proc/self/mem,
// which the sanitizers do not watch, into a scratch mapping that is left out of the search with the
// patterns; mappings above 1 GiB (the sanitizers' shadow) are left out too.
int occurrencesInWritableMemory(const std::function<QChar(int)> &charAt, int length)
{
    constexpr size_t chunk = 1 << 20;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t mapped = chunk + 2 * page;
    auto *scratch = static_cast<char *>(
        mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (scratch == MAP_FAILED)
        return -1;
    char *utf16 = scratch + chunk + page;
    char *utf8 = utf16 + 2 * length;
    for (int k = 0; k < length; ++k) {
        const char16_t c = charAt(k).unicode();
        utf16[2 * k] = char(c & 0xff);
        utf16[2 * k + 1] = char(c >> 8);
        utf8[k] = char(c); // ASCII
    }
    QFile maps(QStringLiteral("/proc/self/maps"));
    const int mem = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (mem < 0 || !maps.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QList<QByteArray> lines = maps.readAll().split('\n');
    int found = 0;
    for (const QByteArray &line : lines) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() < 2 || !parts[1].startsWith("rw"))
            continue;
        const QList<QByteArray> range = parts[0].split('-');
        const quintptr from = range.value(0).toULongLong(nullptr, 16);
        const quintptr to = range.value(1).toULongLong(nullptr, 16);
        if (to <= from || to - from > (quintptr(1) << 30) ||
            (from < quintptr(scratch) + mapped && to > quintptr(scratch)))
            continue;
        for (quintptr at = from; at < to; at += chunk) {
            // Each read overlaps the next by a pattern's length, and counts only the hits that start
            // in its own chunk.
            const size_t want = size_t(std::min<quintptr>(to - at, chunk + 2 * quintptr(length)));
            const ssize_t got = pread(mem, scratch, want, off_t(at));
            if (got <= 0)
                break;
            for (const auto &[needle, size] : {std::pair{utf16, 2 * length}, std::pair{utf8, length}}) {
                const char *p = scratch;
                const char *end = scratch + got;
                while (const void *hit = memmem(p, size_t(end - p), needle, size_t(size))) {
                    if (static_cast<const char *>(hit) - scratch < qsizetype(chunk))
                        ++found;
                    p = static_cast<const char *>(hit) + 1;
                }
            }
        }
    }
    close(mem);
    munmap(scratch, mapped);
    return found;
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
        QVERIFY(loaded(d));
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
        QVERIFY(loaded(d));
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
        // The operator a commissioning report names is the user who logged in.
        QCOMPARE(qobject_cast<MainWindow *>(main.data())->commissioning().operatorName(),
                 QStringLiteral("admin"));
        QVERIFY(!d.isVisible());
        main->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!main);
    }

    // A user file the login dialog reports (a record in neither UTF-8 nor GB18030) is reported
    // once: the main window, reading the same file at its start, does not say it again.
    void userFileProblemToldOnce()
    {
        Harness h;
        QVERIFY(writeBytes(h.path("login.set"), "\"jos\xE9\",\"x\"\r\n" + record("admin", "tolvu")));
        LoginOptions o = h.options();
        o.openMainWindow = nullptr;
        LoginDialog d(o);
        QVERIFY(loaded(d));
        QCOMPARE(h.dialogs.messages.size(), 1);
        QVERIFY(h.dialogs.messages[0].text.contains(QStringLiteral("login.set")));
        // The main window's own message boxes: read and closed as they come.
        QStringList boxes;
        QTimer closer;
        closer.setInterval(20);
        connect(&closer, &QTimer::timeout, this, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                boxes << box->text();
                box->reject();
            }
        });
        closer.start();
        typeLogin(d, QStringLiteral("admin"), QStringLiteral("tolvu"), false);
        d.cmdOK_Click();
        closer.stop();
        QPointer<QWidget> main;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmMain"))
                main = w;
        QVERIFY(main);
        QVERIFY2(boxes.filter(QStringLiteral("login.set")).isEmpty(), qPrintable(boxes.join(u'\n')));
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
        QVERIFY(loaded(d));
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
        QVERIFY(loaded(d));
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
            QVERIFY(loaded(d));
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
            QVERIFY(loaded(d));
            QCOMPARE(d.form().txtUserName->text(), QStringLiteral("admin"));
            QCOMPARE(d.form().txtPassword->text(), QStringLiteral("tolvu"));
            QVERIFY(!d.form().Check1->isChecked());
            typeLogin(d, QStringLiteral("op"), QStringLiteral("op-pw"), false);
            d.cmdOK_Click();
            QCOMPARE(h.opened, 2);
        }
        QCOMPARE(fileBytes(h.path("startlogin.set")), afterRemember);
        LoginDialog again(h.options());
        QVERIFY(loaded(again));
        QCOMPARE(again.form().txtUserName->text(), QStringLiteral("admin"));
        QCOMPARE(again.form().txtPassword->text(), QStringLiteral("tolvu"));
        QVERIFY(h.dialogs.messages.isEmpty());
    }

    // OWN in a row stands for the credential key of this installation for the row's user, OTHER
    // for the key another installation would use.
    void rememberedRecord_data()
    {
        QTest::addColumn<QByteArray>("startLogin");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("rewritten"); // clear-text passwords leave the file
        QTest::addColumn<int>("storeReads");
        const QByteArray own = (kCredentialMarker + "OWN").toUtf8();
        const QByteArray other = (kCredentialMarker + "OTHER").toUtf8();
        QTest::newRow("empty file") << QByteArray() << ""
                                    << "" << false << 0;
        QTest::newRow("empty record") << record("", "") << ""
                                      << "" << false << 0;
        QTest::newRow("clear text of an older file") << record("admin", "tolvu") << "admin"
                                                     << "tolvu" << true << 0;
        QTest::newRow("last record counts") << record("a", "1") + record("b", "2") << "b"
                                            << "2" << true << 0;
        QTest::newRow("last record cut short") << record("a", "1") + "\"b\"\r\n"
                                               << "b"
                                               << "" << true << 0;
        QTest::newRow("marker, entry in store") << "\"admin\",\"" + own + "\"\r\n"
                                                << "admin"
                                                << "from-store" << false << 1;
        QTest::newRow("marker, entry gone") << "\"gone\",\"" + own + "\"\r\n"
                                            << "gone"
                                            << "" << false << 1;
        QTest::newRow("marker of another installation") << "\"admin\",\"" + other + "\"\r\n"
                                                        << "admin"
                                                        << "" << false << 0;
        QTest::newRow("marker of another user")
            << "\"op\",\"" + (kCredentialMarker + "ADMIN").toUtf8() + "\"\r\n"
            << "op"
            << "" << false << 0;
        QTest::newRow("marker, malformed key") << record("admin", kCredentialMarker + "../x") << "admin"
                                               << "" << false << 0;
    }
    void rememberedRecord()
    {
        QFETCH(QByteArray, startLogin);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, rewritten);
        QFETCH(int, storeReads);
        Harness h;
        h.plainUserFile();
        const QString own = credentialKey(h.dir.path(), user);
        const QString other = credentialKey(h.path("elsewhere"), user);
        h.store.entries.insert(credentialKey(h.dir.path(), QStringLiteral("admin")),
                               QStringLiteral("admin's"));
        h.store.entries.insert(own, QStringLiteral("from-store"));
        h.store.entries.insert(other, QStringLiteral("theirs"));
        h.store.entries.remove(credentialKey(h.dir.path(), QStringLiteral("gone")));
        startLogin.replace("ADMIN", credentialKey(h.dir.path(), QStringLiteral("admin")).toLatin1());
        startLogin.replace("OWN", own.toLatin1()).replace("OTHER", other.toLatin1());
        QVERIFY(writeBytes(h.path("startlogin.set"), startLogin));
        LoginDialog d(h.options());
        QVERIFY(loaded(d));
        QCOMPARE(d.form().txtUserName->text(), user);
        QCOMPARE(d.form().txtPassword->text(), password);
        QCOMPARE(h.store.reads, storeReads);
        QVERIFY(h.dialogs.messages.isEmpty());
        if (!rewritten) {
            QCOMPARE(fileBytes(h.path("startlogin.set")), startLogin);
            return;
        }
        const QList<QStringList> before = records(h.path("startlogin.set"));
        for (const QStringList &r : before)
            QVERIFY2(r[1].isEmpty() || r[1].startsWith(kCredentialMarker), qPrintable(r[1]));
        QVERIFY(!password.isEmpty() ||
                !fileBytes(h.path("startlogin.set")).contains(kCredentialMarker.toUtf8()));
    }

    // Clear-text passwords of startlogin.set, as earlier versions wrote them, leave the file when it
    // is next read: the offered one moves to the credential store, the others are emptied. The
    // other records keep their bytes.
    void clearTextLeavesStartLogin_data()
    {
        QTest::addColumn<bool>("storeAvailable");
        QTest::newRow("credential store") << true;
        QTest::newRow("no credential store") << false;
    }
    void clearTextLeavesStartLogin()
    {
        QFETCH(bool, storeAvailable);
        Harness h;
        h.plainUserFile();
        h.store.available = storeAvailable;
        const QString bKey = credentialKey(h.dir.path(), QStringLiteral("b"));
        const QByteArray before = record("a", "pw-a") + " \"\" , \"\"\r\n" +
                                  record("b", credentialMarkerField(bKey)) + record("c", "pw-c");
        QVERIFY(writeBytes(h.path("startlogin.set"), before));
        LoginDialog d(h.options());
        QVERIFY(loaded(d));
        QCOMPARE(d.form().txtUserName->text(), QStringLiteral("c"));
        QCOMPARE(d.form().txtPassword->text(), QStringLiteral("pw-c"));
        const QString cKey = credentialKey(h.dir.path(), QStringLiteral("c"));
        const QString kept = storeAvailable ? credentialMarkerField(cKey) : QString();
        QCOMPARE(fileBytes(h.path("startlogin.set")), record("a", "") + " \"\" , \"\"\r\n" +
                                                          record("b", credentialMarkerField(bKey)) +
                                                          record("c", kept));
        if (storeAvailable) {
            QCOMPARE(h.store.entries.value(cKey), QStringLiteral("pw-c"));
            QVERIFY(h.dialogs.messages.isEmpty());
        } else {
            QCOMPARE(h.dialogs.messages.size(), 1);
            QVERIFY(h.dialogs.messages[0].text.contains(kNoKeyring));
        }
        LoginDialog next(h.options());
        QVERIFY(loaded(next));
        QCOMPARE(next.form().txtPassword->text(), storeAvailable ? QStringLiteral("pw-c") : QString());
    }

    // A startlogin.set in GB18030 stays GB18030: the remembered login is appended in the file's
    // encoding and is offered as typed.
    void appendKeepsFileEncoding()
    {
        Harness h;
        QStringEncoder gb("GB18030");
        const QByteArray operatorName = gb.encode(QStringLiteral("操作员"));
        QVERIFY(writeBytes(h.path("login.set"), record("张三", "pw")));
        QVERIFY(writeBytes(h.path("startlogin.set"), "\"" + operatorName + "\",\"\"\r\n"));
        {
            LoginDialog d(h.options());
            QVERIFY(loaded(d));
            QCOMPARE(d.form().txtUserName->text(), QStringLiteral("操作员"));
            typeLogin(d, QStringLiteral("张三"), QStringLiteral("pw"), true);
            d.cmdOK_Click();
            QCOMPARE(h.opened, 1);
        }
        const QByteArray bytes = fileBytes(h.path("startlogin.set"));
        QVERIFY(bytes.startsWith("\"" + operatorName + "\",\"\"\r\n\"" +
                                 QByteArray(gb.encode(QStringLiteral("张三")))));
        QCOMPARE(parseSettingsBytes(bytes).encoding, SettingsEncoding::Gb18030);
        LoginDialog next(h.options());
        QVERIFY(loaded(next));
        QCOMPARE(next.form().txtUserName->text(), QStringLiteral("张三"));
        QCOMPARE(next.form().txtPassword->text(), QStringLiteral("pw"));
        QVERIFY(h.dialogs.messages.isEmpty());
    }

    // Rehashing a clear-text password replaces that one field: every other byte of login.set stays,
    // in whatever encoding it is. A file in neither UTF-8 nor GB18030 is reported and never
    // rewritten, and its other records still log in.
    void rehashKeepsOtherRecords_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("rewritten");
        QStringEncoder gb("GB18030");
        const auto g = [&](const char *text) { return QByteArray(gb.encode(QString::fromUtf8(text))); };
        QTest::newRow("gb18030") << "\"" + g("操作员") + "\",\"pw\"\r\n\"" + g("李四") + "\",\"x\"\r\n"
                                 << "操作员" << true;
        QTest::newRow("utf8, odd spacing")
            << QByteArray("  \"张三\" , \"pw\"  \n\n\"李四\",x,\r\n") << "张三" << true;
        QTest::newRow("one latin-1 byte, utf8 user") << record("张三", "pw") + "\"jos\xE9\",\"x\"\r\n"
                                                     << "张三" << false;
        QTest::newRow("one latin-1 byte, ascii user")
            << "\"jos\xE9\",\"x\"\r\n" + record("admin", "pw") << "admin" << false;
    }
    void rehashKeepsOtherRecords()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, user);
        QFETCH(bool, rewritten);
        Harness h;
        QVERIFY(writeBytes(h.path("login.set"), before));
        LoginDialog d(h.options());
        QVERIFY(loaded(d));
        QCOMPARE(h.dialogs.messages.size(), rewritten ? 0 : 1);
        if (!rewritten)
            QVERIFY(h.dialogs.messages[0].text.contains(QStringLiteral("login.set")));
        typeLogin(d, user, QStringLiteral("pw"), false);
        d.cmdOK_Click();
        QCOMPARE(h.opened, 1);
        const QByteArray after = fileBytes(h.path("login.set"));
        if (!rewritten) {
            QCOMPARE(after, before);
            return;
        }
        const qsizetype at = before.indexOf("\"pw\"");
        QCOMPARE(after.left(at), before.left(at));
        QCOMPARE(after.mid(after.indexOf('"', at + 1) + 1), before.mid(at + 4));
        const ParsedSettings parsed = parseSettingsBytes(after);
        QCOMPARE(parsed.encoding, parseSettingsBytes(before).encoding);
        QCOMPARE(parsed.fields[0].text, user);
        QVERIFY(passwordMatches(parsed.fields[1].text, QStringLiteral("pw")));
    }

    // A user file or remembered-login file that is a link is reported at load and never written
    // through, not even to create it when the link points nowhere.
    void loginFileIsALink_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("dangling");
        QTest::newRow("login.set") << "login.set" << false;
        QTest::newRow("login.set to nothing") << "login.set" << true;
        QTest::newRow("startlogin.set") << "startlogin.set" << false;
        QTest::newRow("startlogin.set to nothing") << "startlogin.set" << true;
    }
    void loginFileIsALink()
    {
        QFETCH(QString, file);
        QFETCH(bool, dangling);
        Harness h;
        QTemporaryDir elsewhere;
        const QString target = QDir(elsewhere.path()).filePath("their.conf");
        const QByteArray theirs = record("admin", "tolvu");
        if (!dangling)
            QVERIFY(writeBytes(target, theirs));
        if (file == "startlogin.set")
            h.plainUserFile();
        QVERIFY(QFile::link(target, h.path(file)));
        LoginDialog d(h.options());
        QVERIFY(loaded(d));
        QCOMPARE(h.dialogs.messages.size(), 1);
        QVERIFY2(h.dialogs.messages[0].text.contains(file) &&
                     h.dialogs.messages[0].text.contains(QStringLiteral("符号链接")),
                 qPrintable(h.dialogs.messages[0].text));
        QCOMPARE(d.form().txtPassword->text(), QString());
        h.dialogs.clear();
        typeLogin(d, QStringLiteral("admin"), QStringLiteral("tolvu"), true);
        d.cmdOK_Click();
        if (file == "login.set") {
            QCOMPARE(h.dialogs.texts(), QStringList{kWrong});
        } else {
            QCOMPARE(h.dialogs.texts(), QStringList{kFailed});
            QCOMPARE(h.opened, 0);
        }
        QCOMPARE(fileBytes(target), dangling ? QByteArray() : theirs);
        QCOMPARE(QFileInfo::exists(target), !dangling);
        QVERIFY(QFileInfo(h.path(file)).isSymLink());
    }

    // The files the dialog creates are its owner's alone; files that are there keep their mode.
    void createdFilesOwnerOnly()
    {
        const mode_t oldMask = umask(022);
        Harness h;
        {
            LoginDialog d(h.options());
            QVERIFY(loaded(d));
            QVERIFY(h.dialogs.messages.isEmpty());
        }
        QCOMPARE(QFileInfo(h.path("login.set")).permissions() & kModeBits,
                 QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(QFileInfo(h.path("startlogin.set")).permissions() & kModeBits,
                 QFile::ReadOwner | QFile::WriteOwner);
        const QFile::Permissions open =
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        QVERIFY(writeBytes(h.path("login.set"), record("admin", "tolvu")));
        QVERIFY(QFile::setPermissions(h.path("login.set"), open));
        QVERIFY(QFile::setPermissions(h.path("startlogin.set"), open));
        {
            LoginDialog d(h.options());
            QVERIFY(loaded(d));
            typeLogin(d, QStringLiteral("admin"), QStringLiteral("tolvu"), true);
            d.cmdOK_Click(); // rehashes login.set, appends to startlogin.set
            QCOMPARE(h.opened, 1);
        }
        umask(oldMask);
        QVERIFY(isPasswordHash(records(h.path("login.set"))[0][1]));
        QCOMPARE(records(h.path("startlogin.set")).size(), 2);
        QCOMPARE(QFileInfo(h.path("login.set")).permissions() & kModeBits, open);
        QCOMPARE(QFileInfo(h.path("startlogin.set")).permissions() & kModeBits, open);
    }

    // One attempt checks at most three entries of its user name; here the fourth would match.
    void atMostThreeEntries()
    {
        Harness h;
        const QByteArray wrong = record("admin", hashPassword(QStringLiteral("x")));
        QVERIFY(writeBytes(h.path("login.set"), wrong + wrong + wrong + record("admin", "tolvu") +
                                                    record("admin", "tolvu") + record("admin", "tolvu")));
        LoginDialog d(h.options());
        QVERIFY(loaded(d));
        typeLogin(d, QStringLiteral("admin"), QStringLiteral("tolvu"), false);
        d.cmdOK_Click();
        QCOMPARE(h.opened, 0);
        QCOMPARE(h.dialogs.messages.size(), 2);
        QCOMPARE(h.dialogs.messages[0].title, QStringLiteral("系统提示"));
        QVERIFY2(h.dialogs.messages[0].text.contains(QStringLiteral("有6个条目，每次登录只检查前3个")),
                 qPrintable(h.dialogs.messages[0].text));
        QCOMPARE(h.dialogs.messages[1].text, kWrong);
        QCOMPARE(d.lastCheck().hashesRun, 3);
    }

    // A stored hash that would take the attempt past its budget is not started; the entries that fit
    // are still checked.
    void dearHashNotStarted()
    {
        Harness h;
        // Well-formed, 1 GiB and 16 passes: some ten seconds of hashing. Never computed here.
        const QString dear = QStringLiteral("$argon2id$v=19$m=1048576,t=16,p=1$c29tZXNhbHRzb21lc2FsdA$"
                                            "pB1xMVlIuKr0Ls3pLQ5OQxYhV4PbP6AkEBlHKAvxyqQ");
        QVERIFY(writeBytes(h.path("login.set"), record("admin", dear) + record("admin", "tolvu")));
        LoginDialog d(h.options());
        QVERIFY(loaded(d));
        typeLogin(d, QStringLiteral("admin"), QStringLiteral("tolvu"), false);
        d.cmdOK_Click();
        QCOMPARE(h.opened, 1);
        QCOMPARE(h.dialogs.messages.size(), 1);
        QVERIFY2(h.dialogs.messages[0].text.contains(QStringLiteral("第1条记录的密码散列预计需要")),
                 qPrintable(h.dialogs.messages[0].text));
        QVERIFY(d.lastCheck().hashesRun <= 1);
    }

    // The check runs off the window's thread: while it runs, events are handled and the dialog
    // shows that it is checking, with its input held.
    void checkLeavesWindowResponsive()
    {
        Harness h;
        QVERIFY(writeBytes(h.path("login.set"), record("admin", hashPassword(QStringLiteral("tolvu")))));
        LoginDialog d(h.options());
        QVERIFY(loaded(d));
        d.show();
        bool inClick = false;
        bool ranDuringCheck = false;
        bool shownChecking = false;
        bool inputHeld = false;
        QTimer::singleShot(0, &d, [&] {
            ranDuringCheck = inClick;
            shownChecking = d.form().lblChecking->isVisible() && d.cursor().shape() == Qt::BusyCursor;
            inputHeld = !d.form().txtPassword->isEnabled();
            d.cmdOK_Click(); // a second attempt is not started inside the first
            d.reject();
        });
        typeLogin(d, QStringLiteral("admin"), QStringLiteral("tolvu"), false);
        inClick = true;
        d.cmdOK_Click();
        inClick = false;
        QVERIFY(ranDuringCheck);
        QVERIFY(shownChecking);
        QVERIFY(inputHeld);
        QCOMPARE(h.opened, 1);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(!d.form().lblChecking->isVisible());
        QCOMPARE(d.lastCheck().hashesRun, 1);
    }

    // After a login, no copy of the password is left in the memory the program writes: neither the
    // box's text nor a byte copy made for hashing. The password is typed key by key and exists in
    // this test only in a scrambled form, so that the test itself holds no copy.
    void noPasswordLeftInMemory_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::newRow("not remembered") << false;
        QTest::newRow("remembered, no credential store") << true;
    }
    void noPasswordLeftInMemory()
    {
        QFETCH(bool, remember);
        static const char scrambled[] = "\x0b\x69\x3e\x2b\x77\x2a\x2d\x77\x6e\x3a\x1f\x29\x68\x3b\x77\x7d";
        const auto plain = [](int k) { return QChar(scrambled[k] ^ 0x5A); };
        const int length = int(sizeof scrambled) - 1;
        Harness h;
        h.store.available = false;
        QString typed(length, Qt::Uninitialized);
        for (int k = 0; k < length; ++k)
            typed[k] = plain(k);
        QVERIFY(writeBytes(h.path("login.set"), record("admin", hashPassword(typed))));
        wipeText(typed);
        {
            LoginDialog d(h.options());
            QVERIFY(loaded(d));
            d.show();
            QTest::keyClicks(d.form().txtUserName, QStringLiteral("admin"));
            for (int k = 0; k < length; ++k)
                QTest::keyClick(d.form().txtPassword, char(plain(k).unicode()));
            d.form().Check1->setChecked(remember);
            d.cmdOK_Click();
            QCOMPARE(h.opened, 1);
            QCOMPARE(occurrencesInWritableMemory(plain, length), 0);
        }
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
            QVERIFY(loaded(d));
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

        QVERIFY(loaded(next));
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
            QVERIFY(loaded(d));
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

        QVERIFY(loaded(again));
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
        QVERIFY(loaded(d));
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
        QVERIFY(loaded(d));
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
        QVERIFY(loaded(d));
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
        QVERIFY(loaded(d));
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
