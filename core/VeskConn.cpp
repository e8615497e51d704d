/*
 * Decrypts what is read from a tunnelled TCP connection and encrypts what is written, counting
 * bytes for the line logged at close. Each direction has its own key stream, whose position must
 * match the bytes on the wire, so data must pass through once and in order.
 */
#include "VeskConn.h"

#include "Log.h"

namespace vesk {

VeskConn::VeskConn(tcp::socket raw, crypto::CtrStream c2s, crypto::CtrStream s2c, std::string srcAddr,
                   std::string targetAddr)
    : TcpStream(std::move(raw)),
      c2s_(std::move(c2s)),
      s2c_(std::move(s2c)),
      srcAddr_(std::move(srcAddr)),
      targetAddr_(std::move(targetAddr)),
      startTime_(Clock::now()) {}

VeskConn::~VeskConn() { close(); }

std::pair<std::error_code, std::size_t> VeskConn::tryRead(asio::mutable_buffer buffer) {
  auto [ec, n] = TcpStream::tryRead(buffer);
  // Bytes that arrived are decrypted whatever ec says, or the key stream would fall behind.
  if (n > 0) {
    s2c_.XORKeyStream(static_cast<std::uint8_t*>(buffer.data()), n);
    bytesIn_ += static_cast<std::int64_t>(n);
  }
  return {ec, n};
}

awaitable<std::error_code> VeskConn::writeAll(asio::mutable_buffer buffer) {
  // The key stream advances past the whole buffer even if the write fails; the connection is
  // not used after a failed write.
  c2s_.XORKeyStream(static_cast<std::uint8_t*>(buffer.data()), buffer.size());
  auto ec = co_await writeAllNow(socket(), buffer);
  if (!ec) bytesOut_ += static_cast<std::int64_t>(buffer.size());
  co_return ec;
}

void VeskConn::close() {
  // The exchange lets only the first call log and close, so an explicit close followed by the
  // destructor is harmless.
  if (closed_.exchange(true)) return;
  double seconds = std::chrono::duration<double>(Clock::now() - startTime_).count();
  coreLog().print("vesk TCP close: " + srcAddr_ + " \xE2\x86\x92 " + targetAddr_ +
                  " bytes_in=" + std::to_string(bytesIn_.load()) + " bytes_out=" + std::to_string(bytesOut_.load()) +
                  " duration=" + oneDecimal(seconds) + "s");
  TcpStream::close();
}

}  // namespace vesk
