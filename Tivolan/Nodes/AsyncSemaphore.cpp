/*
 * Blocks threads beyond the limit until a permit is passed to them. A released permit goes either
 * to the free count or to the front ticket, so newcomers cannot overtake waiters.
 */
#include "Nodes/AsyncSemaphore.h"

#include <algorithm>

AsyncSemaphore::AsyncSemaphore(int limit) : m_limit(limit), m_available(limit) {}

int AsyncSemaphore::available() const {
  std::lock_guard lock(m_mutex);
  return m_available;
}

int AsyncSemaphore::waiting() const {
  std::lock_guard lock(m_mutex);
  return static_cast<int>(m_waiters.size());
}

void AsyncSemaphore::acquire() {
  std::unique_lock lock(m_mutex);
  if (m_available > 0) {
    --m_available;
    return;
  }
  const std::uint64_t ticket = m_nextTicket++;
  m_waiters.push_back(ticket);
  // With tickets 0, 1 and 2 waiting, one release raises the mark to 1 and lets just ticket 0
  // through; the others sleep on.
  m_wake.wait(lock, [&] { return ticket < m_grantedUpTo; });
}

void AsyncSemaphore::release() {
  {
    std::lock_guard lock(m_mutex);
    if (m_waiters.empty()) {
      m_available = std::min(m_available + 1, m_limit);
      return;
    }
    // Waiters are granted strictly in ticket order, so one watermark marks all granted ones.
    m_grantedUpTo = m_waiters.front() + 1;
    m_waiters.pop_front();
  }
  // All are woken because notify_one could pick a thread whose ticket is not granted yet.
  m_wake.notify_all();
}
