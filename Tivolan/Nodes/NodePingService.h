#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Times one TCP connection set-up to a node.
class NodePingService {
 public:
  virtual ~NodePingService() = default;
  // Whole milliseconds until the connection was set up, none when it was not set up within
  // `timeoutSeconds`. Blocks the calling thread; never fails.
  virtual std::optional<std::int64_t> measure(const QString& host, std::int64_t port, double timeoutSeconds) = 0;
};
