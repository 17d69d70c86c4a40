#include "protocol/serialframes.h"

namespace kx {
} // namespace kx
