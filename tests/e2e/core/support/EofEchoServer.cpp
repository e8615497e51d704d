/*
 * Sends a connection's whole input back after its end, on one background thread. The constructor
 * binds and listens before it starts that thread, so port() is valid and clients can connect as
 * soon as it returns. acceptLoop() gives each connection its own answerAfterEof() coroutine; the
 * destructor stops the io_context and joins the thread.
 */
#include "EofEchoServer.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <vector>

namespace vesk::testing {
namespace {
using asio::ip::tcp;
// Errors come back as a value beside the result, so the end of the stream is an ordinary branch
// and not an exception.
constexpr auto kTuple = asio::experimental::as_tuple(asio::use_awaitable);

asio::awaitable<void> answerAfterEof(tcp::socket socket, int repeat) {
  std::vector<std::uint8_t> received;
  std::vector<std::uint8_t> chunk(64 * 1024);
  for (;;) {
    auto [ec, n] = co_await socket.async_read_some(asio::buffer(chunk), kTuple);
    received.insert(received.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
    if (ec == asio::error::eof) break;
    if (ec) co_return;
  }
  for (int i = 0; i < repeat; ++i) {
    auto [ec, n] = co_await asio::async_write(socket, asio::buffer(received), kTuple);
    if (ec) co_return;
  }
  std::error_code ignored;
  socket.shutdown(tcp::socket::shutdown_send, ignored);
}

asio::awaitable<void> acceptLoop(tcp::acceptor& acceptor, int repeat) {
  for (;;) {
    auto [ec, socket] = co_await acceptor.async_accept(kTuple);
    if (ec) co_return;
    asio::co_spawn(acceptor.get_executor(), answerAfterEof(std::move(socket), repeat), asio::detached);
  }
}
}  // namespace

EofEchoServer::EofEchoServer(int repeat) : acceptor_(io_), repeat_(repeat) {
  tcp::endpoint at(asio::ip::make_address("127.0.0.1"), 0);
  acceptor_.open(at.protocol());
  acceptor_.bind(at);
  acceptor_.listen();
  // The bind asked for port 0, so the system's choice is read back here.
  port_ = acceptor_.local_endpoint().port();
  asio::co_spawn(io_, acceptLoop(acceptor_, repeat_), asio::detached);
  thread_ = std::thread([this] { io_.run(); });
}

EofEchoServer::~EofEchoServer() {
  io_.stop();
  thread_.join();
}

}  // namespace vesk::testing
