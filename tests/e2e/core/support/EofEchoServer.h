#pragma once
// A loopback TCP server that answers only after the client half-closed: it reads to the end of
// the stream, then sends everything it received `repeat` times and closes. Replies that flow
// only after the client's FIN show that a half-close travelled end to end.

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <atomic>
#include <cstdint>
#include <thread>

namespace vesk::testing {

class EofEchoServer {
 public:
  explicit EofEchoServer(int repeat = 1);
  ~EofEchoServer();
  EofEchoServer(const EofEchoServer&) = delete;
  EofEchoServer& operator=(const EofEchoServer&) = delete;

  std::uint16_t port() const { return port_; }

 private:
  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  std::uint16_t port_ = 0;
  int repeat_;
  std::thread thread_;
};

}  // namespace vesk::testing
