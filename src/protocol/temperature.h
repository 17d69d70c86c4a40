#pragma once
// Frame builders and reply decoders of the acquisition commands.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace kx {

// Reading words that carry a sensor state instead of a temperature.
inline constexpr uint16_t notConnectedWord = 0xBAD2;  // "未接"
inline constexpr uint16_t notRecognisedWord = 0xB492; // "未识"

// The 8-byte read: address, function, channel (start register high byte), start, 0, count,
// CRC low, CRC high.
QByteArray readFrame(uint8_t address, uint8_t function, uint8_t channel, uint8_t start, uint8_t count);

// The text one reading word shows: a temperature in hundredths with two decimals, or a state in
// the interface's language.
// Words above 40000 are negative (word - 65536); 0xFFFF reads 0.
QString temperatureText(uint16_t word);

// The texts for positions 1.. of a reply to a read: words from offset 3, high byte first, as
// many as MaxLength allows and as are followed by two more bytes. Nothing of the header or the
// CRC is checked; fewer than 6 bytes give no text.
QStringList DoData(const QByteArray &inx, int MaxLength);

} // namespace kx
