#include "app/mainwindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kx90n"));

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

    kx::MainWindowOptions options;
    options.settingsDir = dir;
    auto *window = new kx::MainWindow(options);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->showMaximized();
    return app.exec();
}
