#include "Stream.h"

namespace vesk {

awaitable<std::error_code> TcpStream::waitReadable() {
  auto [ec] = co_await socket_.async_wait(tcp::socket::wait_read, useTuple);
  co_return ec;
}

awaitable<std::pair<std::error_code, std::size_t>> TcpStream::readSome(asio::mutable_buffer buffer) {
  auto [ec, n] = co_await socket_.async_read_some(buffer, useTuple);
  co_return std::pair{ec, n};
}

awaitable<std::error_code> TcpStream::writeAll(asio::mutable_buffer buffer) {
  auto [ec, n] = co_await asio::async_write(socket_, buffer, useTuple);
  (void)n;
  co_return ec;
}

void TcpStream::closeWrite() {
  std::error_code ignored;
  socket_.shutdown(tcp::socket::shutdown_send, ignored);
}

void TcpStream::close() {
  std::error_code ignored;
  socket_.close(ignored);
}

tcp::endpoint TcpStream::localEndpoint() const {
  std::error_code ec;
  return socket_.local_endpoint(ec);
}

}  // namespace vesk
