#pragma once
// A byte stream the SOCKS5 front end relays to: a direct TCP connection or a tunnelled one.
// Reads never wait: a relay waits for readability without a buffer, then reads what is there,
// so a connection holds a buffer only while data is crossing it.

#include <utility>

#include "Async.h"

namespace vesk {

class Stream {
 public:
  virtual ~Stream() = default;
  // Resolves once data, end of stream or an error is there.
  virtual awaitable<std::error_code> waitReadable() = 0;
  // Reads what has arrived without waiting; would_block when nothing has.
  virtual std::pair<std::error_code, std::size_t> tryRead(asio::mutable_buffer buffer) = 0;
  // Writes all of buffer. The buffer is the caller's scratch space: a tunnel encrypts in place.
  virtual awaitable<std::error_code> writeAll(asio::mutable_buffer buffer) = 0;
  virtual void closeWrite() = 0;
  virtual void close() = 0;
  virtual tcp::endpoint localEndpoint() const = 0;
};

class TcpStream : public Stream {
 public:
  explicit TcpStream(tcp::socket socket);
  awaitable<std::error_code> waitReadable() override;
  std::pair<std::error_code, std::size_t> tryRead(asio::mutable_buffer buffer) override;
  awaitable<std::error_code> writeAll(asio::mutable_buffer buffer) override;
  void closeWrite() override;
  void close() override;
  tcp::endpoint localEndpoint() const override;
  tcp::socket& socket() { return socket_; }

 private:
  tcp::socket socket_;
};

}  // namespace vesk
