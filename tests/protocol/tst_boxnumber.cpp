#include "protocol/boxnumber.h"

#include <QTest>

using namespace kx;

class tst_BoxNumber : public QObject {
    Q_OBJECT
private slots:
    void whole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("halfEven");
        QTest::addColumn<qint64>("expected"); // -999 = not a number
        QTest::newRow("plain") << "12" << false << qint64(12);
        QTest::newRow("blanks") << " 7 " << false << qint64(7);
        QTest::newRow("2.7 down") << "2.7" << false << qint64(2);
        QTest::newRow("0.5 down") << "0.5" << false << qint64(0);
        QTest::newRow("-0.5 down") << "-0.5" << false << qint64(-1);
        QTest::newRow("2.5 even") << "2.5" << true << qint64(2);
        QTest::newRow("3.5 even") << "3.5" << true << qint64(4);
        QTest::newRow("2.6 even") << "2.6" << true << qint64(3);
        QTest::newRow("leading zero") << "01" << false << qint64(1);
        QTest::newRow("empty") << "" << false << qint64(-999);
        QTest::newRow("text") << "abc" << false << qint64(-999);
        QTest::newRow("number then text") << "12a" << false << qint64(-999);
        QTest::newRow("hex prefix") << "0x10" << false << qint64(-999);
        QTest::newRow("inf") << "inf" << false << qint64(-999);
        QTest::newRow("huge") << "1e300" << false << qint64(-999);
        QTest::newRow("full-width digit") << QString::fromUtf8("１") << false << qint64(-999);
    }
    void whole()
    {
        QFETCH(QString, text);
        QFETCH(bool, halfEven);
        QFETCH(qint64, expected);
        const auto v = boxWhole(text, halfEven ? Rounding::HalfEven : Rounding::Down);
        QCOMPARE(v.value_or(-999), expected);
    }

    void range()
    {
        QCOMPARE(boxInRange("255.9", Rounding::Down, 0, 255).value_or(-1), 255);
        QVERIFY(!boxInRange("255.6", Rounding::HalfEven, 0, 255));
        QVERIFY(!boxInRange("256", Rounding::Down, 0, 255));
        QVERIFY(!boxInRange("-1", Rounding::Down, 0, 255));
        QCOMPARE(boxInRange("-0.4", Rounding::HalfEven, 0, 255).value_or(-1), 0);
    }

    void hex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected"); // -1 = refused
        QTest::newRow("28") << "28" << 0x28;
        QTest::newRow("lower") << "ff" << 0xFF;
        QTest::newRow("one digit") << "0" << 0;
        QTest::newRow("leading zero") << "028" << 0x28;
        QTest::newRow("above FF") << "100" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("not hex") << "G1" << -1;
        QTest::newRow("prefix") << "0x28" << -1;
    }
    void hex()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        const auto v = hexByte(text);
        QCOMPARE(v ? int(*v) : -1, expected);
    }

    void twoDigitTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1") << "1" << "01";
        QTest::newRow("12") << "12" << "12";
        QTest::newRow("123") << "123" << "123";
        QTest::newRow("01") << "01" << "01";
        QTest::newRow("not a number") << "ab" << "ab";
        QTest::newRow("empty") << "" << "";
    }
    void twoDigitTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(twoDigits(text), expected);
    }

    void leading()
    {
        QCOMPARE(leadingNumber("10000"), qint64(10000));
        QCOMPARE(leadingNumber("80ab"), qint64(80));
        QCOMPARE(leadingNumber("abc"), qint64(0));
        QCOMPARE(leadingNumber(""), qint64(0));
    }

    void messages()
    {
        QCOMPARE(boxRangeMessage(QStringLiteral("设备地址"), 0, 255),
                 QStringLiteral("请在“设备地址”中输入0到255之间的数字"));
        QCOMPARE(boxHexMessage(QStringLiteral("64位一线传感器序列号")),
                 QStringLiteral("请在“64位一线传感器序列号”中输入00到FF之间的十六进制数"));
    }
};

QTEST_APPLESS_MAIN(tst_BoxNumber)
#include "tst_boxnumber.moc"
