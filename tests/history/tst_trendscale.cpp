#include "history/mapmodel.h"
#include "history/trendscale.h"

#include <QTest>
#include <cmath>
#include <set>

using namespace kx;

class tst_TrendScale : public QObject {
    Q_OBJECT
private slots:
    void tickSteps_data()
    {
        QTest::addColumn<double>("span");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<double>("step");
        QTest::newRow("odd chart range") << 7.5 << 8 << 1.0;
        QTest::newRow("exactly 2") << 10.0 << 5 << 2.0;
        QTest::newRow("just over 2") << 10.1 << 5 << 5.0;
        QTest::newRow("just over 5 goes to 10") << 25.1 << 5 << 10.0;
        QTest::newRow("tenths") << 0.7 << 8 << 0.1;
        QTest::newRow("hundredths") << 0.07 << 8 << 0.01;
        QTest::newRow("wide") << 510.0 << 8 << 100.0;
        QTest::newRow("empty range") << 0.0 << 8 << 1.0;
        QTest::newRow("negative range") << -3.0 << 8 << 1.0;
        QTest::newRow("not a number") << std::nan("") << 8 << 1.0;
        QTest::newRow("no ticks asked") << 10.0 << 0 << 1.0;
    }
    void tickSteps()
    {
        QFETCH(double, span);
        QFETCH(int, ticks);
        QFETCH(double, step);
        QCOMPARE(roundTickStep(span, ticks), step);
    }

    void timeFormats_data()
    {
        QTest::addColumn<qint64>("spanMs");
        QTest::addColumn<QString>("format");
        constexpr qint64 minute = 60'000, day = 24 * 60 * minute;
        QTest::newRow("five minutes") << 5 * minute << "HH:mm:ss";
        QTest::newRow("an hour") << 60 * minute << "HH:mm";
        QTest::newRow("a day") << day << "HH:mm";
        QTest::newRow("a week") << 7 * day << "MM-dd HH:mm";
        QTest::newRow("a quarter") << 90 * day << "yyyy-MM-dd";
    }
    void timeFormats()
    {
        QFETCH(qint64, spanMs);
        QFETCH(QString, format);
        QCOMPARE(timeAxisFormat(spanMs), format);
    }

    void penPerCurve()
    {
        std::set<QRgb> colours;
        for (int i = 0; i < kTrendColours; ++i) {
            const QPen pen = trendPen(i);
            colours.insert(pen.color().rgb());
            QCOMPARE(pen.style(), Qt::SolidLine);
            // Every colour visible on the chart's white.
            QVERIFY2(contrastRatio(pen.color(), Qt::white) >= 2.5, qPrintable(pen.color().name()));
        }
        QCOMPARE(int(colours.size()), kTrendColours);
        // Beyond the colours the curves repeat them dashed, then dotted.
        QCOMPARE(trendPen(kTrendColours).color(), trendPen(0).color());
        QCOMPARE(trendPen(kTrendColours).style(), Qt::DashLine);
        QCOMPARE(trendPen(2 * kTrendColours + 3).style(), Qt::DotLine);
    }

    void mapTextReadsOnEveryCell()
    {
        // The whole colour scale and the state colours: the text chosen stands out at 4.5:1.
        QList<QColor> backgrounds{kMapNotConnected, kMapNotRecognised};
        for (int k = 0; k <= 100; ++k)
            backgrounds.append(temperatureColour(k / 100.0, 0.0, 1.0));
        for (const QColor &bg : backgrounds)
            QVERIFY2(contrastRatio(readableTextOn(bg), bg) >= 4.5, qPrintable(bg.name()));
        QCOMPARE(readableTextOn(QColor(0, 0, 139)), QColor(Qt::white));
        QCOMPARE(readableTextOn(QColor(255, 255, 0)), QColor(Qt::black));
        QCOMPARE(contrastRatio(Qt::black, Qt::white), 21.0);
    }
};

QTEST_APPLESS_MAIN(tst_TrendScale)
#include "tst_trendscale.moc"
