#include "protocol/codec.h"

#include <QTest>

using namespace kx;

class tst_Codec : public QObject {
    Q_OBJECT
private slots:
    void crc_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("crc");
        QTest::newRow("read temperatures") << QByteArray::fromHex("010300000001") << QByteArray::fromHex("840A");
        QTest::newRow("read address") << QByteArray::fromHex("FA2502000001") << QByteArray::fromHex("99FE");
        QTest::newRow("read back serials") << QByteArray::fromHex("012202010014") << QByteArray::fromHex("A9BA");
        QTest::newRow("check string") << QByteArray("123456789") << QByteArray::fromHex("374B");
        QTest::newRow("change address") << QByteArray::fromHex("01060B000005") << QByteArray::fromHex("4BED");
        QTest::newRow("write serial")
            << QByteArray::fromHex("01220C010328FF4B3A510000C2") << QByteArray::fromHex("4915");
    }
    void crc()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, crc);
        const CrcBytes c = Crc16(body, int(body.size()) - 1);
        QByteArray got;
        got.append(char(c.low)).append(char(c.high));
        QCOMPARE(got, crc);

        QByteArray frame = body + QByteArray(2, '\0');
        QVERIFY(AppendCrc(frame, int(body.size()) - 1));
        QCOMPARE(frame, body + crc);
    }

    void crcEdges()
    {
        QCOMPARE(Crc16(QByteArray("abc"), -1).value(), uint16_t(0xFFFF));
        QCOMPARE(Crc16(QByteArray(), 5).value(), uint16_t(0xFFFF));
        // The index is of the last byte to include, not a count.
        QCOMPARE(Crc16(QByteArray::fromHex("010300000001FFFF"), 5).value(), uint16_t(0x0A84));
        QByteArray tooShort = QByteArray::fromHex("0103000000");
        QVERIFY(!AppendCrc(tooShort, 5));
        QCOMPARE(tooShort, QByteArray::fromHex("0103000000"));
    }

    void formatHex_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "00";
        QTest::newRow("10") << 10 << "0A";
        QTest::newRow("15") << 15 << "0F";
        QTest::newRow("16") << 16 << "10";
        QTest::newRow("255") << 255 << "FF";
    }
    void formatHex()
    {
        QFETCH(int, byte);
        QFETCH(QString, text);
        QCOMPARE(FormatHex(uint8_t(byte)), text);
    }

    void texts()
    {
        const QString frameText = BuildFrameText(QByteArray::fromHex("010300000001840A"));
        QCOMPARE(frameText, QStringLiteral("01 03 00 00 00 01 84 0A "));
        QCOMPARE(frameText.size(), 24);
        QCOMPARE(BuildFrameText(QByteArray::fromHex("0B")), QStringLiteral("0B "));
        const QString reply = ReplyText(QByteArray::fromHex("018302"));
        QCOMPARE(reply, QStringLiteral(" 01 83 02"));
        QCOMPARE(reply.size(), 9);
        QCOMPARE(ReplyText(QByteArray()), QString());
    }
};

QTEST_APPLESS_MAIN(tst_Codec)
#include "tst_codec.moc"
