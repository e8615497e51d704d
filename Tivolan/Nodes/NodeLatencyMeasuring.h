#pragma once

#include "Nodes/LatencyOutcome.h"
#include "Nodes/LatencyTarget.h"

#include <QString>

#include <functional>
#include <map>
#include <stop_token>
#include <vector>

// Probes many nodes, a bounded number at a time, reporting each outcome as soon as it is known.
class NodeLatencyMeasuring {
 public:
  using ResultCallback = std::function<void(const QString& key, const LatencyOutcome& outcome)>;

  virtual ~NodeLatencyMeasuring() = default;
  // One entry per distinct hostPort key; blocks the calling thread, which is also the thread
  // `onResult` runs on (never the UI thread: callers hop back themselves). Never fails.
  virtual std::map<QString, LatencyOutcome> measure(const std::vector<LatencyTarget>& targets,
                                                    const ResultCallback& onResult, std::stop_token stop = {}) = 0;
};
