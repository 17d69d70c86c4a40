#include "app/settingsdir.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace kx;

class tst_SettingsDir : public QObject {
    Q_OBJECT
private slots:
    // "program" can be written, "locked" can not, "missing" does not exist; {tmp} stands for the
    // temporary directory the rows live in, HOME is {tmp}/home.
    void choose_data()
    {
        QTest::addColumn<QString>("given");      // null: no --settings-dir
        QTest::addColumn<QString>("programDir"); // beneath {tmp}
        QTest::addColumn<QString>("configHome"); // XDG_CONFIG_HOME; null: unset
        QTest::addColumn<QString>("expected");   // beneath {tmp}
        const QString none;
        QTest::newRow("option wins") << "elsewhere"
                                     << "program"
                                     << "{tmp}/cfg"
                                     << "elsewhere";
        QTest::newRow("option made absolute") << "./a/../elsewhere"
                                              << "locked" << none << "elsewhere";
        QTest::newRow("writable program directory") << none << "program"
                                                    << "{tmp}/cfg"
                                                    << "program";
        QTest::newRow("read-only program directory") << none << "locked"
                                                     << "{tmp}/cfg"
                                                     << "cfg/kx90n";
        QTest::newRow("missing program directory") << none << "missing"
                                                   << "{tmp}/cfg"
                                                   << "cfg/kx90n";
        QTest::newRow("XDG_CONFIG_HOME unset") << none << "missing" << none << "home/.config/kx90n";
        QTest::newRow("XDG_CONFIG_HOME empty") << none << "missing"
                                               << ""
                                               << "home/.config/kx90n";
        QTest::newRow("XDG_CONFIG_HOME relative") << none << "missing"
                                                  << "cfg"
                                                  << "home/.config/kx90n";
        // Writable, but a directory of installed programs: root's /usr/bin, an unpacked package.
        QTest::newRow("writable bin of a prefix") << none << "root/usr/bin"
                                                  << "{tmp}/cfg"
                                                  << "cfg/kx90n";
        QTest::newRow("/usr/bin") << none << "/usr/bin"
                                  << "{tmp}/cfg"
                                  << "cfg/kx90n";
        QTest::newRow("link to a writable bin") << none << "tobin"
                                                << "{tmp}/cfg"
                                                << "cfg/kx90n";
        QTest::newRow("option wins over /usr/bin") << "elsewhere"
                                                   << "/usr/bin" << none << "elsewhere";
    }
    void choose()
    {
        QFETCH(QString, given);
        QFETCH(QString, programDir);
        QFETCH(QString, configHome);
        QFETCH(QString, expected);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QDir base(tmp.path());
        QVERIFY(base.mkdir("program") && base.mkdir("locked") && base.mkdir("home") &&
                base.mkpath("root/usr/bin"));
        QVERIFY(QFile::link(base.filePath("root/usr/bin"), base.filePath("tobin")));
        const QString locked = base.filePath("locked");
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
        const auto unlock = qScopeGuard(
            [&] { QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
        if (programDir == QLatin1String("locked") && given.isNull() && QFileInfo(locked).isWritable())
            QSKIP("write permission is not enforced for this user (root)");
        QVERIFY(QDir::setCurrent(tmp.path()));
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), base.filePath("home"));
        if (!configHome.isNull())
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString(configHome).replace("{tmp}", tmp.path()));

        QCOMPARE(chooseSettingsDir(given, base.filePath(programDir), env), base.filePath(expected));
        // Choosing creates nothing.
        QVERIFY(!base.exists("cfg") && !base.exists("home/.config") && !base.exists("elsewhere"));
    }

    // {tmp} stands for a temporary directory holding bin/, work/, a link "tousr" to /usr and a
    // link "tobuild" to work/.
    void installedProgramDir_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<bool>("installed");
        QTest::newRow("/usr/bin") << "/usr/bin" << true;
        QTest::newRow("/usr/local/bin") << "/usr/local/bin" << true;
        QTest::newRow("/usr itself") << "/usr" << true;
        QTest::newRow("/bin") << "/bin" << true;
        QTest::newRow("/sbin") << "/sbin" << true;
        QTest::newRow("a package in /opt") << "/opt/kx90n" << true;
        QTest::newRow("/lib64") << "/lib64/kx90n" << true;
        QTest::newRow("a name that starts like /usr") << "/usrdata/kx90n" << false;
        QTest::newRow("a name that starts like /opt") << "/optional" << false;
        QTest::newRow("a name that starts like /lib") << "/library/kx90n" << false;
        QTest::newRow("a build tree") << "{tmp}/work" << false;
        QTest::newRow("bin of a prefix") << "{tmp}/bin" << true;
        QTest::newRow("sbin, missing") << "{tmp}/root/usr/sbin" << true;
        QTest::newRow("a name that ends like bin") << "{tmp}/cabin" << false;
        QTest::newRow("bin's parent") << "{tmp}/bin/.." << false;
        QTest::newRow("out of /usr by ..") << "/usr/../home/kx90n" << false;
        QTest::newRow("a link into /usr") << "{tmp}/tousr/share" << true;
        QTest::newRow("a link to a build tree") << "{tmp}/tobuild" << false;
        QTest::newRow("the root") << "/" << false;
    }
    void installedProgramDir()
    {
        QFETCH(QString, dir);
        QFETCH(bool, installed);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QDir base(tmp.path());
        QVERIFY(base.mkdir("bin") && base.mkdir("work"));
        QVERIFY(QFile::link("/usr", base.filePath("tousr")));
        QVERIFY(QFile::link(base.filePath("work"), base.filePath("tobuild")));
        QCOMPARE(isInstalledProgramDir(dir.replace("{tmp}", tmp.path())), installed);
    }

    void prepare_data()
    {
        QTest::addColumn<QString>("dir"); // beneath a temporary directory holding the file "plain"
        QTest::addColumn<bool>("usable");
        QTest::addColumn<int>("made"); // levels of dir the call creates
        QTest::newRow("missing, two levels") << "cfg/kx90n" << true << 2;
        QTest::newRow("existing") << "." << true << 0;
        QTest::newRow("a regular file") << "plain" << false << 0;
        QTest::newRow("beneath a regular file") << "plain/kx90n" << false << 0;
    }
    void prepare()
    {
        QFETCH(QString, dir);
        QFETCH(bool, usable);
        QFETCH(int, made);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QFile plain(QDir(tmp.path()).filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        const QString path = QDir::cleanPath(QDir(tmp.path()).filePath(dir));
        const QString problem = prepareSettingsDir(path);
        if (!usable) {
            QVERIFY(!problem.isEmpty());
            QVERIFY(QFileInfo(QDir(tmp.path()).filePath("plain")).isFile());
            return;
        }
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(QFileInfo(QDir(path).filePath(kSerialListFolder)).isDir());
        // The user table lives here: what is made is closed to group and others.
        const auto shared = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                            QFile::WriteOther | QFile::ExeOther;
        QString level = path;
        for (int i = 0; i < made; ++i, level = QFileInfo(level).path())
            QVERIFY2(!(QFileInfo(level).permissions() & shared), qPrintable(level));
    }
};

QTEST_GUILESS_MAIN(tst_SettingsDir)
#include "tst_settingsdir.moc"
