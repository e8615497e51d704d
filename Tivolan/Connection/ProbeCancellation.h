#pragma once

#include <atomic>
#include <mutex>
#include <set>

// Ends the sockets of an egress probe run from another thread: cancel() marks the run and shuts
// down every socket it has open, so a blocked read returns at once and a pending connect gives
// up at its next check. Sockets opened after cancel() are refused. Thread-safe.
class ProbeCancellation {
 public:
  void cancel();
  bool isCancelled() const { return m_cancelled.load(); }

  // False (and nothing kept) once cancelled.
  bool add(int fd);
  void remove(int fd);

 private:
  std::atomic<bool> m_cancelled{false};
  std::mutex m_lock;
  std::set<int> m_fds;
};
