// The CSV of a known history, byte for byte, in a fixed time zone (TZ=CST-8, set by CTest).

#include "history/csvexport.h"
#include "historyfixture.h"

#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

using namespace kx;
using namespace kx::test;

namespace {

QByteArray lines(std::initializer_list<const char *> ls)
{
    QByteArray out("\xEF\xBB\xBF");
    for (const char *l : ls)
        out += QByteArray(l) + "\r\n";
    return out;
}

// Another language's words for the export, some with what a CSV field must quote.
class CommaTranslator : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        static const QHash<QByteArray, QString> words{
            {"时间", QStringLiteral("Time, local")},
            {"位置%1", QStringLiteral("Pos \"%1\"")},
            {"位置", QStringLiteral("Position")},
            {"原始读数", QStringLiteral("raw, as read")},
            {"每分钟平均（%1次，最低%2，最高%3）", QStringLiteral("mean of %1, %2 to %3")},
        };
        return QByteArray(context) == "kx::CsvExport" ? words.value(source) : QString();
    }
};

} // namespace

class tst_CsvExport : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    HistoryStore m_store;
    ModuleEntry m_module;

private slots:
    void initTestCase()
    {
        QCOMPARE(qgetenv("TZ"), QByteArray("CST-8"));
        QVERIFY(m_store.open(m_dir.filePath(kHistoryFile)));
        const ReplyRecord replies[] = {
            reply(kT0 + 250, 2,
                  {temp(1, 2512), state(2, Reading::State::NotConnected),
                   state(3, Reading::State::NotRecognised), temp(4, 8500, Suspicion::PowerOnValue)}),
            reply(kT0 + 3000, 2, {temp(1, -505, Suspicion::Jump)}), reply(kT0 + 3000, 1, {temp(1, 0)}),
            reply(kT0 + 3000, 1, {temp(1, 7)}, 9), // another module
        };
        QVERIFY(m_store.record(replies));
        m_module = m_store.modules()[0];
        QCOMPARE(m_module.address, 1);
    }

    void knownHistory_data()
    {
        QTest::addColumn<QList<int>>("channels");
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QByteArray>("names");
        const char *header = "时间,时区,模块地址,模块IP,通道,位置,温度,状态,可疑,分辨率,模块名称,通道名称,位置名称";
        // The names follow the numbers' columns; one typed with a comma is quoted.
        QTest::newRow("everything, named")
            << QList<int>{} << QList<int>{} << kT0 << kT0 + 3001
            << lines({header, "2024-05-01 10:00:00.250,UTC+08:00,1,192.168.1.20,2,1,25.12,,,原始读数,3号仓,\"东,1缆\",顶层",
                      "2024-05-01 10:00:00.250,UTC+08:00,1,192.168.1.20,2,2,,未接,,原始读数,3号仓,\"东,1缆\",",
                      "2024-05-01 10:00:00.250,UTC+08:00,1,192.168.1.20,2,3,,未识,,原始读数,3号仓,\"东,1缆\",2.5m",
                      "2024-05-01 10:00:00.250,UTC+08:00,1,192.168.1.20,2,4,85.00,,上电值,原始读数,3号仓,\"东,1缆\",",
                      "2024-05-01 10:00:03.000,UTC+08:00,1,192.168.1.20,1,1,0.00,,,原始读数,3号仓,,顶层",
                      "2024-05-01 10:00:03.000,UTC+08:00,1,192.168.1.20,2,1,-5.05,,跳变,原始读数,3号仓,\"东,1缆\",顶层"})
            << QByteArray("[module 192.168.1.20-1]\nname=3号仓\nchannel 2=东,1缆\nposition 1=顶层\n"
                          "channel 2 position 3=2.5m\n[module 192.168.1.20-9]\nname=别的仓\n");
        QTest::newRow("channel 2, positions 1 and 3")
            << QList<int>{2} << QList<int>{1, 3} << kT0 << kT0 + 3001
            << lines({header, "2024-05-01 10:00:00.250,UTC+08:00,1,192.168.1.20,2,1,25.12,,,原始读数,,,",
                      "2024-05-01 10:00:00.250,UTC+08:00,1,192.168.1.20,2,3,,未识,,原始读数,,,",
                      "2024-05-01 10:00:03.000,UTC+08:00,1,192.168.1.20,2,1,-5.05,,跳变,原始读数,,,"})
            << QByteArray();
        QTest::newRow("the end is not in the range")
            << QList<int>{} << QList<int>{1} << kT0 + 1000 << kT0 + 3000 << lines({header}) << QByteArray();
    }
    void knownHistory()
    {
        QFETCH(QList<int>, channels);
        QFETCH(QList<int>, positions);
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(QByteArray, csv);
        QFETCH(QByteArray, names);
        const QString path = m_dir.filePath(QStringLiteral("导出.csv"));
        const SiteNames site = SiteNames::parse(QString::fromUtf8(names));
        CsvOptions options;
        options.names = names.isEmpty() ? nullptr : &site;
        const CsvExportResult r =
            exportCsv(m_store, {m_module.id, channels, positions, from, to}, m_module, path, {}, options);
        QCOMPARE(r.status, CsvExportResult::Status::Written);
        QCOMPARE(QString::fromUtf8(fileBytes(path)).split(u'\n'), QString::fromUtf8(csv).split(u'\n'));
        QCOMPARE(r.rows, csv.count("\r\n") - 1);
    }

    // The wide form: a line per read of a channel, a column per position with its place.
    void wideHistory_data()
    {
        QTest::addColumn<QList<int>>("channels");
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<QByteArray>("csv");
        QTest::newRow("every position the range holds")
            << QList<int>{} << QList<int>{} << kT0 + 3001
            << lines({"时间,时区,模块地址,模块IP,通道,位置1,位置2 第2层,\"位置3 2,5m\",位置4,可疑,模块名称,通道名称",
                      "2024-05-01 10:00:00.250,UTC+08:00,1,192.168.1.20,2,25.12,未接,未识,85.00,4=上电值,3号仓,东1缆",
                      "2024-05-01 10:00:03.000,UTC+08:00,1,192.168.1.20,1,0.00,,,,,3号仓,",
                      "2024-05-01 10:00:03.000,UTC+08:00,1,192.168.1.20,2,-5.05,,,,1=跳变,3号仓,东1缆"});
        QTest::newRow("channel 2, positions 3 and 1")
            << QList<int>{2} << QList<int>{3, 1} << kT0 + 3001
            << lines({"时间,时区,模块地址,模块IP,通道,位置1,\"位置3 2,5m\",可疑,模块名称,通道名称",
                      "2024-05-01 10:00:00.250,UTC+08:00,1,192.168.1.20,2,25.12,未识,,3号仓,东1缆",
                      "2024-05-01 10:00:03.000,UTC+08:00,1,192.168.1.20,2,-5.05,,1=跳变,3号仓,东1缆"});
        QTest::newRow("nothing in the range")
            << QList<int>{} << QList<int>{} << kT0 << lines({"时间,时区,模块地址,模块IP,通道,可疑,模块名称,通道名称"});
    }
    void wideHistory()
    {
        QFETCH(QList<int>, channels);
        QFETCH(QList<int>, positions);
        QFETCH(qint64, to);
        QFETCH(QByteArray, csv);
        const QString path = m_dir.filePath(QStringLiteral("宽表.csv"));
        CsvOptions options;
        options.layout = CsvLayout::Wide;
        options.places = {{2, QStringLiteral("第2层")}, {3, QStringLiteral("2,5m")}};
        const SiteNames names = SiteNames::parse(QStringLiteral("[module 192.168.1.20-1]\nname=3号仓\nchannel 2=东1缆\n"));
        options.names = &names;
        const CsvExportResult r =
            exportCsv(m_store, {m_module.id, channels, positions, kT0, to}, m_module, path, {}, options);
        QCOMPARE(r.status, CsvExportResult::Status::Written);
        QCOMPARE(QString::fromUtf8(fileBytes(path)).split(u'\n'), QString::fromUtf8(csv).split(u'\n'));
        // Rows count readings, as the long form and HistoryStore::count do.
        QCOMPARE(r.rows, m_store.count({m_module.id, channels, positions, kT0, to}));
    }

    // Words of another language are looked up at each export, not kept from the first, and
    // one holding a comma or a quote is quoted so that the columns stay where they are.
    void translatedWordsKeepTheColumns()
    {
        const QString path = m_dir.filePath(QStringLiteral("translated.csv"));
        const HistoryQuery q{m_module.id, {2}, {1, 3}, kT0, kT0 + 1000};
        CsvOptions wide;
        wide.layout = CsvLayout::Wide;
        StoredReading minute;
        minute.channel = 2;
        minute.position = 1;
        minute.hundredths = 2520;
        minute.minuteCount = 20;
        minute.minuteLow = 2510;
        minute.minuteHigh = 2530;
        const QByteArray chineseLong = lines({"时间,时区,模块地址,模块IP,通道,位置,温度,状态,可疑,分辨率,模块名称,通道名称,位置名称",
                                              "2024-05-01 10:00:00.250,UTC+08:00,1,192.168.1.20,2,1,25.12,,,原始读数,,,",
                                              "2024-05-01 10:00:00.250,UTC+08:00,1,192.168.1.20,2,3,,未识,,原始读数,,,"});
        const QByteArray chineseWide = lines({"时间,时区,模块地址,模块IP,通道,位置1,位置3,可疑,模块名称,通道名称",
                                              "2024-05-01 10:00:00.250,UTC+08:00,1,192.168.1.20,2,25.12,未识,,,"});
        const struct {
            bool translated;
            QByteArray longCsv, wideCsv;
            QByteArray resolution;
        } cases[] = {
            {false, chineseLong, chineseWide, QByteArray("每分钟平均（20次，最低25.10，最高25.30）")},
            {true,
             lines({"\"Time, local\",时区,模块地址,模块IP,通道,Position,温度,状态,可疑,分辨率,模块名称,通道名称,位置名称",
                    "2024-05-01 10:00:00.250,UTC+08:00,1,192.168.1.20,2,1,25.12,,,\"raw, as read\",,,",
                    "2024-05-01 10:00:00.250,UTC+08:00,1,192.168.1.20,2,3,,未识,,\"raw, as read\",,,"}),
             lines({"\"Time, local\",时区,模块地址,模块IP,通道,\"Pos \"\"1\"\"\",\"Pos \"\"3\"\"\",可疑,模块名称,通道名称",
                    "2024-05-01 10:00:00.250,UTC+08:00,1,192.168.1.20,2,25.12,未识,,,"}),
             QByteArray("\"mean of 20, 25.10 to 25.30\"")},
            {false, chineseLong, chineseWide, QByteArray("每分钟平均（20次，最低25.10，最高25.30）")},
        };
        for (const auto &c : cases) {
            CommaTranslator translator;
            if (c.translated)
                QVERIFY(QCoreApplication::installTranslator(&translator));
            QCOMPARE(exportCsv(m_store, q, m_module, path).status, CsvExportResult::Status::Written);
            QCOMPARE(QString::fromUtf8(fileBytes(path)), QString::fromUtf8(c.longCsv));
            QCOMPARE(exportCsv(m_store, q, m_module, path, {}, wide).status, CsvExportResult::Status::Written);
            QCOMPARE(QString::fromUtf8(fileBytes(path)), QString::fromUtf8(c.wideCsv));
            // A minute's resolution column, the last but three.
            const QByteArray line = csvLine(minute, m_module);
            QVERIFY2(line.endsWith("," + c.resolution + ",,,\r\n"), line.constData());
            QCoreApplication::removeTranslator(&translator);
        }
    }

    // Cancelled or failed, an export leaves no file, and one that was there stays as it was.
    void unfinishedExportLeavesNoFile_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("missingDirectory");
        QTest::newRow("cancelled") << false << false;
        QTest::newRow("cancelled over an old file") << true << false;
        QTest::newRow("no such directory") << false << true;
    }
    void unfinishedExportLeavesNoFile()
    {
        QFETCH(bool, existing);
        QFETCH(bool, missingDirectory);
        QTemporaryDir dir;
        HistoryStore s;
        QVERIFY(s.open(dir.filePath(kHistoryFile)));
        std::vector<ReplyRecord> replies;
        for (int k = 0; k < 50; ++k)
            replies.push_back(fullReply(kT0 + 3000 * k, 1, 100));
        QVERIFY(s.record(replies));
        const ModuleEntry m = s.modules()[0];
        const QString path = missingDirectory ? dir.filePath(QStringLiteral("gone/out.csv"))
                                              : dir.filePath(QStringLiteral("out.csv"));
        if (existing) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        int calls = 0;
        const CsvExportResult r = exportCsv(s, {m.id, {}, {}, 0, kT0 + 86400000}, m, path, [&](qint64 rows) {
            ++calls;
            return rows < 4000;
        });
        if (missingDirectory) {
            QCOMPARE(r.status, CsvExportResult::Status::Failed);
            QVERIFY2(r.error.startsWith(QStringLiteral("文件或目录不存在")), qPrintable(r.error));
        } else {
            QCOMPARE(r.status, CsvExportResult::Status::Cancelled);
            QCOMPARE(calls, 2);
        }
        QCOMPARE(QFile::exists(path), existing);
        if (existing)
            QCOMPARE(fileBytes(path), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.csv*")}, QDir::Files).size(),
                 existing ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(tst_CsvExport)
#include "tst_csvexport.moc"
