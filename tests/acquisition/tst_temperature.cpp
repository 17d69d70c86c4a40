/*
 * Checks request frames and reply decoding against fixed byte strings and words. Each slot ending
 * in _data fills a table, and Qt Test runs the slot of the matching name once per row, fetching
 * the columns by name, so a new case is normally just a new row. The slots share no members, so
 * rows can be added or reordered freely.
 */
#include "protocol/temperature.h"

#include <QTest>

using namespace kx;

class tst_Temperature : public QObject {
    Q_OBJECT
private slots:
    // The frame is address, function, channel, start, a zero byte, count, then two CRC bytes.
    // Forty readings from position 1 of channel 5 thus give FA 03 05 01 00 28 before the CRC.
    void readFrameBytes_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("function");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("address 2, channel 1, two readings")
            << 2 << 3 << 1 << 1 << 2 << QByteArray::fromHex("02 03 01 01 00 02 94 04");
        QTest::newRow("register 0, one reading")
            << 1 << 3 << 0 << 0 << 1 << QByteArray::fromHex("01 03 00 00 00 01 84 0A");
        QTest::newRow("start in byte 3")
            << 0x11 << 3 << 0 << 0x6B << 3 << QByteArray::fromHex("11 03 00 6B 00 03 76 87");
        QTest::newRow("wildcard address, channel 5, forty readings")
            << 250 << 3 << 5 << 1 << 40 << QByteArray::fromHex("FA 03 05 01 00 28 01 53");
    }
    void readFrameBytes()
    {
        QFETCH(int, address);
        QFETCH(int, function);
        QFETCH(int, channel);
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(QByteArray, frame);
        // Both sides are compared as spaced hex, so a failure prints readable bytes.
        QCOMPARE(
            readFrame(uint8_t(address), uint8_t(function), uint8_t(channel), uint8_t(start), uint8_t(count))
                .toHex(' '),
            frame.toHex(' '));
    }

    void words_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<QString>("text");
        QTest::newRow("25.12") << 0x09D0 << "25.12";
        QTest::newRow("one digit of hundredths") << 0x0005 << "0.05";
        QTest::newRow("zero") << 0x0000 << "0.00";
        // Taken as a signed word this would be -1, or -0.01; the decoder must give zero instead,
        // while its neighbour FFFE stays -0.02.
        QTest::newRow("FFFF reads zero, not -0.01") << 0xFFFF << "0.00";
        QTest::newRow("-0.10") << 0xFFF6 << "-0.10";
        QTest::newRow("-0.02") << 0xFFFE << "-0.02";
        QTest::newRow("-1.00") << 0xFF9C << "-1.00";
        // The sign changes here, not at 8000: words up to 40000 are plain hundredths, and above
        // that 65536 is subtracted first, so 40001 becomes -25535, or -255.35.
        QTest::newRow("highest positive") << 0x9C40 << "400.00";
        QTest::newRow("lowest negative") << 0x9C41 << "-255.35";
        QTest::newRow("8000 is positive") << 0x8000 << "327.68";
        QTest::newRow("7FFF") << 0x7FFF << "327.67";
        QTest::newRow("not connected") << 0xBAD2 << "未接";
        QTest::newRow("not recognised") << 0xB492 << "未识";
        // The two state words match exactly; a word one away is an ordinary negative reading.
        QTest::newRow("beside not connected") << 0xBAD1 << "-177.11";
        QTest::newRow("beside not recognised") << 0xB493 << "-193.09";
    }
    void words()
    {
        QFETCH(int, word);
        QFETCH(QString, text);
        QCOMPARE(temperatureText(uint16_t(word)), text);
    }

    // The number of texts follows from the received length, not from the reply's own count byte:
    // (size - 5) / 2 rounded down, capped by maxLength. Eight bytes give one reading although
    // their count byte says 4, and five or six bytes give none.
    void replies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QStringList>("texts");
        const QStringList none;
        QTest::newRow("exception reply of 5 bytes") << QByteArray::fromHex("02 83 02 C0 F1") << 160 << none;
        QTest::newRow("6 bytes") << QByteArray::fromHex("02 03 02 01 00 FD") << 160 << none;
        QTest::newRow("7 bytes fill position 1")
            << QByteArray::fromHex("02 03 02 01 2C B8 09") << 160 << QStringList{"3.00"};
        QTest::newRow("8 bytes: the odd byte is no reading")
            << QByteArray::fromHex("02 03 04 01 2C 09 D0 FF") << 160 << QStringList{"3.00"};
        QTest::newRow("complete reply, both states")
            << QByteArray::fromHex("02 03 08 09 D0 BA D2 B4 92 FF FF 00 00") << 160
            << QStringList{"25.12", "未接", "未识", "0.00"};
        QTest::newRow("more readings than positions")
            << QByteArray::fromHex("02 03 08 09 D0 BA D2 B4 92 FF FF 00 00") << 2
            << QStringList{"25.12", "未接"};
        QTest::newRow("no positions") << QByteArray::fromHex("02 03 02 01 2C B8 09") << 0 << none;
        QTest::newRow("negative maximum") << QByteArray::fromHex("02 03 02 01 2C B8 09") << -3 << none;
        // The first reply's CRC and the second reply's header are read as further words.
        QTest::newRow("two replies in one receive")
            << QByteArray::fromHex("02 03 04 00 64 FF F6 11 22"
                                   "02 03 02 9C 41 33 44")
            << 160 << QStringList{"1.00", "-0.10", "43.86", "5.15", "6.68"};
        // The first three bytes are skipped as a header whatever they hold, so 40 00 is the only
        // word read: 16384, or 163.84.
        QTest::newRow("second half of a split reply")
            << QByteArray::fromHex("FF F6 9C 40 00 05 AA BB") << 160 << QStringList{"163.84"};
        QTest::newRow("empty") << QByteArray() << 160 << none;
    }
    void replies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, maxLength);
        QFETCH(QStringList, texts);
        QCOMPARE(DoData(reply, maxLength), texts);
    }

    void fullChannel()
    {
        // 160 readings: every one is decoded, the CRC is not.
        QByteArray reply = QByteArray::fromHex("01 03 40");
        for (int k = 0; k < 160; ++k) {
            reply.append(char((k * 10) >> 8));
            reply.append(char((k * 10) & 0xFF));
        }
        // These CRC bytes equal the "未接" word, so decoding them by mistake would add a visible
        // 161st text when the maximum is 200.
        reply.append(QByteArray::fromHex("BA D2"));
        const QStringList texts = DoData(reply, 160);
        QCOMPARE(texts.size(), 160);
        QCOMPARE(texts.first(), QStringLiteral("0.00"));
        QCOMPARE(texts.at(159), QStringLiteral("15.90"));
        QCOMPARE(DoData(reply, 200).size(), 160);
    }
};

QTEST_APPLESS_MAIN(tst_Temperature)
#include "tst_temperature.moc"
