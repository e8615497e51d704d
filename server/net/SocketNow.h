#pragma once
// Reads and writes tried on the socket at once, shared by vesk-client and the test node. An
// operation that completes at once still costs a trip through the loop's queue when started as an
// asynchronous one, so these go through the event loop only for what would block.

#include <asio/awaitable.hpp>
#include <asio/buffer.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <system_error>

namespace vesk {

// Reads exactly buffer.size() bytes: at once from what has arrived, through the event loop only
// for the rest. Puts the socket in non-blocking mode.
inline asio::awaitable<std::error_code> readExactNow(asio::ip::tcp::socket& socket, asio::mutable_buffer buffer) {
  std::error_code ec;
  if (!socket.non_blocking()) socket.non_blocking(true, ec);
  if (ec) co_return ec;
  const std::size_t n = socket.read_some(buffer, ec);
  if (!ec && n == buffer.size()) co_return ec;
  if (ec && ec != asio::error::would_block) co_return ec;
  auto [rest, unused] =
      co_await asio::async_read(socket, buffer + n, asio::experimental::as_tuple(asio::use_awaitable));
  (void)unused;
  co_return rest;
}

// Writes all of buffer: at once while the socket takes it, through the event loop for the rest.
// Puts the socket in non-blocking mode.
inline asio::awaitable<std::error_code> writeAllNow(asio::ip::tcp::socket& socket, asio::const_buffer buffer,
                                                    asio::socket_base::message_flags flags = 0) {
  std::error_code ec;
  if (!socket.non_blocking()) socket.non_blocking(true, ec);
  if (ec) co_return ec;
  const std::size_t n = socket.send(buffer, flags, ec);
  if (!ec && n == buffer.size()) co_return ec;
  if (ec && ec != asio::error::would_block) co_return ec;
  auto [rest, unused] =
      co_await asio::async_write(socket, buffer + n, asio::experimental::as_tuple(asio::use_awaitable));
  (void)unused;
  co_return rest;
}

}  // namespace vesk
