#pragma once

#include "Nodes/NodeLatencyMeasuring.h"
#include "Nodes/NodeLatencyProbing.h"

#include <memory>

// Runs one probe per distinct target, at most `maxConcurrent` at a time per call, each on its own
// thread. Outcomes are handed to `onResult` in the order the probes finish, starting once the
// last probe has been started.
class NodeLatencyMeasurer final : public NodeLatencyMeasuring {
 public:
  NodeLatencyMeasurer(std::shared_ptr<NodeLatencyProbing> probe, int maxConcurrent = 8);

  std::map<QString, LatencyOutcome> measure(const std::vector<LatencyTarget>& targets, const ResultCallback& onResult,
                                            std::stop_token stop = {}) override;

  int maxConcurrent() const { return m_maxConcurrent; }

 private:
  std::shared_ptr<NodeLatencyProbing> m_probe;
  int m_maxConcurrent;
};
