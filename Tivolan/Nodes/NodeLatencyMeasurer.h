#pragma once

#include "Nodes/NodeLatencyMeasuring.h"
#include "Nodes/NodeLatencyProbing.h"

#include <QThreadPool>

#include <memory>

// Runs one probe per distinct target, at most `maxConcurrent` at a time per call, each as a job of
// the measurer's own pool (so blocking probes never crowd other work). Outcomes are handed to
// `onResult` in the order the probes finish, starting once the last probe has been started. The
// measurer outlives its calls: its pool waits for running probes when it goes.
class NodeLatencyMeasurer final : public NodeLatencyMeasuring {
 public:
  NodeLatencyMeasurer(std::shared_ptr<NodeLatencyProbing> probe, int maxConcurrent = 8);

  QCoro::Task<std::map<QString, LatencyOutcome>> measure(std::vector<LatencyTarget> targets, ResultCallback onResult,
                                                         std::stop_token stop = {}) override;

  int maxConcurrent() const { return m_maxConcurrent; }

 private:
  std::shared_ptr<NodeLatencyProbing> m_probe;
  int m_maxConcurrent;
  QThreadPool m_pool;
};
