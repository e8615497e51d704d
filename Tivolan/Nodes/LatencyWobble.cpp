/*
 * Computes displayed latencies that vary by seed without any stored state. displayBase scales the
 * real value, slotSeed makes a seed from tick and salt, and wobble shifts a base by it.
 */
#include "Nodes/LatencyWobble.h"

#include "Nodes/LatencyMath.h"

#include <algorithm>
#include <cmath>

namespace LatencyWobble {

std::int64_t displayBase(std::int64_t realMs, std::int64_t divisor) {
  const std::int64_t value =
      divisor >= 2 ? LatencyMath::roundHalfAway(static_cast<double>(realMs) / static_cast<double>(divisor)) : realMs;
  return std::max<std::int64_t>(1, value);
}

std::int64_t wobble(std::int64_t base, std::int64_t seed) {
  const std::int64_t amplitude = std::max<std::int64_t>(1, LatencyMath::roundHalfAway(static_cast<double>(base) * 0.1));
  // Unsigned, so the additions and multiplications wrap instead of overflowing.
  std::uint64_t z = static_cast<std::uint64_t>(seed);
  z += 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  z ^= z >> 31;
  const double fraction = static_cast<double>(z % 1000000ULL) / 1000000.0;
  const double span = 2.0 * static_cast<double>(amplitude) + 1.0;
  // For base 200 the amplitude is 20 and the span 41; the fraction stays below 1, so floor gives 0
  // to 40 and the offset is -20 to 20.
  const std::int64_t offset = static_cast<std::int64_t>(std::floor(span * fraction)) - amplitude;
  return std::max<std::int64_t>(1, LatencyMath::saturatingAdd(base, offset));
}

std::int64_t slotSeed(std::int64_t tick, std::int64_t salt) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(tick) * 7919ULL + static_cast<std::uint64_t>(salt));
}

}  // namespace LatencyWobble
