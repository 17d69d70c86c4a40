/*
 * Checks how request frames are built, how replies are taken apart and how the serial list file is
 * written and read, with no window or socket involved. Qt Test calls a slot ending in _data first
 * and then the slot of the same name once for each row of the table, so the rows carry the cases
 * and the slot bodies only compare. Bytes are written as spaced hex text and turned into raw bytes
 * by hex(). The list file is checked in each direction alone and then as a round trip, and the
 * rows for cut or overlong input fix what counts as whole.
 */
#include "protocol/serialframes.h"

#include <QTest>

using namespace kx;

namespace {
// QByteArray::fromHex skips characters that are not hex digits, which is why the pairs may be
// separated by blanks. A mistyped letter is skipped in the same way and shifts the digits after it
// instead of raising an error.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}
// Outside the 16-bit range: the first field gave no count.
constexpr int kNoCount = 1 << 20;
} // namespace

class tst_SerialFrames : public QObject {
    Q_OBJECT
private slots:
    void frames_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("expected");
        // In 2/3/2 the arguments land at bytes 0, 3 and 5: address 02, first channel 03, a fixed
        // 01, then the channel count 02. Two CRC bytes follow, and behind them one more 00, which
        // makes nine bytes.
        QTest::newRow("search 1/1/1") << autoSearchFrame(1, 1, 1) << hex("01 06 0C 01 01 01 1B 0A 00");
        QTest::newRow("search 2/3/2") << autoSearchFrame(2, 3, 2) << hex("02 06 0C 03 01 02 FA F8 00");
        QTest::newRow("search 255/10/0") << autoSearchFrame(255, 10, 0) << hex("FF 06 0C 0A 01 00 BE D6 00");
        // Read-in carries channel and position at bytes 3 and 4, followed by a fixed 04 and the
        // CRC. 250/10/160 gives FA, 0A and A0, so values above 127 must go out as plain unsigned
        // bytes.
        QTest::newRow("read-in 1/1/1") << readInFrame(1, 1, 1) << hex("01 22 01 01 01 04 A9 A2");
        QTest::newRow("read-in 1/2/5") << readInFrame(1, 2, 5) << hex("01 22 01 02 05 04 5B 62");
        QTest::newRow("read-in 250/10/160") << readInFrame(250, 10, 160) << hex("FA 22 01 0A A0 04 B4 7B");
        // The last argument is a number of serials here, not a position: 20 becomes 14 and 65
        // becomes 41, with a fixed 00 in front of it.
        QTest::newRow("read-back 20") << readBackFrame(1, 1, 20) << hex("01 22 02 01 00 14 A9 BA");
        QTest::newRow("read-back 0") << readBackFrame(1, 1, 0) << hex("01 22 02 01 00 00 A9 B5");
        QTest::newRow("read-back 65") << readBackFrame(3, 7, 65) << hex("03 22 02 07 00 41 88 66");
        // A write is 15 bytes long: address, 22 0C, channel, position, the eight bytes of the
        // serial, and the CRC.
        QTest::newRow("write pos 3") << writeSerialFrame(1, 1, 3,
                                                         {0x28, 0xFF, 0x4B, 0x3A, 0x51, 0x00, 0x00, 0xC2})
                                     << hex("01 22 0C 01 03 28 FF 4B 3A 51 00 00 C2 49 15");
        QTest::newRow("write pos 160") << writeSerialFrame(2, 10, 160, {0x28, 0, 0, 0, 0, 0, 0, 0xFF})
                                       << hex("02 22 0C 0A A0 28 00 00 00 00 00 00 FF D8 58");
    }
    void frames()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, expected);
        // Both sides are compared as spaced hex text, so a failing row prints readable byte pairs.
        QCOMPARE(frame.toHex(' ').toUpper(), expected.toHex(' ').toUpper());
    }

    void serialTextOfBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("text");
        // Offset 3 steps over the reply header. At most eight bytes are taken from there, so AA BB
        // stay out; with fewer left, the text gets shorter and is not filled up.
        QTest::newRow("eight") << hex("01 22 08 28 FF 4B 3A 51 00 00 C2 AA BB") << 3
                               << "28 FF 4B 3A 51 00 00 C2";
        QTest::newRow("0A stays two digits")
            << hex("0A 0B 00 01 02 03 04 05") << 0 << "0A 0B 00 01 02 03 04 05";
        QTest::newRow("cut short") << hex("01 22 08 28 FF") << 3 << "28 FF";
        QTest::newRow("nothing left") << hex("01 22 08") << 3 << "";
    }
    void serialTextOfBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, offset);
        QFETCH(QString, text);
        QCOMPARE(serialText(bytes, offset), text);
    }

    void validity_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("valid");
        // Groups are counted from 0. Group 0 must be 28, groups 5 and 6 must read exactly 00, and
        // groups 1 and 2 may not both be 00. Group 7 is not looked at, so seven groups pass and
        // six do not.
        QTest::newRow("typical") << "28 FF 4B 3A 51 00 00 C2" << true;
        QTest::newRow("group 1 zero only") << "28 00 4B 3A 51 00 00 C2" << true;
        QTest::newRow("groups 1 and 2 zero") << "28 00 00 3A 51 00 00 C2" << false;
        QTest::newRow("family 10") << "10 FF 4B 3A 51 00 00 C2" << false;
        QTest::newRow("group 5 reads 0") << "28 FF 4B 3A 51 0 00 C2" << false;
        QTest::newRow("group 6 not zero") << "28 FF 4B 3A 51 00 01 C2" << false;
        QTest::newRow("lower case, no letters compared") << "28 ff 4b 3a 51 00 00 c2" << true;
        QTest::newRow("seven groups") << "28 FF 4B 3A 51 00 00" << true;
        // The text is split at each blank, so a double blank yields an empty group 1. Group 5 is
        // then 51 instead of 00, and the entry fails.
        QTest::newRow("double blank shifts the groups") << "28  FF 4B 3A 51 00 00 C2" << false;
        QTest::newRow("six groups") << "28 FF 4B 3A 51 00" << false;
        QTest::newRow("empty") << "" << false;
    }
    void validity()
    {
        QFETCH(QString, entry);
        QFETCH(bool, valid);
        QCOMPARE(looksLikeSerial(entry), valid);
    }

    void searchReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QList<int>>("counts");
        // Counts start at index 3 and are unsigned, so A0 gives 160. How many are read follows
        // from the number of channels asked for, not from byte 2 of the reply: asking for none
        // yields an empty list although the reply names two.
        QTest::newRow("two") << hex("01 06 02 05 03 AA BB") << 2 << QList<int>{5, 3};
        QTest::newRow("160 and 0") << hex("01 06 02 A0 00 AA BB") << 2 << QList<int>{160, 0};
        QTest::newRow("none asked") << hex("01 06 02 05 03") << 0 << QList<int>{};
        QTest::newRow("CRC bytes read as counts")
            << hex("01 06 01 05 AA BB") << 3 << QList<int>{5, 0xAA, 0xBB};
        QTest::newRow("short") << hex("01 06 02 05") << 3 << QList<int>{5};
        QTest::newRow("header only") << hex("01 06") << 2 << QList<int>{};
    }
    void searchReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, channels);
        QFETCH(QList<int>, counts);
        QCOMPARE(searchCounts(reply, channels), counts);
    }

    void readInReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<bool>("recognised");
        QTest::addColumn<bool>("whole");
        QTest::newRow("recognised") << hex("01 22 08 28 FF 4B 3A 51 00 00 C2 12 34")
                                    << "28 FF 4B 3A 51 00 00 C2" << true << true;
        QTest::newRow("no CRC still whole")
            << hex("01 22 08 28 FF 4B 3A 51 00 00 C2") << "28 FF 4B 3A 51 00 00 C2" << true << true;
        // Whole means that 3 + 8 = 11 bytes are there, with or without a CRC. Recognised needs a
        // first serial byte of 28 as well as a whole reply: eight zero bytes are whole but not
        // recognised, and ten bytes starting with 28 are neither.
        QTest::newRow("family 00") << hex("01 22 08 00 00 00 00 00 00 00 00 12 34")
                                   << "00 00 00 00 00 00 00 00" << false << true;
        QTest::newRow("ten bytes") << hex("01 22 08 28 FF 4B 3A 51 00 00") << "28 FF 4B 3A 51 00 00" << false
                                   << false;
        QTest::newRow("header only") << hex("01 22 08") << "" << false << false;
        QTest::newRow("empty") << QByteArray() << "" << false << false;
    }
    void readInReply()
    {
        QFETCH(QByteArray, reply);
        const ReadInReply r = decodeReadIn(reply);
        QTEST(r.serial, "serial");
        QTEST(r.recognised, "recognised");
        QTEST(r.whole, "whole");
    }

    void readBackReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("serials");
        QTest::addColumn<QStringList>("partial");
        QTest::addColumn<bool>("whole");
        const QByteArray three =
            hex("01 22 18 28 01 02 03 04 00 00 A1 28 11 12 13 14 00 00 B2 28 21 22 23 24 00 00 C3");
        const QStringList s3{"28 01 02 03 04 00 00 A1", "28 11 12 13 14 00 00 B2", "28 21 22 23 24 00 00 C3"};
        QTest::newRow("three of 29 bytes") << three + hex("AB CD") << 3 << s3 << QStringList() << true;
        QTest::newRow("two asked of three") << three << 2 << s3.mid(0, 2) << QStringList() << true;
        QTest::newRow("none asked") << three << 0 << QStringList() << QStringList() << true;
        // 19 bytes are the header and two serials (3 + 2 * 8). The two bytes behind them are the
        // CRC, but with three serials asked for they are taken as the start of the third and end
        // up in the partial groups.
        QTest::newRow("two came, three asked")
            << three.left(19) + hex("AB CD") << 3 << s3.mid(0, 2) << QStringList{"AB", "CD"} << false;
        QTest::newRow("ends on a boundary") << three.left(19) << 3 << s3.mid(0, 2) << QStringList() << false;
        QTest::newRow("one byte short") << three.left(26) << 3 << s3.mid(0, 2)
                                        << QStringList{"28", "21", "22", "23", "24", "00", "00"} << false;
        QTest::newRow("header only") << hex("01 22 18") << 1 << QStringList() << QStringList() << false;
        QTest::newRow("empty") << QByteArray() << 1 << QStringList() << QStringList() << false;
    }
    void readBackReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, count);
        const ReadBackReply r = decodeReadBack(reply, count);
        QTEST(r.serials, "serials");
        QTEST(r.partialGroups, "partial");
        QTEST(r.whole, "whole");
    }

    void acknowledgement_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        // The status is byte 3, and 28 there means success. Four bytes are enough to decide; a 28
        // at another index does not count.
        QTest::newRow("28") << hex("01 22 0C 28 03 AA BB") << true;
        QTest::newRow("four bytes") << hex("01 22 0C 28") << true;
        QTest::newRow("00") << hex("01 22 0C 00 03 AA BB") << false;
        QTest::newRow("three bytes") << hex("01 22 0C") << false;
        QTest::newRow("28 at index 2 only") << hex("01 22 28") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void acknowledgement()
    {
        QFETCH(QByteArray, reply);
        QTEST(writeAcknowledged(reply), "ok");
    }

    void listFile()
    {
        QCOMPARE(serialListFile(2, {"28 FF 4B 3A 51 00 00 C2", "28 01 02 03 04 00 00 A1", "not written"}),
                 QByteArray("2\r\n\"28 FF 4B 3A 51 00 00 C2\"\r\n\"28 01 02 03 04 00 00 A1\"\r\n"));
        // The count alone fixes the number of lines: surplus texts are dropped, as "not written"
        // above, and missing ones are written as "".
        QCOMPARE(serialListFile(3, {"28 FF 4B 3A 51 00 00 C2", QString()}),
                 QByteArray("3\r\n\"28 FF 4B 3A 51 00 00 C2\"\r\n\"\"\r\n\"\"\r\n"));
        QCOMPARE(serialListFile(0, {"x"}), QByteArray("0\r\n"));
    }

    void listFileRoundTrip()
    {
        QStringList texts;
        // arg() writes hex letters in lower case, so 10 gives 0a and toUpper() makes it 0A. For i
        // = 0 group 1 is 00, which the reader accepts because group 2 is 4B.
        for (int i = 0; i < 20; ++i)
            texts << QStringLiteral("28 %1 4B 3A 51 00 00 C2").arg(i, 2, 16, QLatin1Char('0')).toUpper();
        const SerialListRead r = readSerialList(serialListFile(20, texts));
        QCOMPARE(r.count, std::optional<qint16>(20));
        QCOMPARE(r.entries, texts);
        QVERIFY(r.whole);
    }

    void listRead_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("whole");
        const QString a = "28 FF 4B 3A 51 00 00 C2";
        const QString b = "28 01 02 03 04 00 00 A1";
        QTest::newRow("quoted") << QByteArray(
                                       "2\r\n\"28 FF 4B 3A 51 00 00 C2\"\r\n\"28 01 02 03 04 00 00 A1\"\r\n")
                                << 2 << QStringList{a, b} << true;
        QTest::newRow("unquoted, LF only")
            << QByteArray("2\n28 FF 4B 3A 51 00 00 C2\n28 01 02 03 04 00 00 A1\n") << 2 << QStringList{a, b}
            << true;
        QTest::newRow("two on one line")
            << QByteArray("2\r\n\"28 FF 4B 3A 51 00 00 C2\",\"28 01 02 03 04 00 00 A1\"\r\n") << 2
            << QStringList{a, b} << true;
        QTest::newRow("empty lines skipped")
            << QByteArray("2\r\n\r\n\"28 FF 4B 3A 51 00 00 C2\"\r\n   \r\n\"28 01 02 03 04 00 00 A1\"\r\n")
            << 2 << QStringList{a, b} << true;
        QTest::newRow("blanks before fields")
            << QByteArray("  1\r\n   \"28 FF 4B 3A 51 00 00 C2\"\r\n") << 1 << QStringList{a} << true;
        QTest::newRow("more in file than announced")
            << QByteArray("1\r\n\"28 FF 4B 3A 51 00 00 C2\"\r\n\"x\"\r\n") << 1 << QStringList{a} << true;
        QTest::newRow("count 0") << QByteArray("0\r\n") << 0 << QStringList() << true;
        QTest::newRow("negative count") << QByteArray("-3\r\n\"x\"\r\n") << -3 << QStringList() << true;
        // There are two ways to be not whole: the file ends before the announced count, or an
        // entry fails the length check. In the second case the failing entry is still the last one
        // in the list, and the entries after it are not read.
        QTest::newRow("fewer than announced")
            << QByteArray("3\r\n\"28 FF 4B 3A 51 00 00 C2\"\r\n") << 3 << QStringList{a} << false;
        QTest::newRow("seven groups pass") << QByteArray("1\r\n\"28 FF 4B 3A 51 00 00\"\r\n") << 1
                                           << QStringList{"28 FF 4B 3A 51 00 00"} << true;
        QTest::newRow("six groups stop")
            << QByteArray("2\r\n\"28 FF 4B 3A 51 00\"\r\n\"28 01 02 03 04 00 00 A1\"\r\n") << 2
            << QStringList{"28 FF 4B 3A 51 00"} << false;
        QTest::newRow("empty entry stops")
            << QByteArray("2\r\n\"\"\r\n\"28 01 02 03 04 00 00 A1\"\r\n") << 2 << QStringList{""} << false;
        QTest::newRow("empty file") << QByteArray() << kNoCount << QStringList() << false;
        QTest::newRow("count not a number")
            << QByteArray("abc\r\n\"x\"\r\n") << kNoCount << QStringList() << false;
        QTest::newRow("count with fraction") << QByteArray("2.5\r\n") << kNoCount << QStringList() << false;
        // 32767 is the largest count a qint16 can hold, so 32768 gives no count at all instead of
        // wrapping to a negative one.
        QTest::newRow("count beyond 16 bits")
            << QByteArray("32768\r\n") << kNoCount << QStringList() << false;
    }
    void listRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, count);
        const SerialListRead r = readSerialList(file);
        QCOMPARE(r.count ? int(*r.count) : kNoCount, count);
        QTEST(r.entries, "entries");
        QTEST(r.whole, "whole");
    }

    // The announced count is reported unchanged while the entries end at 128, so a caller must go
    // by the size of the list and by whole, not by the count.
    void listReadStopsAt128()
    {
        QByteArray file = "200\r\n";
        for (int i = 0; i < 200; ++i)
            file += "\"28 FF 4B 3A 51 00 00 C2\"\r\n";
        const SerialListRead r = readSerialList(file);
        QCOMPARE(r.count, std::optional<qint16>(200));
        QCOMPARE(r.entries.size(), 128);
        QVERIFY(!r.whole);
    }
};

// No application object is created. That is enough as long as nothing tested here needs an event
// loop or widgets.
QTEST_APPLESS_MAIN(tst_SerialFrames)
#include "tst_serialframes.moc"
