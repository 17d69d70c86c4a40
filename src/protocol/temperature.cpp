#include "protocol/temperature.h"

namespace kx {
} // namespace kx
