#include "app/mainwindow.h"
#include "session/dialogs.h"
#include "session/session.h"

#include <QtWidgets>
#include <QTest>

using namespace kx;

class tst_Startup : public QObject {
    Q_OBJECT
private slots:
    void smoke()
    {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        MainWindowOptions o{dir.path(), QStringList{"127.0.0.1;255.0.0.0", "127.0.0.2;255.255.255.255"}, &dialogs};
        MainWindow w(o);
        QCOMPARE(w.form().Combo1->currentText(), QStringLiteral("127.0.0.2"));
        QVERIFY(dialogs.messages.isEmpty());
    }
};

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
