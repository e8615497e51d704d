#pragma once
// The relay's buffers, kept per thread: room for a few 32 KiB reads that go out as one write. A
// connection takes one when data arrives and gives it back once its source has nothing more, so
// idle connections hold none and busy ones allocate none per chunk.

#include <asio/buffer.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace vesk {

class RelayBuffer {
 public:
  static constexpr std::size_t kReadSize = 32 * 1024;
  static constexpr std::size_t kSize = 8 * kReadSize;

  // Takes a buffer from this thread's spares or allocates one (may throw std::bad_alloc).
  RelayBuffer();
  // Keeps the buffer as a spare of this thread, up to a few; frees it beyond that.
  ~RelayBuffer();
  RelayBuffer(const RelayBuffer&) = delete;
  RelayBuffer& operator=(const RelayBuffer&) = delete;

  asio::mutable_buffer buffer(std::size_t offset, std::size_t n) { return {data_.get() + offset, n}; }

  // Buffers taken and not yet given back, over all threads.
  static std::size_t inUse();

 private:
  std::unique_ptr<std::uint8_t[]> data_;
};

}  // namespace vesk
