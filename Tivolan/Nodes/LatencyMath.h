#pragma once

#include "Nodes/Server.h"

#include <cstdint>
#include <optional>

// Arithmetic shared by the latency rules. Latencies are 64-bit; service-reported values near the
// limits saturate instead of overflowing.
namespace LatencyMath {

// Nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3), clamped to the 64-bit range.
std::int64_t roundHalfAway(double value);
std::int64_t saturatingSub(std::int64_t a, std::int64_t b);
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b);
// The local leg max(1, total - server).
std::int64_t localLatency(std::int64_t totalMs, std::int64_t serverMs);
// The local latency of a server with both a measured total and a reported server latency.
std::optional<std::int64_t> localLatency(const Server& server);

}  // namespace LatencyMath
