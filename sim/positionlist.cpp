#include "sim/positionlist.h"

#include <QStringList>

namespace kx::sim {

namespace {

bool byteNumber(const QString &text, int *value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok || v < 1 || v > 255)
        return false;
    *value = v;
    return true;
}

} // namespace

bool parsePositionList(const QString &text, QSet<QPair<int, int>> *positions, QString *error)
{
    QSet<QPair<int, int>> result;
    if (!text.trimmed().isEmpty()) {
        for (const QString &raw : text.split(u',')) {
            const QString entry = raw.trimmed();
            const qsizetype colon = entry.indexOf(u':');
            int channel = 0;
            int first = 0;
            int last = 0;
            bool ok = colon > 0 && byteNumber(entry.left(colon), &channel);
            if (ok) {
                const QString range = entry.mid(colon + 1);
                const qsizetype dash = range.indexOf(u'-');
                if (dash < 0) {
                    ok = byteNumber(range, &first);
                    last = first;
                } else {
                    ok = byteNumber(range.left(dash), &first) && byteNumber(range.mid(dash + 1), &last) &&
                         first <= last;
                }
            }
            if (!ok) {
                if (error)
                    *error = QStringLiteral("bad position \"%1\": expected channel:position or "
                                            "channel:first-last, numbers 1 to 255")
                                 .arg(entry);
                return false;
            }
            for (int position = first; position <= last; ++position)
                result.insert({channel, position});
        }
    }
    *positions = result;
    return true;
}

} // namespace kx::sim
