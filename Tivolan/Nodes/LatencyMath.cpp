/*
 * Provides rounding, saturating arithmetic and the local latency built on them.
 */
#include "Nodes/LatencyMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace LatencyMath {
namespace {
constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
}  // namespace

std::int64_t roundHalfAway(double value) {
  const double rounded = std::round(value);  // std::round rounds halves away from zero
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(rounded)) return 0;
  // The bound is 2^63, one above kMax, since a double cannot hold kMax exactly.
  if (rounded >= 9223372036854775808.0) return kMax;
  if (rounded < -9223372036854775808.0) return kMin;
  return static_cast<std::int64_t>(rounded);
}

std::int64_t saturatingSub(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  if (!__builtin_sub_overflow(a, b, &out)) return out;
  // Subtracting overflows upwards only for a negative b: kMax - (-1) stays at kMax.
  return b < 0 ? kMax : kMin;
}

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  if (!__builtin_add_overflow(a, b, &out)) return out;
  return b > 0 ? kMax : kMin;
}

std::int64_t localLatency(std::int64_t totalMs, std::int64_t serverMs) {
  // A total of 40 and a server part of 55 give -15, raised to 1.
  return std::max<std::int64_t>(1, saturatingSub(totalMs, serverMs));
}

std::optional<std::int64_t> localLatency(const Server& server) {
  if (!server.pingStatus.isResult() || !server.serverLatencyMs) return std::nullopt;
  return localLatency(server.pingStatus.value(), *server.serverLatencyMs);
}

}  // namespace LatencyMath
