#pragma once

#include "Nodes/LatencyOutcome.h"
#include "Nodes/ReferenceDate.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

// The cached latency of one node.
struct LatencyEntry {
  std::optional<std::int64_t> displayMs;  // absent for an unavailable outcome
  std::optional<std::int64_t> minMs;
  ReferenceDate measuredAt;

  bool operator==(const LatencyEntry&) const = default;

  static LatencyEntry from(const LatencyOutcome& outcome, ReferenceDate at);

  nlohmann::json toJson() const;
  // Throws DecodingError; "measuredAt" is required.
  static LatencyEntry fromJson(const nlohmann::json& object);
};
