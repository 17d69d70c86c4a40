// A file written while its process is killed is the old file or the new one, never a half.

#include "protocol/settingsformat.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

namespace {

// Two versions that differ in every byte and in length, each large enough that a write takes
// a while.
QByteArray version(char c, int lines)
{
    QByteArray line(60, c);
    line += "\r\n";
    return line.repeated(lines);
}

int writerMain(const QString &path)
{
    const QByteArray a = version('a', 40000);
    const QByteArray b = version('b', 30000);
    for (quint64 i = 0;; ++i) {
        if (!kx::writeFileAtomically(path, (i % 2) ? b : a))
            return 2;
    }
}

} // namespace

class tst_InterruptedWrite : public QObject {
    Q_OBJECT
private slots:
    void killedWriterLeavesAWholeFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("serials.txt");
        const QByteArray a = version('a', 40000);
        const QByteArray b = version('b', 30000);
        QVERIFY(kx::writeFileAtomically(path, a));
        for (int round = 0; round < 12; ++round) {
            QProcess writer;
            writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--writer"), path});
            QVERIFY(writer.waitForStarted());
            QThread::msleep(30 + 17 * round);
            ::kill(pid_t(writer.processId()), SIGKILL);
            QVERIFY(writer.waitForFinished());
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray now = f.readAll();
            QVERIFY2(now == a || now == b, qPrintable(QStringLiteral("round %1: %2 bytes").arg(round).arg(now.size())));
        }
    }
};

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--writer") == 0) {
        QCoreApplication app(argc, argv);
        return writerMain(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    tst_InterruptedWrite t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_interruptedwrite.moc"
