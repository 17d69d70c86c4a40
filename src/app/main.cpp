#include "app/logindialog.h"
#include "app/settingsdir.h"
#include "i18n/language.h"
#include "session/dialogs.h"
#include "session/setupsettings.h"

#include <kxversion.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>
#include <QLocale>
#include <cstdio>
#include <cstring>

namespace {

void setNames()
{
    QCoreApplication::setApplicationName(QStringLiteral("kx90n"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kx::kVersion));
}

QCommandLineOption describe(QCommandLineParser &parser)
{
    // The manual page is made from this text: it is the same in every language.
    parser.setApplicationDescription(QStringLiteral(
        "KX90N网络型多通道温度采集模块\n" // untranslated: the product's name, as in the manual page
        "\n"
        "The settings files (comm.set, ModSet.set, login.set, startlogin.set, setup.set) and, in\n"
        "txt/ beneath them, the serial lists live in the directory given with --settings-dir;\n"
        "without it in the program's directory when files can be created there and it is no\n"
        "directory of installed programs (/usr, /bin, /opt, a bin/ folder), else in\n"
        "$XDG_CONFIG_HOME/kx90n (~/.config/kx90n when XDG_CONFIG_HOME is unset), which the first\n"
        "start creates. An installed program always uses the last, run as root too."));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption settingsDir(QStringLiteral("settings-dir"),
                                   QStringLiteral("Directory of the settings files."), QStringLiteral("DIR"));
    parser.addOption(settingsDir);
    return settingsDir;
}

// --help and --version only print; they run without a window system, so that they work in a
// terminal without a display and when the manual page is made.
bool onlyPrints(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (std::strcmp(a, "--") == 0)
            return false;
        if (std::strcmp(a, "--settings-dir") == 0) {
            ++i; // its value, whatever it reads
            continue;
        }
        for (const char *option : {"-h", "-?", "--help", "--help-all", "-v", "--version"})
            if (std::strcmp(a, option) == 0)
                return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    if (onlyPrints(argc, argv)) {
        QCoreApplication app(argc, argv);
        setNames();
        QCommandLineParser parser;
        describe(parser);
        parser.process(app); // prints and ends the program
        return 0;
    }

    QApplication app(argc, argv);
    setNames();
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kx::kDesktopId));
    QApplication::setWindowIcon(QIcon::fromTheme(QString::fromLatin1(kx::kDesktopId)));
    QCommandLineParser parser;
    const QCommandLineOption settingsDir = describe(parser);
    parser.process(app);

    const QString dir = kx::chooseSettingsDir(
        parser.isSet(settingsDir) ? parser.value(settingsDir) : QString(),
        QCoreApplication::applicationDirPath(), QProcessEnvironment::systemEnvironment());
    // The language before the first window: setup.set's "language" wins over the system's. What
    // is wrong with the file itself the main window reports, as for every other setting.
    QStringList ignored;
    const kx::LanguageChoice language = kx::chooseLanguage(
        kx::SetupSettings::read(dir, &ignored).text(QStringLiteral("language")), QLocale::system().uiLanguages());
    if (language.settingInvalid)
        std::fprintf(stderr, "kx90n: setup.set: \"language\" is neither \"zh_CN\" nor \"en\"; the system's language is used\n");
    if (!kx::installLanguage(&app, language.language))
        std::fprintf(stderr, "kx90n: the texts of the language %s could not be loaded\n",
                     qPrintable(kx::languageCode(language.language)));
    // Without its directory no settings file can be created or read; every login would fail.
    if (const QString problem = kx::prepareSettingsDir(dir); !problem.isEmpty()) {
        std::fprintf(stderr, "kx90n: the settings directory %s can not be created: %s\n", qPrintable(dir),
                     qPrintable(problem));
        kx::QtDialogs dialogs;
        dialogs.message(
            QCoreApplication::translate("kx::main", "系统提示"),
            QCoreApplication::translate("kx::main", "设置目录“%1”无法创建：%2").arg(QDir::toNativeSeparators(dir), problem),
            kx::MsgIcon::Critical, kx::MsgButtons::Ok);
        return 1;
    }

    // The login dialog comes first; a successful login opens the main window (maximised) and
    // closes the dialog. Cancel ends the program: no other window is open then.
    kx::LoginOptions options;
    options.settingsDir = dir;
    auto *login = new kx::LoginDialog(options);
    login->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(login, &QDialog::rejected, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    login->show();
    login->raise();
    login->activateWindow();
    return app.exec();
}
