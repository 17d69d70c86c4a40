#include "app/logindialog.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kx90n"));
    // The interface is Chinese; so are the toolkit's own words (file dialogs, standard buttons).
    QTranslator toolkitWords;
    if (toolkitWords.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&toolkitWords);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("KX90N网络型多通道温度采集模块"));
    parser.addHelpOption();
    QCommandLineOption settingsDir(QStringLiteral("settings-dir"),
                                   QStringLiteral("Directory of the settings files (default: the program's directory)."),
                                   QStringLiteral("DIR"));
    parser.addOption(settingsDir);
    parser.process(app);

    const QString dir = parser.isSet(settingsDir) ? QDir(parser.value(settingsDir)).absolutePath()
                                                  : QCoreApplication::applicationDirPath();
    QDir().mkpath(dir);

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
