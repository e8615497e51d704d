#include "Home/ExpiryScheduler.h"

#include "Platform/Clock.h"

ExpiryScheduler::ExpiryScheduler(std::chrono::milliseconds interval, Clock& clock, QObject* parent)
    : QObject(parent), m_interval(interval), m_clock(clock) {}

// The timer handle cancels its timer when it goes, so a tick can never reach a released scheduler.
ExpiryScheduler::~ExpiryScheduler() = default;

void ExpiryScheduler::start(const EntitlementDeadline& deadline) {
  cancel();
  m_deadline = deadline;
  m_fired = false;
  tick();
  if (!m_deadline || m_fired) return;
  m_timer = m_clock.schedule(m_interval, true, [this] { tick(); });
}

bool ExpiryScheduler::tick() {
  if (!m_deadline || m_fired) return false;
  if (m_clock.now() < m_deadline->expireAt) return false;
  const EntitlementDeadline passed = *m_deadline;
  m_fired = true;
  m_deadline.reset();
  m_timer.reset();
  emit expire(passed);
  return true;
}

void ExpiryScheduler::cancel() {
  m_timer.reset();
  m_deadline.reset();
  m_fired = false;
}
