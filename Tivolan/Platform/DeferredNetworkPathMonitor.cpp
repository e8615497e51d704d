/*
 * Keeps the handler until both start() and release() have come, in either order, then moves it
 * into the inner monitor.
 */
#include "Platform/DeferredNetworkPathMonitor.h"

DeferredNetworkPathMonitor::DeferredNetworkPathMonitor(std::unique_ptr<NetworkPathMonitor> inner)
    : m_inner(std::move(inner)) {}

void DeferredNetworkPathMonitor::start(Handler handler) {
  m_pending = std::move(handler);
  if (m_released) release();
}

void DeferredNetworkPathMonitor::cancel() {
  m_pending = nullptr;
  if (m_started) m_inner->cancel();
  m_started = false;
}

void DeferredNetworkPathMonitor::release() {
  m_released = true;
  if (m_started || !m_pending) return;
  m_started = true;
  m_inner->start(std::move(m_pending));
  // A moved-from std::function has no specified state, so it is emptied for the next !m_pending
  // test.
  m_pending = nullptr;
}
