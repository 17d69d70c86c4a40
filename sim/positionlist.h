#pragma once
// The text form of a set of sensor positions on the simulator's command line:
// "1:5,2:7-9" is channel 1 position 5 and channel 2 positions 7, 8 and 9.

#include <QPair>
#include <QSet>
#include <QString>

namespace kx::sim {

// Entries "channel:position" or "channel:first-last" separated by commas, blanks allowed
// around them; numbers 1 to 255. An empty text is the empty set. On an error *positions is
// left unchanged and *error names the entry.
bool parsePositionList(const QString &text, QSet<QPair<int, int>> *positions, QString *error = nullptr);

} // namespace kx::sim
