#pragma once

#include "Platform/NetworkPathMonitor.h"

// Delivers the paths a test hands it, on the test's thread.
class FakeNetworkPathMonitor final : public NetworkPathMonitor {
 public:
  void start(Handler handler) override {
    m_handler = std::move(handler);
    ++m_starts;
  }
  void cancel() override {
    m_handler = nullptr;
    m_cancelled = true;
  }
  void deliver(const NetworkPath& path) {
    if (m_handler) m_handler(path);
  }
  bool cancelled() const { return m_cancelled; }
  int starts() const { return m_starts; }

 private:
  Handler m_handler;
  bool m_cancelled = false;
  int m_starts = 0;
};
