/*
 * Builds the address commands, picks the address out of their replies, and turns four typed
 * settings into one line of text. checkModuleSettings() tests the boxes one by one and stops at
 * the first failure with its message; when all pass, it hands the whole numbers to
 * moduleSettingsLine().
 */
#include "protocol/addressframes.h"

#include "protocol/boxnumber.h"
#include "protocol/codec.h"
#include "protocol/settingsformat.h"

#include <QCoreApplication>

#include <cmath>

namespace kx {

namespace {

// A row of the table in checkModuleSettings(). The label and message are source texts, translated
// only when a refusal is built. The text pointer leads into the caller's boxes, so a row must not
// outlive them.
struct RangeCheck {
    const QString *text;
    const char *label;
    int min;
    int max;
    const char *message;
};

} // namespace

QByteArray readAddressFrame()
{
    return commandFrame(kWildcardAddress, kReadAddressFunction, 0x02, 0x00, 0x00, 0x01);
}

QByteArray changeAddressFrame(uint8_t oldAddress, uint8_t newAddress)
{
    return commandFrame(oldAddress, kChangeAddressFunction, kChangeAddressSubFunction, 0x00, 0x00, newAddress);
}

std::optional<uint8_t> reportedAddress(const QByteArray &reply, uint8_t functionCode)
{
    if (reply.size() < 4 || uint8_t(reply[1]) != functionCode)
        return std::nullopt;
    // The cast keeps high bytes positive where char is signed: FA is read as 250, not -6.
    return uint8_t(reply[3]);
}

QByteArray moduleSettingsLine(qint16 defaultAddress, qint16 channelCount, qint16 sensorsPerChannel,
                              qint16 moduleCount)
{
    return formatSettingsRecord({SettingsField::number(defaultAddress), SettingsField::number(channelCount),
                                 SettingsField::number(sensorsPerChannel),
                                 SettingsField::number(moduleCount)});
}

ModuleSettingsCheck checkModuleSettings(const ModuleSettingsBoxes &boxes)
{
    using Kind = ModuleSettingsRefusal::Kind;
    // The results in whole[] follow the order of these rows: 0 channels, 1 address, 2 sensors.
    // Moving a row also means changing the indexes in the moduleSettingsLine() call.
    const RangeCheck checks[] = {
        {&boxes.channelCount, QT_TRANSLATE_NOOP("kx::ModuleSettings", "通道数"), 1, 10,
         QT_TRANSLATE_NOOP("kx::ModuleSettings", "模块通道数最大为1，最大为10，请检查后再保存")},
        {&boxes.defaultAddress, QT_TRANSLATE_NOOP("kx::ModuleSettings", "默认操作设备地址"), 1, 250,
         QT_TRANSLATE_NOOP("kx::ModuleSettings", "设备地址最小值为1，最大为250，请检查后再保存")},
        {&boxes.sensorsPerChannel, QT_TRANSLATE_NOOP("kx::ModuleSettings", "每个通道支持传感器数"), 1, 160,
         QT_TRANSLATE_NOOP("kx::ModuleSettings", "一个通道最多接传感器数为160，最少为1，请检查后再保存")},
    };
    ModuleSettingsCheck result;
    qint16 whole[3] = {};
    for (int i = 0; i < 3; ++i) {
        const RangeCheck &c = checks[i];
        const auto number = boxNumber(*c.text);
        if (!number) {
            result.refusal = {
                Kind::NotANumber,
                boxRangeMessage(QCoreApplication::translate("kx::ModuleSettings", c.label), c.min, c.max)};
            return result;
        }
        // The limits are held against the unrounded number, so 10.5 channels are refused although
        // they would round down to 10.
        if (*number < c.min || *number > c.max) {
            result.refusal = {Kind::OutOfRange, QCoreApplication::translate("kx::ModuleSettings", c.message)};
            return result;
        }
        whole[i] = qint16(std::floor(*number));
    }
    // Here rounding comes before the range check, so 32767.9 passes as 32767. A number outside the
    // range is refused as NotANumber, not as OutOfRange.
    const auto modules = boxWhole(boxes.moduleCount, Rounding::Down);
    if (!modules || *modules < -32768 || *modules > 32767) {
        result.refusal = {
            Kind::NotANumber,
            boxRangeMessage(QCoreApplication::translate("kx::ModuleSettings", "模块总数"), -32768, 32767)};
        return result;
    }
    // Address 5, 2 channels, 40 sensors and 3 modules are passed on as 5, 2, 40, 3.
    result.line = moduleSettingsLine(whole[1], whole[0], whole[2], qint16(*modules));
    return result;
}

} // namespace kx
