#include "protocol/settingsformat.h"

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace kx;

Q_DECLARE_METATYPE(QList<SettingsField>)

namespace {
SettingsField t(const char *s) { return SettingsField::textField(QString::fromUtf8(s)); }
SettingsField u(const char *s) { return SettingsField{QString::fromUtf8(s), false}; }
} // namespace

class tst_SettingsFormat : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<SettingsField>>("fields");
        QTest::newRow("one line") << QByteArray("2,4,40,1\r\n") << QList{u("2"), u("4"), u("40"), u("1")};
        QTest::newRow("four lines") << QByteArray("2\r\n4\r\n40\r\n1\r\n") << QList{u("2"), u("4"), u("40"), u("1")};
        QTest::newRow("no final line end") << QByteArray("3,0") << QList{u("3"), u("0")};
        QTest::newRow("LF only") << QByteArray("3\n0\n") << QList{u("3"), u("0")};
        QTest::newRow("blanks") << QByteArray("  5 ,  -7  \r\n") << QList{u("5"), u("-7")};
        QTest::newRow("quoted with comma") << QByteArray("\"a,b\",\"c\"\r\n") << QList{t("a,b"), t("c")};
        QTest::newRow("empty texts") << QByteArray("\"\",\"\"\r\n") << QList{t(""), t("")};
        QTest::newRow("empty lines skipped") << QByteArray("2\r\n\r\n  \r\n\"x\"\r\n") << QList{u("2"), t("x")};
        QTest::newRow("unterminated quote") << QByteArray("\"abc") << QList{t("abc")};
        QTest::newRow("junk after quote") << QByteArray("\"ab\"cd,1") << QList{t("ab"), u("1")};
        QTest::newRow("empty middle field") << QByteArray("1,,2") << QList{u("1"), u(""), u("2")};
        QTest::newRow("empty file") << QByteArray() << QList<SettingsField>{};
        QTest::newRow("utf8") << QByteArray("\"管理员\",\"x\"\r\n") << QList{t("管理员"), t("x")};
        QTest::newRow("utf8 bom") << QByteArray("\xEF\xBB\xBF" "1,2") << QList{u("1"), u("2")};
    }
    void parse()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<SettingsField>, fields);
        QCOMPARE(parseSettingsFields(bytes), fields);
    }

    void gb18030()
    {
        QStringEncoder gb("GB18030");
        QVERIFY(gb.isValid());
        const QByteArray bytes = gb.encode(QStringLiteral("\"操作员\",\"密码\"\r\n"));
        QCOMPARE(parseSettingsFields(bytes), (QList{t("操作员"), t("密码")}));
    }

    void int16_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected"); // 99999 = refused
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("negative") << "-32768" << -32768;
        QTest::newRow("max") << "32767" << 32767;
        QTest::newRow("over") << "32768" << 99999;
        QTest::newRow("text") << "abc" << 99999;
        QTest::newRow("fraction") << "2.5" << 99999;
        QTest::newRow("empty") << "" << 99999;
    }
    void int16()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        const auto v = fieldInt16(SettingsField{text, false});
        QCOMPARE(v ? int(*v) : 99999, expected);
    }

    void writeAndReadBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("login.set");
        const QList<SettingsRecord> records{{t("admin"), t("p,w")}, {SettingsField::number(-3), t("")}};
        QVERIFY(writeSettingsFile(path, records));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("\"admin\",\"p,w\"\r\n-3,\"\"\r\n"));
        f.close();
        QCOMPARE(readSettingsFile(path).fields, (QList{t("admin"), t("p,w"), u("-3"), t("")}));

        QVERIFY(appendSettingsRecords(path, {{t("b"), t("c")}}));
        QCOMPARE(readSettingsFile(path).fields.size(), 6);
    }

    void failedWriteKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("ModSet.set");
        QVERIFY(writeFileAtomically(path, "1,1,40,1\r\n"));
        // A directory where the file's temporary sibling should go makes the write fail.
        QVERIFY(!writeFileAtomically(dir.filePath("missing/ModSet.set"), "x"));
        QString error;
        QVERIFY(!writeFileAtomically(dir.path(), "x", &error));
        QVERIFY(!error.isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("1,1,40,1\r\n"));
    }

    // The bytes are refused only when the buffered write reaches the disk, as on a full disk.
    // A file size limit does that for root too, once SIGXFSZ is ignored.
    void refusedBytesKeepOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("ModSet.set");
        QVERIFY(writeFileAtomically(path, "1,1,40,1\r\n"));
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 4;
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        QString error;
        const bool written = writeFileAtomically(path, "5,4,40,3\r\n", &error);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(!written);
        QVERIFY(!error.isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("1,1,40,1\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"ModSet.set"});
    }
};

QTEST_APPLESS_MAIN(tst_SettingsFormat)
#include "tst_settingsformat.moc"
