// Where the operator chose to write a file: what is at the path decides whether it is written,
// asked about or refused. A link is never written through, whether it points to nothing or to a
// file elsewhere.

#include "session/outputfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kx;

namespace {

bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class tst_OutputFile : public QObject {
    Q_OBJECT
private slots:
    void whatIsAtThePath_data()
    {
        QTest::addColumn<QString>("at"); // what the path is made to be
        QTest::addColumn<bool>("asked"); // the dialog asked about this name
        QTest::addColumn<int>("answer"); // the operator's answer to a question
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("message"); // with %1 the path; empty: none
        const QString replace = QStringLiteral("文件“%1”已存在，要替换它吗？");
        const QString link = QStringLiteral("“%1”是符号链接，不写入它所指的文件；请另选文件名");
        const QString other = QStringLiteral("“%1”不是普通文件，不能写入；请另选文件名");
        const int ok = int(MsgAnswer::Ok);
        const int cancel = int(MsgAnswer::Cancel);
        QTest::newRow("nothing there") << "missing" << false << ok << true << QString();
        QTest::newRow("a file the dialog asked about") << "file" << true << ok << true << QString();
        QTest::newRow("a file, replace") << "file" << false << ok << true << replace;
        QTest::newRow("a file, keep") << "file" << false << cancel << false << replace;
        QTest::newRow("a link to nothing") << "dangling link" << false << ok << false << link;
        QTest::newRow("a link to nothing the dialog let by")
            << "dangling link" << true << ok << false << link;
        QTest::newRow("a link to a file elsewhere") << "link to a file" << true << ok << false << link;
        QTest::newRow("a directory") << "directory" << true << ok << false << other;
    }
    void whatIsAtThePath()
    {
        QFETCH(QString, at);
        QFETCH(bool, asked);
        QFETCH(int, answer);
        QFETCH(bool, allowed);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("elsewhere")));
        const QString path = dir.filePath(QStringLiteral("export.csv"));
        const QString target = dir.filePath(QStringLiteral("elsewhere/target.csv"));
        if (at == QLatin1String("file"))
            QVERIFY(write(path, "old"));
        if (at == QLatin1String("link to a file"))
            QVERIFY(write(target, "someone else's"));
        if (at.contains(QLatin1String("link")))
            QVERIFY(QFile::link(target, path));
        if (at == QLatin1String("directory"))
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("export.csv")));

        ScriptedDialogs dialogs;
        dialogs.answers.enqueue(MsgAnswer(answer));
        QCOMPARE(outputFileAllowed(dialogs, QStringLiteral("软件提示"), path, asked), allowed);
        QCOMPARE(dialogs.texts(), message.isEmpty()
                                      ? QStringList()
                                      : QStringList{message.arg(QDir::toNativeSeparators(path))});
        if (!message.isEmpty())
            QCOMPARE(dialogs.messages.constFirst().title, QStringLiteral("软件提示"));

        // Written or not, nothing reaches the file a link points to.
        if (allowed)
            QVERIFY(writeOutputFile(path, "new"));
        QVERIFY(!writeOutputFile(target + QStringLiteral(".none/x"), "new"));
        if (at == QLatin1String("dangling link"))
            QVERIFY(!QFile::exists(target));
        if (at == QLatin1String("link to a file"))
            QCOMPARE(bytesOf(target), QByteArray("someone else's"));
        if (allowed)
            QCOMPARE(bytesOf(path), QByteArray("new"));
    }

    // A link that comes to the path between the question and the write is not written through.
    void writeRefusesALink()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.txt"));
        const QString target = dir.filePath(QStringLiteral("target.txt"));
        QVERIFY(QFile::link(target, path));
        QString error;
        QVERIFY(!writeOutputFile(path, "new", &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(target));
    }
};

QTEST_APPLESS_MAIN(tst_OutputFile)
#include "tst_outputfile.moc"
