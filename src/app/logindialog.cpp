#include "app/logindialog.h"

#include "app/credentialstore.h"
#include "app/loginfiles.h"
#include "app/loginpassword.h"
#include "app/mainwindow.h"
#include "protocol/settingsformat.h"
#include "session/dialogs.h"
#include "session/twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <exception>

namespace kx {

namespace {

QString errorTitle()
{
    return QCoreApplication::translate("kx::LoginDialog", "系统出错提示");
}

QString noKeyringText()
{
    return QCoreApplication::translate("kx::LoginDialog", "无法访问系统密钥环，密码未被记住");
}

// Shows every character of the password box as '*', whatever the platform style would use.
class StarPasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

bool openDefaultMainWindow(const QString &settingsDir, const QString &currentUser, const QStringList &told)
{
    MainWindowOptions options;
    options.toldProblems = told;
    options.learnAddresses = true;
    options.settingsDir = settingsDir;
    options.currentUser = currentUser;
    auto *window = new MainWindow(options);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->showMaximized();
    return true;
}

} // namespace

LoginDialog::LoginDialog(const LoginOptions &options, QWidget *parent)
    // A tool window: no minimise or maximise button, and task bars leave utility windows out.
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
    , m_dir(options.settingsDir)
    , m_openMainWindow(options.openMainWindow)
    , m_limits(options.limits)
{
    if (options.dialogs) {
        m_dialogs = options.dialogs;
    } else {
        m_ownDialogs = std::make_unique<QtDialogs>(this);
        m_dialogs = m_ownDialogs.get();
    }
    if (options.credentials) {
        m_credentials = options.credentials;
    } else {
        m_ownCredentials = std::make_unique<KeychainCredentialStore>();
        m_credentials = m_ownCredentials.get();
    }
    if (!m_openMainWindow) {
        const QString dir = m_dir;
        m_openMainWindow = [this, dir](const QString &user) {
            return openDefaultMainWindow(dir, user, m_loadProblems);
        };
    }
    buildForm();
    load();
}

LoginDialog::~LoginDialog() = default;

void LoginDialog::buildForm()
{
    LoginForm &f = m_form;
    f.frmLogin = this;
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(tr("登录"));
    setAccessibleName(tr("登录"));
    setFixedSize(tw(6255), tw(3555));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    f.picPanel = new QWidget(this);
    f.picPanel->setObjectName(QStringLiteral("picPanel"));
    f.picPanel->setGeometry(rect());
    f.picPanel->setBackgroundRole(QPalette::Window);
    f.picPanel->setAutoFillBackground(true);

    f.Label1 = makeLabel(f.picPanel, tr("KX80多通道温度采集仪工具软件"), twRect(0, 240, 6255, 450), "Label1");
    f.Label1->setAlignment(Qt::AlignCenter);
    f.Label1->setAccessibleName(f.Label1->text());
    QFont banner = f.Label1->font();
    // "黑体" where it is installed; otherwise the CJK sans serif faces the interface is set in.
    // untranslated: a font's family name, as the system knows it
    banner.setFamilies({QStringLiteral("黑体"), QStringLiteral("SimHei"), QStringLiteral("Noto Sans CJK SC"),
                        QStringLiteral("Noto Sans SC"), QStringLiteral("WenQuanYi Zen Hei")});
    banner.setPointSize(15);
    f.Label1->setFont(banner);
    QPalette bannerPalette = f.Label1->palette();
    bannerPalette.setColor(QPalette::WindowText, Qt::black);
    f.Label1->setPalette(bannerPalette);

    f.lblLabels[0] = makeLabel(f.picPanel, tr("用户名(&U):"), twRect(450, 1050, 1500, 300), "lblLabels_0");
    f.txtUserName = makeBox(f.picPanel, "txtUserName", QString(), twRect(2040, 990, 3500, 375), tr("用户名"));
    f.lblLabels[1] = makeLabel(f.picPanel, tr("密  码(&P):"), twRect(450, 1590, 1500, 300), "lblLabels_1");
    f.txtPassword = makeBox(f.picPanel, "txtPassword", QString(), twRect(2040, 1530, 3500, 375), tr("密码"));
    auto *stars = new StarPasswordStyle;
    stars->setParent(f.txtPassword);
    f.txtPassword->setStyle(stars);
    f.txtPassword->setEchoMode(QLineEdit::Password);
    f.lblLabels[0]->setBuddy(f.txtUserName);
    f.lblLabels[1]->setBuddy(f.txtPassword);
    f.lblLabels[0]->setAccessibleName(tr("用户名"));
    f.lblLabels[1]->setAccessibleName(tr("密码"));
    for (QLabel *label : f.lblLabels)
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    f.Check1 = new QCheckBox(tr("记住用户名和密码"), f.picPanel);
    f.Check1->setObjectName(QStringLiteral("Check1"));
    f.Check1->setAccessibleName(f.Check1->text());
    f.Check1->setGeometry(twRect(2040, 2040, 3500, 330));
    f.Check1->setChecked(false);

    f.lblChecking = makeLabel(f.picPanel, tr("正在验证…"), twRect(450, 2040, 1500, 330), "lblChecking");
    f.lblChecking->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f.lblChecking->setAccessibleName(f.lblChecking->text());
    f.lblChecking->hide();

    f.cmdOK = makeButton(f.picPanel, "cmdOK", tr("确定"), twRect(1560, 2640, 1300, 450));
    f.cmdCancel = makeButton(f.picPanel, "cmdCancel", tr("取消"), twRect(3420, 2640, 1300, 450));

    setTabOrder(f.txtUserName, f.txtPassword);
    setTabOrder(f.txtPassword, f.Check1);
    setTabOrder(f.Check1, f.cmdOK);
    setTabOrder(f.cmdOK, f.cmdCancel);
    f.txtUserName->setFocus();

    connect(f.txtUserName, &QLineEdit::returnPressed, this, [this] { m_form.txtPassword->setFocus(); });
    connect(f.txtPassword, &QLineEdit::returnPressed, this, &LoginDialog::cmdOK_Click);
    connect(f.cmdOK, &QPushButton::clicked, this, &LoginDialog::cmdOK_Click);
    connect(f.cmdCancel, &QPushButton::clicked, this, &LoginDialog::cmdCancel_Click);
}

void LoginDialog::load()
{
    const QDir dir(m_dir);
    const QString loginPath = dir.filePath(kLoginFileName);
    const QString startPath = dir.filePath(kStartLoginFileName);
    QString error;

    // 1. Missing means no directory entry at all: a link, even one pointing nowhere, is reported
    // by the read below and never written through.
    if (settingsFileMissing(loginPath)) {
        const QString initial = readInitialPassword(m_dir, &m_loadProblems);
        // An installer may give the initial password already hashed.
        const QString field = isPasswordHash(initial) ? initial : hashPassword(initial);
        if (field.isEmpty())
            error = tr("密码散列失败");
        else
            writeSettingsFile(loginPath,
                              {{SettingsField::textField(kDefaultAccount), SettingsField::textField(field)}},
                              &error, NewFileAccess::OwnerOnly);
        if (!error.isEmpty())
            m_loadProblems.append(tr("用户文件“%1”不存在，且无法创建：%2").arg(kLoginFileName, error));
    }
    // 2
    if (settingsFileMissing(startPath)) {
        error.clear();
        if (!writeSettingsFile(startPath, {{SettingsField::textField({}), SettingsField::textField({})}},
                               &error, NewFileAccess::OwnerOnly))
            m_loadProblems.append(tr("文件“%1”不存在，且无法创建：%2").arg(kStartLoginFileName, error));
    }
    // 3
    RememberedLogins remembered = readRememberedLogins(startPath, &m_loadProblems);
    m_form.txtUserName->setText(remembered.last.userName);
    // 4
    m_userTable = readUserTable(loginPath, &m_loadProblems);

    const bool marker = remembered.last.passwordField.startsWith(kCredentialMarker);
    if (!marker && remembered.clearTextFields.isEmpty()) {
        m_form.txtPassword->setText(remembered.last.passwordField);
        showLoadProblems();
        return;
    }
    // The credential store may take its time (up to its bound): the dialog shows first, input
    // waiting, and the store is asked once the event loop runs.
    if (!marker)
        m_form.txtPassword->setText(remembered.last.passwordField);
    setBusy(true);
    m_loading = true;
    QTimer::singleShot(0, this, [this, remembered = std::move(remembered)]() mutable {
        QString password = rememberedPassword(remembered.last.userName, remembered.last.passwordField);
        m_form.txtPassword->setText(password);
        if (!remembered.clearTextFields.isEmpty())
            dropClearTextPasswords(remembered, password);
        wipeText(password);
        wipeText(remembered.last.passwordField);
        m_loading = false;
        setBusy(false);
        if (!focusWidget())
            m_form.txtUserName->setFocus(); // where the form puts it when it opens
        showLoadProblems();
        emit loaded();
    });
}

void LoginDialog::showLoadProblems()
{
    if (!m_loadProblems.isEmpty())
        m_dialogs->message(tr("系统提示"), m_loadProblems.join(QStringLiteral("\n")));
}

void LoginDialog::storeUnavailable()
{
    // Said once for the dialog, however many calls fail.
    if (!std::exchange(m_storeFailureTold, true))
        m_dialogs->message(tr("系统提示"), noKeyringText(), MsgIcon::Warning);
}

QString LoginDialog::rememberedPassword(const QString &userName, const QString &field)
{
    if (!field.startsWith(kCredentialMarker))
        return field; // clear text, as older files hold it
    // Only the entry this installation would have made for this user: a marker copied from
    // elsewhere must not fetch another installation's password.
    const QString key = keyOfMarkerField(field);
    if (key.isEmpty() || key != credentialKey(m_dir, userName))
        return {};
    QString secret;
    const CredentialStore::Result result = m_credentials->read(key, &secret);
    if (result == CredentialStore::Result::Unavailable)
        storeUnavailable();
    return result == CredentialStore::Result::Ok ? secret : QString();
}

// Passwords that earlier versions put into startlogin.set in clear text leave the file: the last
// record's, the one the dialog offers, moves into the credential store; the others, never offered
// again, are emptied. Every other byte of the file stays as it is.
void LoginDialog::dropClearTextPasswords(const RememberedLogins &logins, const QString &password)
{
    if (logins.file.encoding == SettingsEncoding::Undecodable) {
        m_loadProblems.append(tr("文件“%1”中有明文密码，但此文件不会被改写").arg(kStartLoginFileName));
        return;
    }
    QList<std::pair<qsizetype, SettingsField>> replacements;
    for (qsizetype field : logins.clearTextFields) {
        QString kept;
        if (field == logins.lastPasswordField) {
            const QString key = credentialKey(m_dir, logins.last.userName);
            const CredentialStore::Result result = m_credentials->write(key, password);
            if (result == CredentialStore::Result::Ok)
                kept = credentialMarkerField(key);
            else
                storeUnavailable();
        }
        replacements.append({field, SettingsField::textField(kept)});
    }
    QString error;
    if (!rewriteSettingsFields(QDir(m_dir).filePath(kStartLoginFileName), logins.file, replacements, &error))
        m_loadProblems.append(tr("文件“%1”中有明文密码，无法改写：%2").arg(kStartLoginFileName, error));
}

void LoginDialog::runOffThread(const std::function<void()> &work)
{
    QEventLoop loop;
    std::unique_ptr<QThread> thread(QThread::create(work));
    connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    // The loop may also end early (the application quitting); the work is waited for all the same.
    if (!thread->isFinished())
        loop.exec();
    thread->wait();
}

void LoginDialog::cmdOK_Click()
{
    if (m_busy)
        return;
    LoginForm &f = m_form;
    // 1
    m_currentUser.clear();
    // 2
    const QString userName = f.txtUserName->text();
    if (userName.isEmpty()) {
        m_dialogs->message(errorTitle(), tr("用户名不能为空!"), MsgIcon::Warning);
        return;
    }
    // 3: the name is compared first, so only the entries of that name are hashed.
    QList<LoginCandidate> candidates;
    for (int i = 0; i < kUserTableSize; ++i)
        if (m_userTable.userNames[size_t(i)] == userName)
            candidates.append({i, m_userTable.userPasswords[size_t(i)]});
    const SecretBytes password(f.txtPassword->text());
    m_lastCheck = {};
    LoginCheckResult check;
    setBusy(true);
    f.lblChecking->show();
    setCursor(Qt::BusyCursor);
    runOffThread([&] { check = checkLogin(userName, candidates, password.view(), m_limits); });
    unsetCursor();
    f.lblChecking->hide();
    setBusy(false);
    m_lastCheck = check;
    if (!check.problems.isEmpty())
        m_dialogs->message(tr("系统提示"),
                           tr("用户文件“%1”要求的检查超出每次登录的限度：\n").arg(kLoginFileName) +
                               check.problems.join(QStringLiteral("\n")),
                           MsgIcon::Warning);
    if (!check.matches.isEmpty())
        m_currentUser = userName;
    if (!check.matches.isEmpty() && f.Check1->isChecked() &&
        !rememberLogin(userName, f.txtPassword->text(), int(check.matches.size()))) {
        loginFailed();
        return;
    }
    if (!check.clearText.isEmpty()) {
        // A password found in clear text is stored hashed from now on. Best effort: a user file
        // that can not be written still lets the user in, and the next login tries again.
        const QString loginPath = QDir(m_dir).filePath(kLoginFileName);
        if (rehashUserRecords(loginPath, check.clearText, userName, password.view(), check.newHash,
                              nullptr)) {
            QStringList ignored;
            m_userTable = readUserTable(loginPath, &ignored);
        }
    }
    // 4, 5
    if (m_currentUser.isEmpty()) {
        m_dialogs->message(errorTitle(), tr("用户名或密码错误!"), MsgIcon::Warning);
        return;
    }
    bool opened = false;
    try {
        opened = m_openMainWindow(m_currentUser);
    } catch (const std::exception &) {
        opened = false;
    }
    if (!opened) {
        loginFailed();
        return;
    }
    wipePasswordBox();
    emit loggedIn(m_currentUser);
    accept();
}

// The dialog is done with the password: the box lets go of its text, and the characters are
// overwritten where nothing else holds them.
void LoginDialog::wipePasswordBox()
{
    QString held = m_form.txtPassword->text();
    m_form.txtPassword->setText(QString());
    wipeText(held);
}

bool LoginDialog::rememberLogin(const QString &userName, const QString &password, int records)
{
    QString field;
    if (!password.isEmpty()) {
        const QString key = credentialKey(m_dir, userName);
        setBusy(true);
        const CredentialStore::Result result = m_credentials->write(key, password);
        setBusy(false);
        if (result == CredentialStore::Result::Ok) {
            field = credentialMarkerField(key);
        } else {
            // Said once however many entries match. The user name is remembered all the same;
            // the password is never put in the file.
            storeUnavailable();
        }
    }
    QList<SettingsRecord> appended;
    for (int k = 0; k < records; ++k)
        appended.append({SettingsField::textField(userName), SettingsField::textField(field)});
    return appendSettingsRecords(QDir(m_dir).filePath(kStartLoginFileName), appended, nullptr,
                                 NewFileAccess::OwnerOnly);
}

void LoginDialog::loginFailed()
{
    m_dialogs->message(tr("提示"), tr(" 登录失败，请检查您是否有此权限或与系统管理员联系！"),
                       MsgIcon::Warning);
}

void LoginDialog::setBusy(bool busy)
{
    // While the credential store is asked, events go on (the window paints); input waits.
    m_busy = busy;
    if (busy)
        m_focusBeforeBusy = focusWidget();
    m_form.picPanel->setEnabled(!busy);
    if (!busy && m_focusBeforeBusy)
        m_focusBeforeBusy->setFocus();
}

void LoginDialog::cmdCancel_Click()
{
    if (m_busy)
        return;
    reject();
}

void LoginDialog::reject()
{
    if (m_busy)
        return;
    QDialog::reject();
}

void LoginDialog::closeEvent(QCloseEvent *event)
{
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace kx
