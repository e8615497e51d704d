#pragma once

#include <cstdint>

// Colour tone of a latency, best first.
enum class LatencyTone { good, mid, bad, none };

// good below 300 ms (negative included), mid from 300, bad from 600.
constexpr LatencyTone latencyTier(std::int64_t ms) {
  if (ms >= 600) return LatencyTone::bad;
  if (ms >= 300) return LatencyTone::mid;
  return LatencyTone::good;
}
