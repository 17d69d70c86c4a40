/*
 * Converts module ids to and from their "address-number" text and holds the strict number reader
 * that the rule and name parsers share.
 */
#include "rules/moduleid.h"

#include "protocol/networks.h"

namespace kx {

QString ModuleId::key() const
{
    return ipv4Text(ipv4) + u'-' + QString::number(address);
}

std::optional<ModuleId> ModuleId::fromKey(QStringView text)
{
    const qsizetype dash = text.lastIndexOf(u'-');
    if (dash < 0)
        return std::nullopt;
    const auto ip = parseIpv4(text.left(dash));
    const auto address = strictNumber(text.mid(dash + 1), 0, 255);
    if (!ip || !address)
        return std::nullopt;
    return ModuleId{*ip, *address};
}

std::optional<int> strictNumber(QStringView text, int min, int max)
{
    // At most nine digits, so v cannot overflow an int: 999999999 is below 2147483647. "0" passes,
    // "01" does not, which leaves one spelling per number.
    if (text.isEmpty() || text.size() > 9 || (text.size() > 1 && text[0] == u'0'))
        return std::nullopt;
    int v = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        v = v * 10 + (c.unicode() - '0');
    }
    if (v < min || v > max)
        return std::nullopt;
    return v;
}

} // namespace kx
