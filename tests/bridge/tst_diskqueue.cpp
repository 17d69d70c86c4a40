// The publisher's journal on disk: what it gives back after a reopen, a record cut short by a
// crash, the file emptied once everything is acknowledged, the rewrite of a long journal.

#include "bridge/diskqueue.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

using namespace kx;

namespace {

QList<quint64> sequences(const std::vector<DiskQueue::Stored> &stored)
{
    QList<quint64> out;
    for (const DiskQueue::Stored &s : stored)
        out.append(s.sequence);
    return out;
}

} // namespace

class tst_DiskQueue : public QObject {
    Q_OBJECT
private slots:
    // Each case: messages 1..added are added, `removed` taken away, flushed, the file reopened.
    void reopenGivesBackWhatIsLive_data()
    {
        QTest::addColumn<int>("added");
        QTest::addColumn<QList<quint64>>("removed");
        QTest::addColumn<QList<quint64>>("live");
        QTest::newRow("none removed") << 3 << QList<quint64>{} << QList<quint64>{1, 2, 3};
        QTest::newRow("oldest removed") << 3 << QList<quint64>{1} << QList<quint64>{2, 3};
        QTest::newRow("middle removed") << 3 << QList<quint64>{2} << QList<quint64>{1, 3};
        QTest::newRow("all removed") << 3 << QList<quint64>{3, 1, 2} << QList<quint64>{};
        QTest::newRow("unknown removed") << 2 << QList<quint64>{9} << QList<quint64>{1, 2};
    }
    void reopenGivesBackWhatIsLive()
    {
        QFETCH(int, added);
        QFETCH(QList<quint64>, removed);
        QFETCH(QList<quint64>, live);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("queue"));
        QString error;
        {
            DiskQueue q;
            std::vector<DiskQueue::Stored> pending;
            QVERIFY2(q.open(path, &pending, &error), qPrintable(error));
            QVERIFY(pending.empty());
            for (int i = 1; i <= added; ++i)
                q.add(quint64(i), "t/m/" + QByteArray::number(i), QByteArray(i * 100, char('a' + i)), i == 2);
            QVERIFY(q.flush(&error));
            for (quint64 r : removed)
                q.remove(r);
            QVERIFY(q.flush(&error));
            if (live.isEmpty())
                QCOMPARE(QFileInfo(path).size(), 0); // nothing left to keep: the file starts again
        }
        DiskQueue q;
        std::vector<DiskQueue::Stored> pending;
        QVERIFY2(q.open(path, &pending, &error), qPrintable(error));
        QCOMPARE(sequences(pending), live);
        for (const DiskQueue::Stored &s : pending) {
            QCOMPARE(s.topic, "t/m/" + QByteArray::number(s.sequence));
            QCOMPARE(s.payload, QByteArray(int(s.sequence) * 100, char('a' + s.sequence)));
            QCOMPARE(s.retain, s.sequence == 2);
        }
    }

    // A crash in the middle of a write leaves part of a record: it is left out and cut off, and
    // what follows it is written after the last whole record.
    void recordCutShort()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("queue"));
        QString error;
        qint64 whole = 0;
        {
            DiskQueue q;
            std::vector<DiskQueue::Stored> pending;
            QVERIFY(q.open(path, &pending, &error));
            q.add(1, "t/a", "first", false);
            QVERIFY(q.flush(&error));
            whole = q.fileSize();
            q.add(2, "t/b", QByteArray(1000, 'x'), false);
            QVERIFY(q.flush(&error));
        }
        for (const qint64 cut : {whole + 1, whole + 5, q_cutInPayload(whole)}) {
            QFile f(path);
            QVERIFY(f.resize(cut));
            DiskQueue q;
            std::vector<DiskQueue::Stored> pending;
            QVERIFY2(q.open(path, &pending, &error), qPrintable(error));
            QCOMPARE(sequences(pending), QList<quint64>{1});
            QCOMPARE(QFileInfo(path).size(), whole);
            q.add(3, "t/c", "third", false);
            QVERIFY(q.flush(&error));
            std::vector<DiskQueue::Stored> again;
            DiskQueue r;
            QVERIFY(r.open(path, &again, &error));
            QCOMPARE(sequences(again), (QList<quint64>{1, 3}));
            QVERIFY(f.resize(whole));
        }
    }

    // A journal that grew long while most of it was acknowledged is rewritten with only what is
    // live, and gives that back unchanged.
    void longJournalRewritten()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("queue"));
        QString error;
        const QByteArray payload(4000, 'p');
        {
            DiskQueue q;
            std::vector<DiskQueue::Stored> pending;
            QVERIFY(q.open(path, &pending, &error));
            q.add(1, "t/kept", "oldest", true);
            for (quint64 i = 2; i < 4000; ++i) {
                q.add(i, "t/m", payload, false);
                q.remove(i);
                if (i % 100 == 0)
                    QVERIFY2(q.flush(&error), qPrintable(error));
            }
            QVERIFY(q.flush(&error));
            // 16 MB went through it; rewritten at 8 MB, it never held much more.
            QVERIFY2(q.fileSize() < 9 * 1024 * 1024, qPrintable(QString::number(q.fileSize())));
        }
        DiskQueue q;
        std::vector<DiskQueue::Stored> pending;
        QVERIFY(q.open(path, &pending, &error));
        QCOMPARE(sequences(pending), QList<quint64>{1});
        QCOMPARE(pending.front().payload, QByteArray("oldest"));
        QVERIFY(!QFile::exists(path + QStringLiteral(".new")));
    }

    // A disk that fills up (here a file size limit: the write fails part-way): flush() says so,
    // the file keeps only whole records, and once there is room again nothing is missing.
    void diskFull()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("queue"));
        QString error;
        rlimit before{};
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &before) == 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        {
            DiskQueue q;
            std::vector<DiskQueue::Stored> pending;
            QVERIFY(q.open(path, &pending, &error));
            q.add(1, "t/a", QByteArray(100, 'a'), false);
            QVERIFY(q.flush(&error));
            const qint64 whole = q.fileSize();
            rlimit small = before;
            small.rlim_cur = rlim_t(whole + 300);
            QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
            q.add(2, "t/b", QByteArray(1000, 'b'), false); // does not fit
            const bool written = q.flush(&error);
            QVERIFY(::setrlimit(RLIMIT_FSIZE, &before) == 0);
            QVERIFY(!written);
            QVERIFY2(error.startsWith(path + QStringLiteral(": ")), qPrintable(error));
            QCOMPARE(QFileInfo(path).size(), whole);
            QVERIFY(q.hasUnflushed());
            std::vector<DiskQueue::Stored> meanwhile;
            DiskQueue reader;
            QVERIFY(reader.open(path, &meanwhile, &error));
            QCOMPARE(sequences(meanwhile), QList<quint64>{1});
            QVERIFY2(q.flush(&error), qPrintable(error)); // room again
        }
        std::signal(SIGXFSZ, oldHandler);
        DiskQueue q;
        std::vector<DiskQueue::Stored> pending;
        QVERIFY(q.open(path, &pending, &error));
        QCOMPARE(sequences(pending), (QList<quint64>{1, 2}));
        QCOMPARE(pending.back().payload, QByteArray(1000, 'b'));
    }

    void linkRefused()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QFile::link(target, dir.filePath(QStringLiteral("queue"))));
        DiskQueue q;
        std::vector<DiskQueue::Stored> pending;
        QString error;
        QVERIFY(!q.open(dir.filePath(QStringLiteral("queue")), &pending, &error));
        QVERIFY2(error.startsWith(dir.filePath(QStringLiteral("queue")) + QStringLiteral(": ")), qPrintable(error));
        QVERIFY(!QFile::exists(target));
    }

private:
    // Inside the second record's payload.
    static qint64 q_cutInPayload(qint64 whole) { return whole + 18 + 3 + 500; }
};

QTEST_GUILESS_MAIN(tst_DiskQueue)
#include "tst_diskqueue.moc"
