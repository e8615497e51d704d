#pragma once
// The event loops of one process: one io_context per thread. Each session lives on one loop
// for its whole life, so its two relay directions and its socket operations never hand work
// between threads (no strands, no cross-thread wake-ups per chunk).

#include <memory>
#include <thread>
#include <vector>

#include "Async.h"

namespace vesk {

class Runtime {
 public:
  explicit Runtime(unsigned threads = defaultThreads());
  ~Runtime();
  // The first loop: sweeps, the accept loops' supervisor and other long-lived tasks.
  asio::io_context& io() { return *loops_.front(); }
  // Every loop, the first one included; each serves the sessions it accepts.
  std::vector<asio::any_io_executor> executors() const;
  // Blocks until stop().
  void runHere();
  void stop();
  static unsigned defaultThreads();

 private:
  // A loop whose pending tasks can be dropped before any loop is destroyed. A task on one loop
  // may own objects of another (a server's listening sockets and timer sit on the first loop, the
  // last reference to the server may sit in a session on any loop), so every loop must still
  // exist while the tasks of each are dropped.
  class Loop : public asio::io_context {
   public:
    // A concurrency hint of 1 lets each loop skip the locking a shared loop needs.
    Loop() : asio::io_context(1) {}
    using asio::io_context::shutdown;
  };

  std::vector<std::unique_ptr<Loop>> loops_;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work_;
  std::vector<std::thread> threads_;
};

}  // namespace vesk
