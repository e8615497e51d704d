#pragma once

#include <qcoro/qcorotask.h>
#include <QFuture>
#include <QPromise>

#include <deque>
#include <memory>

// A counting semaphore for tasks on one thread: acquire() is awaited, never blocks the thread, and
// waiters are served in arrival order; a release hands its permit straight to the oldest waiter.
class AsyncSemaphore {
 public:
  explicit AsyncSemaphore(int limit);
  AsyncSemaphore(const AsyncSemaphore&) = delete;
  AsyncSemaphore& operator=(const AsyncSemaphore&) = delete;

  QCoro::Task<> acquire();
  void release();

  int limit() const { return m_limit; }
  int available() const { return m_available; }
  int waiting() const { return static_cast<int>(m_waiters.size()); }

 private:
  const int m_limit;
  int m_available;
  std::deque<std::shared_ptr<QPromise<void>>> m_waiters;  // in arrival order
};
