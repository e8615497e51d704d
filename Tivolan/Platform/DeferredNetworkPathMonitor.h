#pragma once

#include "Platform/NetworkPathMonitor.h"

#include <memory>

// Holds back the start of another monitor until release(). The composition root releases it after
// the window's first frame: loading the system's network backend (plugins, a D-Bus connection) would
// only delay that frame, and the first reading is delivered later anyway.
class DeferredNetworkPathMonitor final : public NetworkPathMonitor {
 public:
  explicit DeferredNetworkPathMonitor(std::unique_ptr<NetworkPathMonitor> inner);

  // Starts the inner monitor at once when already released, else at release().
  void start(Handler handler) override;
  void cancel() override;
  // Starts the inner monitor if start() came and cancel() did not; later calls do nothing.
  void release();

 private:
  std::unique_ptr<NetworkPathMonitor> m_inner;
  Handler m_pending;
  bool m_released = false;
  bool m_started = false;
};
