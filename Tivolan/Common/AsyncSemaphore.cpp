/*
 * Counts free permits and parks each coroutine that finds none on a promise of its own, which a
 * later release() finishes.
 */
#include "Common/AsyncSemaphore.h"

#include <qcoro/qcorofuture.h>

#include <algorithm>

AsyncSemaphore::AsyncSemaphore(int limit) : m_limit(limit), m_available(limit) {}

QCoro::Task<> AsyncSemaphore::acquire() {
  if (m_available > 0) {
    --m_available;
    co_return;
  }
  auto granted = std::make_shared<QPromise<void>>();
  granted->start();
  m_waiters.push_back(granted);
  co_await qCoro(granted->future()).waitForFinished();
}

void AsyncSemaphore::release() {
  if (m_waiters.empty()) {
    m_available = std::min(m_available + 1, m_limit);
    return;
  }
  // m_available is not raised here, so a newcomer cannot take the permit before this waiter.
  const auto oldest = m_waiters.front();
  m_waiters.pop_front();
  oldest->finish();
}
