#include "Runtime.h"

#include <algorithm>

namespace vesk {

unsigned Runtime::defaultThreads() {
  // Two loops, whatever the CPU count. One loop relays over a GiB a second, far beyond any link
  // to a node, so more loops only buy connection rate a desktop never needs (two serve several
  // thousand a second), while each loop that listens is one more thread a new connection
  // wakes: with four, a connection cost 10-20 % more CPU at 8 clients.
  return 2;
}

Runtime::Runtime(unsigned threads) {
  threads = std::max(threads, 1u);
  for (unsigned i = 0; i < threads; ++i) {
    loops_.push_back(std::make_unique<Loop>());
    work_.push_back(asio::make_work_guard(*loops_.back()));
    // Creates the loop's reactor now rather than on its first session, so the process's
    // descriptor count is steady from the start.
    tcp::socket warm(*loops_.back());
  }
  for (auto& loop : loops_) threads_.emplace_back([l = loop.get()] { l->run(); });
}

Runtime::~Runtime() {
  stop();
  for (auto& loop : loops_) loop->shutdown();
}

std::vector<asio::any_io_executor> Runtime::executors() const {
  std::vector<asio::any_io_executor> all;
  for (const auto& loop : loops_) all.push_back(loop->get_executor());
  return all;
}

void Runtime::runHere() {
  for (auto& t : threads_) {
    if (t.joinable()) t.join();
  }
}

void Runtime::stop() {
  for (auto& w : work_) w.reset();
  for (auto& loop : loops_) loop->stop();
  for (auto& t : threads_) {
    if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
  }
  threads_.clear();
}

}  // namespace vesk
