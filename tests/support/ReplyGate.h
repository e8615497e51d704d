#pragma once

#include <coroutine>
#include <vector>

// Holds replies back until the test releases them, so a test can act while a call is in flight.
// Once released it stays open.
class ReplyGate {
 public:
  auto operator co_await() {
    struct Awaiter {
      ReplyGate& gate;
      bool await_ready() const { return gate.m_open; }
      void await_suspend(std::coroutine_handle<> handle) { gate.m_waiters.push_back(handle); }
      void await_resume() const {}
    };
    return Awaiter{*this};
  }
  void release() {
    m_open = true;
    auto waiters = std::move(m_waiters);
    for (auto handle : waiters) handle.resume();
  }
  int waiting() const { return static_cast<int>(m_waiters.size()); }

 private:
  bool m_open = false;
  std::vector<std::coroutine_handle<>> m_waiters;
};
