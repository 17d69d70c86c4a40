#pragma once
// Frame builders and reply decoders of the serials commands.

namespace kx {
} // namespace kx
