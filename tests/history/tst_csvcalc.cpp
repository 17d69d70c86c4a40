// The CSV exports as a spreadsheet takes them: LibreOffice Calc, run headless, converts each file
// to a flat ODF spreadsheet, and the cells it made are read back. The time column must be dates
// (numbers), the temperatures and lengths numbers. Calc takes "2024-05-01 10:00:00.250" as a date
// and time when it detects special numbers (Excel does so as it opens the file); without that,
// Calc 7.4 takes only the ISO form with a "T", which Excel leaves as text.
// A fixed time zone (TZ=CST-8, set by CTest).

#include "history/csvexport.h"
#include "historyfixture.h"
#include "traffic/trafficformat.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QTest>
#include <QXmlStreamReader>

using namespace kx;
using namespace kx::test;

namespace {

struct Cell {
    QString type;  // "date", "float", "string"; empty for an empty cell
    QString value; // office:date-value or office:value; the text of a string
};
using Sheet = QList<QList<Cell>>;

// The first table of a flat ODF spreadsheet, as rows of cells; repeated cells are spelled out
// (up to a bound: a row's trailing empties come as one huge repeat).
Sheet readFods(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&f);
    Sheet sheet;
    int tables = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.qualifiedName() == QLatin1String("table:table") && ++tables == 1)
            break;
        if (!xml.isStartElement())
            continue;
        if (xml.qualifiedName() == QLatin1String("table:table-row")) {
            sheet.append(QList<Cell>());
        } else if (xml.qualifiedName() == QLatin1String("table:table-cell") && !sheet.isEmpty()) {
            const QXmlStreamAttributes a = xml.attributes();
            Cell c;
            c.type = a.value(QLatin1String("office:value-type")).toString();
            c.value = c.type == QLatin1String("date") ? a.value(QLatin1String("office:date-value")).toString()
                                                      : a.value(QLatin1String("office:value")).toString();
            const int repeat = std::clamp(a.value(QLatin1String("table:number-columns-repeated")).toInt(), 1, 64);
            if (c.type == QLatin1String("string")) {
                QString text;
                while (!(xml.isEndElement() && xml.qualifiedName() == QLatin1String("table:table-cell")) &&
                       !xml.atEnd()) {
                    xml.readNext();
                    if (xml.isCharacters() && !xml.isWhitespace()) // not the layout of the XML
                        text += xml.text();
                }
                c.value = text;
            }
            for (int k = 0; k < repeat; ++k)
                sheet.last().append(c);
        }
    }
    return sheet;
}

QString sofficeProgram()
{
    for (const char *name : {"soffice", "libreoffice"}) {
        const QString p = QStandardPaths::findExecutable(QLatin1String(name));
        if (!p.isEmpty())
            return p;
    }
    return {};
}

} // namespace

class tst_CsvCalc : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Converts the files to .fods in outDir; Calc's CSV options: comma, double quote, UTF-8,
    // from line 1, standard columns, default language, quoted fields not forced to text, special
    // numbers detected.
    bool convert(const QStringList &files, const QString &outDir)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        const QString filter = QStringLiteral("CSV:44,34,76,1,,0,false,true");
        QStringList args{QStringLiteral("-env:UserInstallation=") +
                             QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("profile"))).toString(),
                         QStringLiteral("--headless"), QStringLiteral("--norestore"),
                         QStringLiteral("--infilter=") + filter, QStringLiteral("--convert-to"),
                         QStringLiteral("fods"), QStringLiteral("--outdir"), outDir};
        args += files;
        p.start(sofficeProgram(), args);
        if (!p.waitForFinished(150000)) {
            p.kill();
            p.waitForFinished();
            qWarning("soffice did not finish");
            return false;
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            qWarning("soffice: %s", p.readAll().constData());
            return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(qgetenv("TZ"), QByteArray("CST-8"));
        QVERIFY2(!sofficeProgram().isEmpty(), "LibreOffice Calc (libreoffice-calc-nogui) is not installed");

        HistoryStore store;
        QVERIFY(store.open(m_dir.filePath(kHistoryFile)));
        const ReplyRecord replies[] = {
            reply(kT0 + 250, 2, {temp(1, 2512), state(2, Reading::State::NotConnected), temp(3, -505)}),
            reply(kT0 + 3000, 2, {temp(1, 2519), state(2, Reading::State::NotConnected), temp(3, -498)}),
        };
        QVERIFY(store.record(replies));
        const ModuleEntry m = store.modules()[0];
        const HistoryQuery q{m.id, {}, {}, 0, kT0 + 86400000};
        QCOMPARE(exportCsv(store, q, m, m_dir.filePath(QStringLiteral("long.csv"))).status,
                 CsvExportResult::Status::Written);
        CsvOptions wide;
        wide.layout = CsvLayout::Wide;
        wide.places = {{3, QStringLiteral("第3层")}};
        QCOMPARE(exportCsv(store, q, m, m_dir.filePath(QStringLiteral("wide.csv")), {}, wide).status,
                 CsvExportResult::Status::Written);

        QFile traffic(m_dir.filePath(QStringLiteral("traffic.csv")));
        QVERIFY(traffic.open(QIODevice::WriteOnly));
        TrafficEntry sent;
        sent.timeMs = kT0 + 100;
        sent.module = QStringLiteral("127.0.0.1:40001");
        sent.type = TrafficType::Frame;
        sent.bytes = QByteArray::fromHex("0103010100029437");
        sent.byteCount = sent.bytes.size();
        sent.command = QStringLiteral("读温度 通道1");
        TrafficEntry got = sent;
        got.timeMs = kT0 + 112;
        got.bytes = QByteArray::fromHex("01030409D000053855");
        got.byteCount = got.bytes.size();
        got.latencyMs = 12;
        traffic.write(csvHead() + csvLine(sent) + csvLine(got));
        traffic.close();

        const QStringList files{m_dir.filePath(QStringLiteral("long.csv")),
                                m_dir.filePath(QStringLiteral("wide.csv")),
                                m_dir.filePath(QStringLiteral("traffic.csv"))};
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("calc"))));
        QVERIFY(convert(files, m_dir.filePath(QStringLiteral("calc"))));
    }

    // Each export in Calc: the time column's cells below the header are dates of the local time,
    // the zone beside them text, and the given numeric column numbers.
    void timesAreDates_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<int>("numberColumn");
        QTest::addColumn<QStringList>("numbers");
        const QStringList reads{"2024-05-01T10:00:00.25", "2024-05-01T10:00:03"};
        QTest::newRow("history") << QStringLiteral("long")
                                 << QStringList{reads[0], reads[0], reads[0], reads[1], reads[1], reads[1]}
                                 << 6 << QStringList{"25.12", "", "-5.05", "25.19", "", "-4.98"};
        QTest::newRow("wide history") << QStringLiteral("wide") << reads << 7
                                      << QStringList{"-5.05", "-4.98"};
        QTest::newRow("traffic") << QStringLiteral("traffic")
                                 << QStringList{"2024-05-01T10:00:00.1", "2024-05-01T10:00:00.112"} << 4
                                 << QStringList{"8", "9"};
    }
    void timesAreDates()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, times);
        QFETCH(int, numberColumn);
        QFETCH(QStringList, numbers);
        const Sheet sheet = readFods(m_dir.filePath(QStringLiteral("calc/") + file + QStringLiteral(".fods")));
        QCOMPARE(sheet.size() > times.size(), true);
        QCOMPARE(sheet[0].value(0).value, QStringLiteral("时间"));
        QCOMPARE(sheet[0].value(1).value, QStringLiteral("时区"));
        for (qsizetype i = 0; i < times.size(); ++i) {
            const QList<Cell> &row = sheet[i + 1];
            QCOMPARE(row.value(0).type, QStringLiteral("date"));
            // The flat file writes a time to the hundredth of a second.
            const QDateTime got = QDateTime::fromString(row.value(0).value, Qt::ISODateWithMs);
            const QDateTime want = QDateTime::fromString(times[i], Qt::ISODateWithMs);
            QVERIFY2(got.isValid() && std::abs(got.msecsTo(want)) < 10, qPrintable(row.value(0).value));
            QCOMPARE(row.value(1).type, QStringLiteral("string"));
            QCOMPARE(row.value(1).value, QStringLiteral("UTC+08:00"));
            const Cell n = row.value(numberColumn);
            if (numbers[i].isEmpty()) {
                QVERIFY(n.type != QLatin1String("float"));
            } else {
                QCOMPARE(n.type, QStringLiteral("float"));
                QCOMPARE(n.value, numbers[i]);
            }
        }
        // Nothing after the last line but empty rows.
        for (qsizetype i = times.size() + 1; i < sheet.size(); ++i)
            for (const Cell &c : sheet[i])
                QVERIFY2(c.type.isEmpty(), qPrintable(c.value));
    }
};

QTEST_GUILESS_MAIN(tst_CsvCalc)
#include "tst_csvcalc.moc"
