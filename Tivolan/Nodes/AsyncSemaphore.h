#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

// A counting semaphore whose waiters are served in arrival order; a release hands its permit
// straight to the oldest waiter. Acquiring suspends the calling thread.
class AsyncSemaphore {
 public:
  explicit AsyncSemaphore(int limit);
  AsyncSemaphore(const AsyncSemaphore&) = delete;
  AsyncSemaphore& operator=(const AsyncSemaphore&) = delete;

  void acquire();
  void release();

  int limit() const { return m_limit; }
  int available() const;
  int waiting() const;

 private:
  const int m_limit;
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  int m_available;
  std::uint64_t m_nextTicket = 0;
  std::deque<std::uint64_t> m_waiters;  // tickets in arrival order
  std::uint64_t m_grantedUpTo = 0;      // tickets below this hold a permit handed over by release()
};
