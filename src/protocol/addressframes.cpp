#include "protocol/addressframes.h"

namespace kx {
} // namespace kx
