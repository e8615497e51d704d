#pragma once

#include "Nodes/LatencyOutcome.h"

#include <QString>

#include <cstdint>
#include <stop_token>

// Turns samples of one node into one outcome.
class NodeLatencyProbing {
 public:
  virtual ~NodeLatencyProbing() = default;
  // Blocks the calling thread; never fails. A stop request only cuts the pause between samples.
  virtual LatencyOutcome probe(const QString& host, std::int64_t port, std::stop_token stop = {}) = 0;
};
