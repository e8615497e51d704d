#pragma once
// One tunnelled TCP connection: the node connection plus the two AES-CTR streams, already past
// the address record (c2s) and the status byte (s2c). Reads decrypt in place; writes encrypt
// the caller's buffer in place.

#include <atomic>
#include <string>

#include "Stream.h"
#include "crypto/Ctr.h"

namespace vesk {

class VeskConn : public TcpStream {
 public:
  VeskConn(tcp::socket raw, crypto::CtrStream c2s, crypto::CtrStream s2c, std::string srcAddr, std::string targetAddr);
  ~VeskConn() override;

  std::pair<std::error_code, std::size_t> tryRead(asio::mutable_buffer buffer) override;
  awaitable<std::error_code> writeAll(asio::mutable_buffer buffer) override;
  // Logs the close line with the payload byte counts, then closes the node connection.
  void close() override;

  std::int64_t bytesIn() const { return bytesIn_.load(); }
  std::int64_t bytesOut() const { return bytesOut_.load(); }

 private:
  crypto::CtrStream c2s_;
  crypto::CtrStream s2c_;
  std::string srcAddr_;
  std::string targetAddr_;
  Clock::time_point startTime_;
  std::atomic<std::int64_t> bytesIn_{0};
  std::atomic<std::int64_t> bytesOut_{0};
  std::atomic<bool> closed_{false};
};

}  // namespace vesk
