#pragma once
// A deadline for one operation on a socket, shared by vesk-client and the test node.

#include <asio/steady_timer.hpp>
#include <chrono>
#include <memory>
#include <system_error>

namespace vesk {

// Cancels a socket's pending operations once a deadline passes; expired() then tells the caller
// the failure was the deadline's. One timer and one small flag per bounded operation: racing a
// timer in a parallel group costs several allocations and type-erased hand-offs, which showed on
// the per-connection path. The timer runs on the socket's executor, which must serialise its
// handlers with the caller (a single-threaded loop or a strand).
template <class Socket>
class SocketDeadline {
 public:
  SocketDeadline(Socket& socket, std::chrono::steady_clock::duration timeout)
      : state_(std::make_shared<State>()), timer_(socket.get_executor(), timeout) {
    // The flag outlives this object: a timer that fired just before the operation finished may
    // still run its handler after the socket is gone.
    timer_.async_wait([state = state_, &socket](const std::error_code& ec) {
      if (ec || state->finished) return;
      state->expired = true;
      std::error_code ignored;
      socket.cancel(ignored);
    });
  }
  ~SocketDeadline() {
    state_->finished = true;
    timer_.cancel();
  }
  SocketDeadline(const SocketDeadline&) = delete;
  SocketDeadline& operator=(const SocketDeadline&) = delete;
  bool expired() const { return state_->expired; }

 private:
  struct State {
    bool expired = false;
    bool finished = false;
  };
  std::shared_ptr<State> state_;
  asio::steady_timer timer_;
};

}  // namespace vesk
