#pragma once
// Frames of the address commands, the reading of their replies, and the one-line module
// settings file with the checks its save makes.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace kx {

// Every module answers frames sent to this address, whatever its own address is.
inline constexpr uint8_t kWildcardAddress = 250;
inline constexpr uint8_t kReadAddressFunction = 0x25;
inline constexpr uint8_t kChangeAddressFunction = 0x06;
inline constexpr uint8_t kChangeAddressSubFunction = 0x0B;

// FA 25 02 00 00 01 99 FE: always the same eight bytes.
QByteArray readAddressFrame();
// <old> 06 0B 00 00 <new> CRC.
QByteArray changeAddressFrame(uint8_t oldAddress, uint8_t newAddress);

// Byte 3 of a reply whose byte 1 is functionCode; nothing for another function code or a
// reply too short to hold byte 3. Length beyond that, byte 0 and the CRC are not looked at.
std::optional<uint8_t> reportedAddress(const QByteArray &reply, uint8_t functionCode);

// "1,1,40,1" CR LF: the fields in the order the file keeps them.
QByteArray moduleSettingsLine(qint16 defaultAddress, qint16 channelCount, qint16 sensorsPerChannel,
                              qint16 moduleCount);

// The texts of the four boxes of the module settings group.
struct ModuleSettingsBoxes {
    QString defaultAddress;    // txtDoADDress
    QString moduleCount;       // txtModuleNum
    QString channelCount;      // txtChnnelNum
    QString sensorsPerChannel; // txtMaxofSensor
};

struct ModuleSettingsRefusal {
    enum class Kind {
        NotANumber, // a box message titled "软件提示"
        OutOfRange, // a range message under the application title
    };
    Kind kind;
    QString text;
};

// The save's checks in their order, channels, address, sensors, then the module count, which
// only has to fit the 16-bit field the reader takes it into. The range checks use the number
// as typed (2.7 channels pass); the line receives the whole numbers, rounded down.
struct ModuleSettingsCheck {
    std::optional<ModuleSettingsRefusal> refusal; // the first check that failed
    QByteArray line;                              // empty when refused
};
ModuleSettingsCheck checkModuleSettings(const ModuleSettingsBoxes &boxes);

} // namespace kx
