#pragma once

#include "Nodes/LatencyOutcome.h"
#include "Nodes/LatencyTarget.h"

#include <qcoro/qcorotask.h>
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
  // One entry per distinct hostPort key. A task of the calling thread (which needs a running event
  // loop): the probes block elsewhere, the caller never does, and `onResult` runs on the calling
  // thread. Never fails.
  virtual QCoro::Task<std::map<QString, LatencyOutcome>> measure(std::vector<LatencyTarget> targets,
                                                                 ResultCallback onResult,
                                                                 std::stop_token stop = {}) = 0;
};
