#pragma once
// Small coroutine helpers shared by the core: error-code awaiting, operations bounded by a
// deadline, reads and writes tried at once, and a one-shot broadcast event for joining work in
// flight.

#include <asio.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/concurrent_channel.hpp>
#include <asio/experimental/deferred.hpp>
#include <asio/experimental/parallel_group.hpp>
#include <chrono>
#include <memory>

#include "net/SocketDeadline.h"
#include "net/SocketNow.h"

// GCC 12 destroys class-type temporaries inside a co_await full-expression twice
// (`co_await f(Request{...})` double-frees). Build such arguments as named locals first.

namespace vesk {

using asio::awaitable;
using asio::ip::tcp;
using asio::ip::udp;
inline constexpr auto useTuple = asio::experimental::as_tuple(asio::use_awaitable);
inline constexpr auto deferredOp = asio::experimental::deferred;
using Clock = std::chrono::steady_clock;

inline awaitable<std::error_code> connectWithTimeout(tcp::socket& socket, const tcp::endpoint& ep,
                                                     Clock::duration timeout) {
  SocketDeadline deadline(socket, timeout);
  auto [ec] = co_await socket.async_connect(ep, useTuple);
  if (deadline.expired()) co_return asio::error::timed_out;
  co_return ec;
}

// Reads exactly buffer.size() bytes or fails; timed_out when the deadline passes first.
inline awaitable<std::error_code> readExactWithTimeout(tcp::socket& socket, asio::mutable_buffer buffer,
                                                       Clock::duration timeout) {
  SocketDeadline deadline(socket, timeout);
  auto [ec, n] = co_await asio::async_read(socket, buffer, useTuple);
  (void)n;
  if (deadline.expired()) co_return asio::error::timed_out;
  co_return ec;
}

// Receives one datagram or fails; timed_out when `deadline` passes first.
inline awaitable<std::pair<std::error_code, std::size_t>> receiveFromBefore(udp::socket& socket,
                                                                            asio::mutable_buffer buffer,
                                                                            udp::endpoint& sender,
                                                                            Clock::time_point deadline) {
  SocketDeadline limit(socket, deadline - Clock::now());
  auto [ec, n] = co_await socket.async_receive_from(buffer, sender, useTuple);
  if (limit.expired()) co_return std::pair{std::error_code(asio::error::timed_out), std::size_t{0}};
  co_return std::pair{ec, n};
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
