#pragma once
// Frame builders and reply decoders of the acquisition commands.

namespace kx {
} // namespace kx
