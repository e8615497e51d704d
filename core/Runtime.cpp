#include "Runtime.h"

#include <algorithm>

namespace vesk {

unsigned Runtime::defaultThreads() {
  // Relaying is cheap per byte (AES-NI); a few threads cover a desktop's load.
  return std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
}

Runtime::Runtime(unsigned threads) : io_(static_cast<int>(threads)), work_(asio::make_work_guard(io_)) {
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { io_.run(); });
}

Runtime::~Runtime() { stop(); }

void Runtime::stop() {
  work_.reset();
  io_.stop();
  for (auto& t : threads_) {
    if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
  }
  threads_.clear();
}

}  // namespace vesk
