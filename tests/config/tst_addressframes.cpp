#include "protocol/addressframes.h"

#include <QTest>

using namespace kx;

class tst_AddressFrames : public QObject {
    Q_OBJECT
private slots:
    void frames_data();
    void frames();
    void reportedAddress_data();
    void reportedAddress();
    void settingsCheck_data();
    void settingsCheck();
};

void tst_AddressFrames::frames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("read through the wildcard")
        << readAddressFrame() << QByteArray::fromHex("FA 25 02 00 00 01 99 FE");
    QTest::newRow("change 1 to 2") << changeAddressFrame(1, 2)
                                   << QByteArray::fromHex("01 06 0B 00 00 02 0A 2F");
    QTest::newRow("change 1 to 5") << changeAddressFrame(1, 5)
                                   << QByteArray::fromHex("01 06 0B 00 00 05 4B ED");
    QTest::newRow("from the wildcard")
        << changeAddressFrame(250, 7) << QByteArray::fromHex("FA 06 0B 00 00 07 DF A7");
    QTest::newRow("byte ends 255 and 0")
        << changeAddressFrame(255, 0) << QByteArray::fromHex("FF 06 0B 00 00 00 9E 30");
    QTest::newRow("byte ends 0 and 255")
        << changeAddressFrame(0, 255) << QByteArray::fromHex("00 06 0B 00 00 FF CA 7F");
}

void tst_AddressFrames::frames()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, expected);
    QCOMPARE(frame.toHex(' '), expected.toHex(' '));
}

void tst_AddressFrames::reportedAddress_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("address"); // -1: none

    QTest::newRow("read reply, CRC not looked at") << QByteArray::fromHex("01 25 02 07 00") << 0x25 << 7;
    QTest::newRow("change reply, address 0") << QByteArray::fromHex("05 06 0B 00 00 05 00 00") << 0x06 << 0;
    QTest::newRow("byte 3 at 255, byte 0 ignored") << QByteArray::fromHex("09 25 02 FF") << 0x25 << 255;
    QTest::newRow("long reply") << QByteArray::fromHex("01 25 02 0C 00 00 00 00 00 00 00 00") << 0x25 << 12;
    QTest::newRow("change reply to a read") << QByteArray::fromHex("01 06 0B 05 00 05 00 00") << 0x25 << -1;
    QTest::newRow("read reply to a change") << QByteArray::fromHex("01 25 02 07 00") << 0x06 << -1;
    QTest::newRow("error answer") << QByteArray::fromHex("01 A5 01 07 00") << 0x25 << -1;
    QTest::newRow("three bytes") << QByteArray::fromHex("01 25 02") << 0x25 << -1;
    QTest::newRow("two bytes") << QByteArray::fromHex("01 06") << 0x06 << -1;
    QTest::newRow("one byte") << QByteArray::fromHex("25") << 0x25 << -1;
    QTest::newRow("empty") << QByteArray() << 0x25 << -1;
}

void tst_AddressFrames::reportedAddress()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, function);
    QFETCH(int, address);
    const auto got = kx::reportedAddress(reply, uint8_t(function));
    QCOMPARE(got ? int(*got) : -1, address);
}

namespace {
const QString kChannelRange = QStringLiteral("模块通道数最大为1，最大为10，请检查后再保存");
const QString kAddressRange = QStringLiteral("设备地址最小值为1，最大为250，请检查后再保存");
const QString kSensorRange = QStringLiteral("一个通道最多接传感器数为160，最少为1，请检查后再保存");
} // namespace

void tst_AddressFrames::settingsCheck_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("modules");
    QTest::addColumn<QString>("channels");
    QTest::addColumn<QString>("sensors");
    QTest::addColumn<QByteArray>("line");   // empty: refused
    QTest::addColumn<bool>("rangeMessage"); // refused with a range message, not a box message
    QTest::addColumn<QString>("message");

    auto ok = [](const char *tag, const char *a, const char *m, const char *c, const char *s,
                 const char *line) {
        QTest::newRow(tag) << QString::fromUtf8(a) << QString::fromUtf8(m) << QString::fromUtf8(c)
                           << QString::fromUtf8(s) << QByteArray(line) << false << QString();
    };
    auto refused = [](const char *tag, const char *a, const char *m, const char *c, const char *s, bool range,
                      const QString &message) {
        QTest::newRow(tag) << QString::fromUtf8(a) << QString::fromUtf8(m) << QString::fromUtf8(c)
                           << QString::fromUtf8(s) << QByteArray() << range << message;
    };

    ok("design texts", "1", "1", "1", "40", "1,1,40,1\r\n");
    ok("field order address, channels, sensors, modules", "5", "3", "4", "40", "5,4,40,3\r\n");
    ok("fraction passes on its number, written rounded down", "1", "1", "2.7", "40", "1,2,40,1\r\n");
    ok("upper ends", "250", "1", "10", "160", "250,10,160,1\r\n");
    ok("lower ends", "1", "1", "1", "1", "1,1,1,1\r\n");
    ok("250.0 is 250", "250.0", "1", "1", "40", "250,1,40,1\r\n");
    ok("blanks around", " 7 ", "2 ", " 3", "40", "7,3,40,2\r\n");
    ok("module count not range-tested", "1", "1000", "1", "40", "1,1,40,1000\r\n");
    ok("module count 0", "1", "0", "1", "40", "1,1,40,0\r\n");
    ok("negative module count keeps its sign", "1", "-5.5", "1", "40", "1,1,40,-6\r\n");
    ok("module count at the 16-bit ends", "1", "32767.9", "1", "40", "1,1,40,32767\r\n");
    ok("module count lowest", "1", "-32768", "1", "40", "1,1,40,-32768\r\n");

    refused("channels 10.5", "1", "1", "10.5", "40", true, kChannelRange);
    refused("channels 11", "1", "1", "11", "40", true, kChannelRange);
    refused("channels 0.9", "1", "1", "0.9", "40", true, kChannelRange);
    refused("channels tested before the address", "300", "1", "0", "40", true, kChannelRange);
    refused("channels tested before the sensors", "1", "1", "0", "0", true, kChannelRange);
    refused("address 251", "251", "1", "1", "40", true, kAddressRange);
    refused("address 250.5", "250.5", "1", "1", "40", true, kAddressRange);
    refused("address 0.5", "0.5", "1", "1", "40", true, kAddressRange);
    refused("address tested before the sensors", "0", "1", "1", "161", true, kAddressRange);
    refused("sensors 161", "1", "1", "1", "161", true, kSensorRange);
    refused("sensors 0", "1", "1", "1", "0", true, kSensorRange);
    refused("sensors 160.5", "1", "1", "1", "160.5", true, kSensorRange);

    refused("channels empty", "1", "1", "", "40", false, QStringLiteral("请在“通道数”中输入1到10之间的数字"));
    refused("channels not a number before a bad address", "300", "1", "two", "40", false,
            QStringLiteral("请在“通道数”中输入1到10之间的数字"));
    refused("address not a number", "1a", "1", "1", "40", false,
            QStringLiteral("请在“默认操作设备地址”中输入1到250之间的数字"));
    refused("sensors not a number", "1", "1", "1", "4O", false,
            QStringLiteral("请在“每个通道支持传感器数”中输入1到160之间的数字"));
    refused("bad address before a module count that is no number", "251", "x", "1", "40", true,
            kAddressRange);
    const QString moduleMessage = QStringLiteral("请在“模块总数”中输入-32768到32767之间的数字");
    refused("module count not a number", "1", "many", "1", "40", false, moduleMessage);
    refused("module count empty", "1", "", "1", "40", false, moduleMessage);
    refused("module count above 16 bits", "1", "32768", "1", "40", false, moduleMessage);
    refused("module count below 16 bits", "1", "-32768.5", "1", "40", false, moduleMessage);
    refused("module count huge", "1", "1e20", "1", "40", false, moduleMessage);
}

void tst_AddressFrames::settingsCheck()
{
    QFETCH(QString, address);
    QFETCH(QString, modules);
    QFETCH(QString, channels);
    QFETCH(QString, sensors);
    QFETCH(QByteArray, line);
    QFETCH(bool, rangeMessage);
    QFETCH(QString, message);

    const ModuleSettingsCheck check = checkModuleSettings({address, modules, channels, sensors});
    QCOMPARE(check.line, line);
    QCOMPARE(check.refusal.has_value(), line.isEmpty());
    if (check.refusal) {
        QCOMPARE(check.refusal->kind == ModuleSettingsRefusal::Kind::OutOfRange, rangeMessage);
        QCOMPARE(check.refusal->text, message);
    }
}

QTEST_APPLESS_MAIN(tst_AddressFrames)
#include "tst_addressframes.moc"
