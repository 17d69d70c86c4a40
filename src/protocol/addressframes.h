#pragma once
// Frame builders and reply decoders of the config commands.

namespace kx {
} // namespace kx
