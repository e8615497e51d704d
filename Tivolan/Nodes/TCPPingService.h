#pragma once

#include "Nodes/NodePingService.h"

// Connect time over a plain non-blocking socket: no data is sent and no name is ever resolved
// (the host must be an IP literal, bracketed or not).
class TCPPingService final : public NodePingService {
 public:
  std::optional<std::int64_t> measure(const QString& host, std::int64_t port, double timeoutSeconds) override;
};
