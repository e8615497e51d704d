#pragma once
#include <cstdint>
#include <span>

#include "protocol/Result.h"

namespace vesk::crypto {
// Fills out from the kernel's CSPRNG (getrandom); fails only if the kernel refuses.
Error RandomBytes(std::span<std::uint8_t> out);
}  // namespace vesk::crypto
