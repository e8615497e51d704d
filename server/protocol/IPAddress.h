#pragma once
// An IPv4 or IPv6 address as its raw network-order bytes, free of any socket library so the
// wire format, the splitter and the UDP relay can share it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/Result.h"

namespace vesk::protocol {

// The twelve bytes that open an IPv4-mapped IPv6 address (::ffff:a.b.c.d).
inline constexpr std::array<std::uint8_t, 12> kV4MappedPrefix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

// True when the sixteen bytes are an IPv4-mapped address; its IPv4 address is the last four.
bool isV4Mapped(const std::array<std::uint8_t, 16>& v6);

class IPAddress {
 public:
  // No address: size 0. Routing treats it as "no address", never as 0.0.0.0.
  IPAddress() = default;
  explicit IPAddress(const std::array<std::uint8_t, 4>& v4);
  explicit IPAddress(const std::array<std::uint8_t, 16>& v6);

  // Exactly 4 or 16 bytes; anything else is not an address.
  static std::optional<IPAddress> fromBytes(ByteView bytes);
  // Dotted IPv4 or textual IPv6 (no zone).
  static std::optional<IPAddress> parse(std::string_view text);

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  ByteView bytes() const { return ByteView(bytes_.data(), size_); }

  // 4 bytes, or 16 bytes in IPv4-mapped form (::ffff:a.b.c.d).
  bool isV4() const;
  // The IPv4 value in host order; 0 unless isV4().
  std::uint32_t v4Value() const;

  // Dotted quad for 4 bytes, RFC 5952 form for 16; empty text for no address.
  std::string toString() const;

  friend bool operator==(const IPAddress& a, const IPAddress& b) { return a.size_ == b.size_ && a.bytes_ == b.bytes_; }

 private:
  std::array<std::uint8_t, 16> bytes_{};
  std::uint8_t size_ = 0;
};

}  // namespace vesk::protocol
