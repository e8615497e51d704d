#pragma once

#include "Nodes/NodeLatencyProbing.h"
#include "Nodes/NodePingService.h"

#include <memory>

// Two connect samples `gap` seconds apart, each allowed `timeout` seconds: the mean (halves away
// from zero) and the smaller of the samples that succeeded.
class NodeLatencyProbe final : public NodeLatencyProbing {
 public:
  NodeLatencyProbe(std::shared_ptr<NodePingService> pingService, double gap, double timeout);

  // Host names are never probed: only what isIPLiteral() accepts.
  LatencyOutcome probe(const QString& host, std::int64_t port, std::stop_token stop = {}) override;

 private:
  std::shared_ptr<NodePingService> m_pingService;
  double m_gap;
  double m_timeout;
};
