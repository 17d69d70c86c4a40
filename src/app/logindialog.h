#pragma once
// frmLogin: checks a user name and password against login.set and opens the main window.

#include "app/logincheck.h"
#include "app/startupfiles.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kx {

class CredentialStore;
class OperatorDialogs;
struct RememberedLogins;

struct LoginForm {
    QDialog *frmLogin = nullptr;
    QWidget *picPanel = nullptr;
    QLabel *Label1 = nullptr;
    std::array<QLabel *, 2> lblLabels{};
    QLineEdit *txtUserName = nullptr;
    QLineEdit *txtPassword = nullptr;
    QCheckBox *Check1 = nullptr;
    QLabel *lblChecking = nullptr; // shown while a login is checked
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};

struct LoginOptions {
    QString settingsDir;
    // The application's message boxes unless given.
    OperatorDialogs *dialogs = nullptr;
    // The platform's credential store (QtKeychain) unless given.
    CredentialStore *credentials = nullptr;
    // Opens the main window for the user who logged in; false when it can not be opened. Unless
    // given, a MainWindow on settingsDir is shown maximised and deletes itself when closed.
    std::function<bool(const QString &currentUser)> openMainWindow;
    // What one login attempt may spend on hashing.
    LoginLimits limits;
};

class LoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoginDialog(const LoginOptions &options, QWidget *parent = nullptr);
    ~LoginDialog() override;

    LoginForm &form() { return m_form; }
    const UserTable &userTable() const { return m_userTable; }
    const QString &currentUser() const { return m_currentUser; }
    // What load could not read or create, each naming its file; shown once in a message box.
    const QStringList &loadProblems() const { return m_loadProblems; }
    // The check of the last login attempt.
    const LoginCheckResult &lastCheck() const { return m_lastCheck; }

    // The login check; also run by Enter in txtPassword.
    void cmdOK_Click();
    void cmdCancel_Click();
    void reject() override;

    // The remembered password is still being fetched from the credential store; input waits.
    bool isLoading() const { return m_loading; }

signals:
    void loggedIn(const QString &currentUser);
    // The credential store has been asked, once the dialog shows; not emitted when load needed no
    // store.
    void loaded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildForm();
    void load();
    QString rememberedPassword(const QString &userName, const QString &field);
    void dropClearTextPasswords(const RememberedLogins &logins, const QString &password);
    // Appends one record per matching entry; false when startlogin.set can not be written.
    bool rememberLogin(const QString &userName, const QString &password, int records);
    // Runs work on a thread of its own and waits for it with events.
    void runOffThread(const std::function<void()> &work);
    void wipePasswordBox();
    void setBusy(bool busy);
    void showLoadProblems();
    // The store could not be reached: the user is told once.
    void storeUnavailable();
    void loginFailed();

    LoginForm m_form;
    QString m_dir;
    std::unique_ptr<OperatorDialogs> m_ownDialogs;
    OperatorDialogs *m_dialogs = nullptr;
    std::unique_ptr<CredentialStore> m_ownCredentials;
    CredentialStore *m_credentials = nullptr;
    std::function<bool(const QString &)> m_openMainWindow;
    LoginLimits m_limits;
    LoginCheckResult m_lastCheck;
    UserTable m_userTable;
    QString m_currentUser;
    QStringList m_loadProblems;
    bool m_busy = false;
    bool m_loading = false;
    bool m_storeFailureTold = false;
    QPointer<QWidget> m_focusBeforeBusy;
};

} // namespace kx
