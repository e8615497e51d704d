#pragma once
// The io_context and the small thread pool that runs every coroutine of one process.

#include <thread>
#include <vector>

#include "Async.h"

namespace vesk {

class Runtime {
 public:
  explicit Runtime(unsigned threads = defaultThreads());
  ~Runtime();
  asio::io_context& io() { return io_; }
  // Runs the loop on the calling thread as well until stop().
  void runHere() { io_.run(); }
  void stop();
  static unsigned defaultThreads();

 private:
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::vector<std::thread> threads_;
};

}  // namespace vesk
