#pragma once

#include "Nodes/NodeLatencyProbing.h"
#include "Nodes/NodePingService.h"

#include <memory>

// Two connect samples `gap` seconds apart, each allowed `timeout` seconds: the mean (halves away
// from zero) and the smaller of the samples that succeeded.
class NodeLatencyProbe final : public NodeLatencyProbing {
 public:
  NodeLatencyProbe(std::shared_ptr<NodePingService> pingService, double gap, double timeout);

  LatencyOutcome probe(const QString& host, std::int64_t port, std::stop_token stop = {}) override;

  // A dotted-quad IPv4 or a textual IPv6 address, optionally in one pair of brackets. Host names
  // are never probed.
  static bool isIPLiteral(const QString& host);

 private:
  std::shared_ptr<NodePingService> m_pingService;
  double m_gap;
  double m_timeout;
};
