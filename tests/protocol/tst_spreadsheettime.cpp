// Times for spreadsheets in a zone west of UTC, off the hour and with summer time
// (TZ=NST+3:30NDT,M3.2.0,M11.1.0, set by CTest): the offset beside each time is the one in force then.

#include "protocol/spreadsheettime.h"

#include <QTest>

using namespace kx;

class tst_SpreadsheetTime : public QObject {
    Q_OBJECT
private slots:
    void timeAndOffset_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("offset");
        // 2024-01-15T12:00:00.007Z, winter
        QTest::newRow("winter") << qint64(1705320000007) << "2024-01-15 08:30:00.007" << "UTC-03:30";
        // 2024-07-01T02:00:00.999Z, summer: the local date is the day before
        QTest::newRow("summer, the day before") << qint64(1719799200999) << "2024-06-30 23:30:00.999"
                                                << "UTC-02:30";
        // 1970-01-01T00:00:00Z
        QTest::newRow("the epoch") << qint64(0) << "1969-12-31 20:30:00.000" << "UTC-03:30";
    }
    void timeAndOffset()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, time);
        QFETCH(QString, offset);
        QCOMPARE(spreadsheetTime(ms), time);
        QCOMPARE(utcOffsetText(ms), offset);
    }
};

QTEST_GUILESS_MAIN(tst_SpreadsheetTime)
#include "tst_spreadsheettime.moc"
