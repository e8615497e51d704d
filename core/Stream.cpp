#include "Stream.h"

namespace vesk {

TcpStream::TcpStream(tcp::socket socket) : socket_(std::move(socket)) {
  // Reads and writes are tried on the socket at once; only an operation that would block goes
  // through the event loop.
  std::error_code ignored;
  if (!socket_.non_blocking()) socket_.non_blocking(true, ignored);
}

awaitable<std::error_code> TcpStream::waitReadable() {
  auto [ec] = co_await socket_.async_wait(tcp::socket::wait_read, useTuple);
  co_return ec;
}

std::pair<std::error_code, std::size_t> TcpStream::tryRead(asio::mutable_buffer buffer) {
  std::error_code ec;
  const std::size_t n = socket_.read_some(buffer, ec);
  return {ec, n};
}

awaitable<std::error_code> TcpStream::writeAll(asio::mutable_buffer buffer) {
  co_return co_await writeAllNow(socket_, buffer);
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
