#include "serials/writeacks.h"

#include "protocol/replyframing.h"

namespace kx {

std::optional<int> answeredPosition(const QByteArray &reply)
{
    if (reply.size() != 7 || uint8_t(reply[1]) != 0x22 || uint8_t(reply[2]) != 0x0C || !crcMatches(reply))
        return std::nullopt;
    return int(uint8_t(reply[4]));
}

} // namespace kx
