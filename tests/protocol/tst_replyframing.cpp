// Cutting whole replies out of a connection's bytes, and the readings and checks of a reply.

#include "protocol/addressframes.h"
#include "protocol/codec.h"
#include "protocol/readings.h"
#include "protocol/replyframing.h"
#include "protocol/serialframes.h"
#include "protocol/temperature.h"

#include <QRandomGenerator>
#include <QTest>

using namespace kx;
using Kind = ReplyFramer::Piece::Kind;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Appends the CRC low byte first, the order the frames carry it in. Crc16() is given the size
// minus one, which is the index of the last body byte.
QByteArray withCrc(QByteArray body)
{
    const CrcBytes crc = Crc16(body, int(body.size()) - 1);
    return body.append(char(crc.low)).append(char(crc.high));
}

// A read reply of n readings 25.00, 25.01, ...
QByteArray readReply(uint8_t address, int n)
{
    QByteArray body;
    // The count byte keeps only the low eight bits: 40 readings give 80 (0x50), but 160 give 320,
    // which is sent as 0x40.
    body.append(char(address)).append(char(0x03)).append(char((2 * n) & 0xFF));
    for (int k = 0; k < n; ++k) {
        // Readings go out as hundredths of a degree, high byte first: 2500 is 09 C4.
        const int w = 2500 + k;
        body.append(char(w >> 8)).append(char(w & 0xFF));
    }
    return withCrc(body);
}

// Turns the pieces into one string, so a failed comparison shows kind, bytes and order together.
// An empty list gives an empty string, which is how a row says that nothing was handed out.
QString describe(const QList<ReplyFramer::Piece> &pieces)
{
    QStringList out;
    for (const auto &p : pieces)
        out << QStringLiteral("%1:%2")
                   .arg(p.kind == Kind::Whole    ? "whole"
                        : p.kind == Kind::BadCrc ? "bad"
                                                 : "incomplete")
                   .arg(QString::fromLatin1(p.bytes.toHex(' ')));
    return out.join(QStringLiteral(" | "));
}

} // namespace

// The framing tests drive a ReplyFramer in a set order: expect() names the request, feed() takes
// bytes as they arrive and returns the pieces that are settled, and flush() ends the wait and
// gives up what is still held.
class tst_ReplyFraming : public QObject {
    Q_OBJECT
private slots:
    void lengthOfEachReply_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<int>("rule");
        QTest::addColumn<int>("length");
        // The rules are kept as int, which the test data can store and print without registering
        // the enum.
        const int fixed = int(ReplyLength::Rule::Fixed), byCrc = int(ReplyLength::Rule::ByCrc),
                  more = int(ReplyLength::Rule::NeedMore);
        // Address, function and count take 3 bytes, the data 80 (0x50) and the CRC 2, together 85.
        QTest::newRow("read 40: byte count") << readFrame(2, 3, 1, 1, 40) << hex("02 03 50") << fixed << 85;
        // 160 readings are 320 bytes; the count byte holds its low byte, 0x40.
        QTest::newRow("read 160: count past a byte")
            << readFrame(2, 3, 1, 1, 160) << hex("02 03 40") << fixed << 325;
        // The count 04 does not fit the 40 readings asked for, so the reply's own byte decides: 3
        // + 4 + 2 = 9.
        QTest::newRow("read: a shorter count is taken as sent")
            << readFrame(2, 3, 1, 1, 40) << hex("02 03 04") << fixed << 9;
        QTest::newRow("read: count not yet there") << readFrame(2, 3, 1, 1, 40) << hex("02 03") << more << 0;
        QTest::newRow("read address") << readAddressFrame() << hex("07 25 02") << fixed << 7;
        // With the ByCrc rule the length is the fewest bytes a reply can have, not its exact size;
        // the end is where the CRC first matches.
        QTest::newRow("change address: by CRC") << changeAddressFrame(1, 2) << hex("02 06 0B") << byCrc << 6;
        QTest::newRow("search 3 channels") << autoSearchFrame(1, 1, 3) << hex("01 06 03") << fixed << 8;
        QTest::newRow("read-in") << readInFrame(1, 1, 1) << hex("01 22 08") << fixed << 13;
        // A serial number takes 8 bytes, so 20 of them make 160 (0xA0), and 165 with the head and
        // the CRC.
        QTest::newRow("read back 20") << readBackFrame(1, 1, 20) << hex("01 22 A0") << fixed << 165;
        QTest::newRow("write: by CRC") << writeSerialFrame(1, 1, 3, {}) << hex("01 22 0C") << byCrc << 6;
        // 0x83 is the read function 0x03 with its top bit set. An exception is address, function,
        // one code byte and the CRC, whatever amount of data was requested.
        QTest::newRow("exception") << readFrame(2, 3, 1, 1, 40) << hex("02 83") << fixed << 5;
        // The function code in the reply comes before the one in the request, so a counted read
        // reply is still measured by its count.
        QTest::newRow("foreign read while a write waits")
            << writeSerialFrame(1, 1, 3, {}) << hex("01 03 04") << fixed << 9;
        // An empty request stands for bytes that nobody asked for; the length then rests on the
        // reply's start alone.
        QTest::newRow("nobody asked: counted") << QByteArray() << hex("01 25 02") << fixed << 7;
        QTest::newRow("nobody asked: by CRC") << QByteArray() << hex("01 22 08") << byCrc << 5;
        QTest::newRow("one byte") << readFrame(2, 3, 1, 1, 40) << hex("02") << more << 0;
    }
    void lengthOfEachReply()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, start);
        QFETCH(int, rule);
        QFETCH(int, length);
        const ReplyLength rl = replyLength(request, start.constData(), start.size());
        QCOMPARE(int(rl.rule), rule);
        QCOMPARE(rl.length, length);
    }

    // Every way the bytes of replies can arrive: the pieces the framer hands out.
    void framing_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QList<QByteArray>>("arrivals");
        QTest::addColumn<QString>("expected");
        const QByteArray req = readFrame(2, 3, 1, 1, 2);
        const QByteArray r1 = readReply(2, 2);
        // Both replies are 9 bytes long but differ in their data, so the expected string also
        // shows that they come out in order.
        const QByteArray r2 = withCrc(hex("02 03 04 00 05 FF F6"));
        const QString w1 = QStringLiteral("whole:") + QString::fromLatin1(r1.toHex(' '));
        const QString w2 = QStringLiteral("whole:") + QString::fromLatin1(r2.toHex(' '));
        QTest::newRow("whole") << req << QList<QByteArray>{r1} << w1;
        QTest::newRow("two in one") << req << QList<QByteArray>{r1 + r2} << w1 + " | " + w2;
        // The first arrival ends with the address, function and count of the second reply: its
        // length is known by then, but it has to wait for its data.
        QTest::newRow("one and a half, then the rest")
            << req << QList<QByteArray>{r1 + r2.left(3), r2.mid(3)} << w1 + " | " + w2;
        // One flipped bit in the last CRC byte leaves the count intact, so the damaged reply is
        // still cut at 9 bytes and the next one starts in the right place.
        QByteArray bad = r1;
        bad[bad.size() - 1] = char(bad.back() ^ 0x01);
        QTest::newRow("bad CRC, then a good one")
            << req << QList<QByteArray>{bad + r2}
            << "bad:" + QString::fromLatin1(bad.toHex(' ')) + " | " + w2;
        // A CRC of 00 00 is checked like other values and must not pass as "no CRC given".
        QByteArray zeroCrc = r1;
        zeroCrc[zeroCrc.size() - 2] = 0;
        zeroCrc[zeroCrc.size() - 1] = 0;
        QTest::newRow("CRC 00 00") << req << QList<QByteArray>{zeroCrc}
                                   << "bad:" + QString::fromLatin1(zeroCrc.toHex(' '));
        QTest::newRow("junk before") << req << QList<QByteArray>{hex("AA BB CC") + r1}
                                     << "bad:aa bb cc | " + w1;
        // The junk comes out as a single bad piece, and the four bytes of the reply behind it are
        // kept for the next arrival.
        QTest::newRow("junk before, reply split")
            << req << QList<QByteArray>{hex("AA BB CC") + r1.left(4), r1.mid(4)} << "bad:aa bb cc | " + w1;
        const QByteArray exc = withCrc(hex("02 83 02"));
        QTest::newRow("exception, then a reply")
            << req << QList<QByteArray>{exc + r1}
            << "whole:" + QString::fromLatin1(exc.toHex(' ')) + " | " + w1;
        const QByteArray ack = withCrc(hex("01 22 0C 28 03"));
        // Two acks of 7 bytes arrive as 14. The cut has to fall at the first matching CRC, or they
        // would come out as one piece.
        QTest::newRow("write ack cut by CRC, two in one")
            << writeSerialFrame(1, 1, 3, {}) << QList<QByteArray>{ack + ack}
            << "whole:" + QString::fromLatin1(ack.toHex(' ')) +
                   " | whole:" + QString::fromLatin1(ack.toHex(' '));
        // Five of nine bytes are no piece yet. They stay pending, since this test does not call
        // flush().
        QTest::newRow("half only") << req << QList<QByteArray>{r1.left(5)} << QString();
        // A late answer of another command of the module asked is a reply; the same bytes from
        // another address are junk, however their CRC comes out.
        const QByteArray lateAck = withCrc(hex("02 22 0C 28 03"));
        QTest::newRow("late write ack of the module asked")
            << req << QList<QByteArray>{lateAck} << "whole:" + QString::fromLatin1(lateAck.toHex(' '));
        const QByteArray junk = withCrc(hex("07 55 01 05 06"));
        QTest::newRow("junk whose CRC happens to match")
            << req << QList<QByteArray>{junk + r1}
            << "bad:" + QString::fromLatin1(junk.toHex(' ')) + " | " + w1;
        const QByteArray search = withCrc(hex("01 06 03 01 02 03"));
        // One channel was asked for, which would make 3 + 1 + 2 = 6 bytes, and the first arrival
        // is just that long. The count byte says 3, so the framer must wait for all 8.
        QTest::newRow("search answering more channels than asked")
            << autoSearchFrame(1, 1, 1) << QList<QByteArray>{search.left(6), search.mid(6)}
            << "whole:" + QString::fromLatin1(search.toHex(' '));
    }
    void framing()
    {
        QFETCH(QByteArray, request);
        QFETCH(QList<QByteArray>, arrivals);
        QFETCH(QString, expected);
        ReplyFramer framer;
        framer.expect(request);
        QList<ReplyFramer::Piece> pieces;
        for (const QByteArray &a : arrivals)
            pieces += framer.feed(a);
        QCOMPARE(describe(pieces), expected);
    }

    // A reply cut at every offset, and one fed a byte at a time, comes out whole exactly once.
    void splitAnywhere()
    {
        const QByteArray req = readFrame(2, 3, 1, 1, 40);
        const QByteArray reply = readReply(2, 40);
        for (int cut = 1; cut < reply.size(); ++cut) {
            // A fresh framer for each cut keeps bytes of one round from helping or spoiling the
            // next.
            ReplyFramer framer;
            framer.expect(req);
            auto pieces = framer.feed(reply.left(cut));
            QVERIFY2(pieces.isEmpty(), qPrintable(QString::number(cut)));
            pieces = framer.feed(reply.mid(cut));
            QCOMPARE(pieces.size(), 1);
            QCOMPARE(pieces[0].kind, Kind::Whole);
            QCOMPARE(pieces[0].bytes, reply);
        }
        ReplyFramer framer;
        framer.expect(req);
        QList<ReplyFramer::Piece> pieces;
        for (char c : reply)
            pieces += framer.feed(QByteArray(1, c));
        QCOMPARE(describe(pieces), QStringLiteral("whole:") + QString::fromLatin1(reply.toHex(' ')));
        QVERIFY(framer.pending().isEmpty());
    }

    void flushAtTheEndOfTheWait()
    {
        ReplyFramer framer;
        framer.expect(readFrame(2, 3, 1, 1, 40));
        QVERIFY(framer.feed(readReply(2, 40).left(30)).isEmpty());
        auto left = framer.flush();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0].kind, Kind::Incomplete);
        QCOMPARE(left[0].bytes.size(), 30);
        // flush() empties the framer, so a second call has nothing left to give and the same
        // framer can take the next request.
        QVERIFY(framer.flush().isEmpty());
        // Seven bytes of a write ack whose CRC never matches: enough for a reply, so a CRC failure.
        framer.expect(writeSerialFrame(1, 1, 3, {}));
        QVERIFY(framer.feed(hex("01 22 0C 28 03 00 00")).isEmpty());
        left = framer.flush();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0].kind, Kind::BadCrc);
        // A read back of two serial numbers where three were asked for is whole once the wait
        // is over, and only then.
        framer.expect(readBackFrame(1, 1, 3));
        // The count 0x10 means 16 bytes, two serial numbers of 8, where three would have been 24.
        // The frame is 21 bytes long with a correct CRC.
        const QByteArray two = withCrc(hex("01 22 10 28 01 02 03 04 00 00 A1 28 11 12 13 14 00 00 B2"));
        QVERIFY(framer.feed(two).isEmpty());
        left = framer.flush();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0].kind, Kind::Whole);
        QCOMPARE(left[0].bytes, two);
    }

    // 64 KiB of junk: nothing grows past the longest reply, a reply behind it still comes whole.
    void garbageBurst()
    {
        ReplyFramer framer;
        const QByteArray req = readFrame(2, 3, 1, 1, 160);
        framer.expect(req);
        // The fixed seed gives the same junk on each run, so a failure can be repeated.
        QRandomGenerator rng(7);
        qsizetype handedOut = 0;
        for (int chunk = 0; chunk < 64; ++chunk) {
            QByteArray junk(1024, '\0');
            for (char &c : junk)
                c = char(rng.bounded(256));
            for (const auto &p : framer.feed(junk)) {
                // Random bytes may form a frame with a correct CRC by chance. A whole piece is
                // therefore allowed here, but only if its CRC really matches.
                QVERIFY(p.kind != Kind::Whole || crcMatches(p.bytes));
                handedOut += p.bytes.size();
            }
            // The longest reply is 160 readings: 320 data bytes plus 3 in front and 2 of CRC.
            QVERIFY(framer.pending().size() <= 5 + 320);
        }
        // Drops the tail of the junk, so the reply that follows is not read as the continuation of
        // a half frame.
        framer.flush();
        const auto pieces = framer.feed(readReply(2, 160));
        QCOMPARE(pieces.size(), 1);
        QCOMPARE(pieces[0].kind, Kind::Whole);
    }

    // The name is derived from the request bytes alone. Read-in, read-back and write names pad
    // their numbers to two digits ("02通道 07#位置"), while the read and search names do not.
    void commandNames_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("name");
        QTest::newRow("read") << readFrame(1, 3, 3, 1, 40) << QStringLiteral("读温度 通道3");
        QTest::newRow("read address") << readAddressFrame() << QStringLiteral("读取地址");
        QTest::newRow("change address") << changeAddressFrame(1, 5) << QStringLiteral("修改地址 1→5");
        QTest::newRow("search") << autoSearchFrame(1, 2, 3) << QStringLiteral("自动搜索 通道2起3个");
        QTest::newRow("read-in") << readInFrame(1, 2, 7) << QStringLiteral("手动读入 02通道 07#位置");
        QTest::newRow("read back") << readBackFrame(1, 1, 20) << QStringLiteral("读序列号 01通道 20个");
        QTest::newRow("write") << writeSerialFrame(1, 1, 5, {}) << QStringLiteral("写序列号 01通道 05#位置");
    }
    void commandNames()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QString, name);
        QCOMPARE(commandName(frame), name);
    }

    void readingsOfAReply()
    {
        // The count 0x0C is 12 bytes, six readings: 0x09D0 is 2512, 0xBAD2 means not connected and
        // 0xB492 not recognised. 0xFFFF comes out as 0, not as -1.
        const QByteArray reply = withCrc(hex("02 03 0C 09 D0 BA D2 B4 92 FF FF 9C 41 80 00"));
        const QList<Reading> r = decodeReadings(reply, 160);
        QCOMPARE(r.size(), 6);
        QCOMPARE(r[0], (Reading{1, Reading::State::Temperature, 2512}));
        QCOMPARE(r[1].state, Reading::State::NotConnected);
        QCOMPARE(r[2].state, Reading::State::NotRecognised);
        QCOMPARE(r[3].hundredths, 0);
        // 0x9C41 is 40001 and counts as negative: 40001 - 65536 = -25535. 0x8000 on the next line
        // stays positive, so this is not plain two's complement.
        QCOMPARE(r[4].hundredths, -25535);
        QCOMPARE(r[5].hundredths, 32768);
        // The second argument caps the readings taken; the 160 passed above was more than the
        // reply held and added none.
        QCOMPARE(decodeReadings(reply, 2).size(), 2);
        // The grid's texts and these numbers never disagree.
        for (int w = 0; w < 65536; w += 7) {
            const Reading x = readingOf(uint16_t(w), 1);
            const QString t = temperatureText(uint16_t(w));
            if (x.state == Reading::State::Temperature)
                QCOMPARE(QString::number(x.celsius(), 'f', 2), t);
            else
                QCOMPARE(stateText(x.state), t);
        }
    }

    void suspectReadings_data()
    {
        QTest::addColumn<QList<double>>("readings"); // one every 3 s
        QTest::addColumn<QString>("marks");          // S for a suspect reading, . otherwise
        QTest::newRow("steady") << QList<double>{25, 25.1, 25.2} << QStringLiteral("...");
        QTest::newRow("85 at power-on") << QList<double>{85, 25, 25.1} << QStringLiteral("S..");
        QTest::newRow("85 after a power-on reset mid-run")
            << QList<double>{25, 85, 25} << QStringLiteral(".S.");
        // 85 is suspect as a first value or after a leap, but not when the readings climb to it:
        // here the last step is only 0.8.
        QTest::newRow("85 reached by heating") << QList<double>{80, 84.2, 85} << QStringLiteral("...");
        // The return to 25 is not marked although it lies 15 below the value before it, because it
        // agrees with the last good reading.
        QTest::newRow("spike and back") << QList<double>{25, 40, 25} << QStringLiteral(".S.");
        // Only the first value at the new level is marked. 40.1 agrees with the suspect 40, so the
        // step is accepted from there on.
        QTest::newRow("step that stays") << QList<double>{25, 40, 40.1, 40.2} << QStringLiteral(".S..");
        QTest::newRow("falling jump") << QList<double>{25, 10} << QStringLiteral(".S");
        // A difference of exactly 10 degrees passes; the limit has to be exceeded.
        QTest::newRow("exactly the allowed jump") << QList<double>{25, 35} << QStringLiteral("..");
    }
    void suspectReadings()
    {
        QFETCH(QList<double>, readings);
        QFETCH(QString, marks);
        // The memory carries what judgeReading() knows of the earlier readings from one call to
        // the next, so each row starts with a new one.
        SensorMemory m;
        QString got;
        // Times are in milliseconds, so the 3000 added per reading is 3 s. The value needs 64
        // bits.
        qint64 t = 1'800'000'000'000;
        for (double c : readings) {
            got += judgeReading(m, c, t) ? u'S' : u'.';
            t += 3000;
        }
        QCOMPARE(got, marks);
    }

    void jumpsCountOnlyWithinTenMinutes()
    {
        SensorMemory m;
        const qint64 t = 1'800'000'000'000;
        QVERIFY(!judgeReading(m, 25, t));
        // A rise of 35 degrees passes because exactly ten minutes have gone by, which is already
        // outside the window.
        QVERIFY(!judgeReading(m, 60, t + 10 * 60 * 1000));
        // One minute after the 60 the fall to 20 is inside the window again. The verdict names the
        // accepted 60.00, not the 25 before it.
        const SuspectVerdict v = judgeReading(m, 20, t + 11 * 60 * 1000);
        QCOMPARE(v.suspicion, Suspicion::Jump);
        QCOMPARE(v.text(), QStringLiteral("可疑：10分钟内由60.00跳变到20.00"));
    }
};

// No application object is created, which is enough as long as the tests install no translator and
// need no event loop.
QTEST_APPLESS_MAIN(tst_ReplyFraming)
#include "tst_replyframing.moc"
