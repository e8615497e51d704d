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
  std::vector<std::unique_ptr<asio::io_context>> loops_;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work_;
  std::vector<std::thread> threads_;
};

}  // namespace vesk
