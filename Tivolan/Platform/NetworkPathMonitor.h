#pragma once

#include <functional>

// One reading of the machine's network path.
struct NetworkPath {
  bool satisfied = true;  // a usable path exists
  bool usesWifi = false;
  bool usesCellular = false;
  bool operator==(const NetworkPath&) const = default;
};

// Reports the network path once after start and again on every change. The handler may be called
// on any thread; receivers hop to their own.
class NetworkPathMonitor {
 public:
  using Handler = std::function<void(const NetworkPath&)>;
  virtual ~NetworkPathMonitor() = default;
  virtual void start(Handler handler) = 0;
  // After cancel the handler is never called again.
  virtual void cancel() = 0;
};
