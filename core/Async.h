#pragma once
// Small coroutine helpers shared by the core: error-code awaiting, operations bounded by a
// deadline, and a one-shot broadcast event for joining work in flight.

#include <asio.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/concurrent_channel.hpp>
#include <asio/experimental/deferred.hpp>
#include <asio/experimental/parallel_group.hpp>
#include <chrono>
#include <memory>

// GCC 12 destroys class-type temporaries inside a co_await full-expression twice
// (`co_await f(Request{...})` double-frees). Build such arguments as named locals first.

namespace vesk {

using asio::awaitable;
using asio::ip::tcp;
using asio::ip::udp;
inline constexpr auto useTuple = asio::experimental::as_tuple(asio::use_awaitable);
inline constexpr auto deferredOp = asio::experimental::deferred;
using Clock = std::chrono::steady_clock;

// Runs a deferred operation whose completion is (error_code, value...) against a timer; when the
// timer wins the operation is cancelled and the result carries asio::error::timed_out.
template <class Op>
auto runWithTimeout(Op&& op, Clock::duration timeout) -> awaitable<std::error_code> {
  asio::steady_timer timer(co_await asio::this_coro::executor, timeout);
  auto [order, opEc, timerEc] =
      co_await asio::experimental::make_parallel_group(std::forward<Op>(op), timer.async_wait(deferredOp))
          .async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
  (void)timerEc;
  if (order[0] == 1) co_return asio::error::timed_out;
  co_return opEc;
}

inline awaitable<std::error_code> connectWithTimeout(tcp::socket& socket, const tcp::endpoint& ep,
                                                      Clock::duration timeout) {
  co_return co_await runWithTimeout(socket.async_connect(ep, deferredOp), timeout);
}

// Reads exactly buffer.size() bytes or fails; timed_out when the deadline passes first.
inline awaitable<std::error_code> readExactWithTimeout(tcp::socket& socket, asio::mutable_buffer buffer,
                                                       Clock::duration timeout) {
  asio::steady_timer timer(co_await asio::this_coro::executor, timeout);
  auto [order, readEc, n, timerEc] =
      co_await asio::experimental::make_parallel_group(asio::async_read(socket, buffer, deferredOp),
                                                       timer.async_wait(deferredOp))
          .async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
  (void)n;
  (void)timerEc;
  if (order[0] == 1) co_return asio::error::timed_out;
  co_return readEc;
}

// One-shot event: every waiter, earlier or later, resumes once set() was called.
class AsyncEvent {
 public:
  explicit AsyncEvent(const asio::any_io_executor& ex) : channel_(ex, 0) {}
  void set() { channel_.close(); }
  awaitable<void> wait() {
    auto [ec, unused] = co_await channel_.async_receive(useTuple);
    (void)ec;
    (void)unused;
  }

 private:
  // A channel that is only ever closed: closing wakes all pending and future receivers.
  asio::experimental::concurrent_channel<void(std::error_code, int)> channel_;
};

}  // namespace vesk
