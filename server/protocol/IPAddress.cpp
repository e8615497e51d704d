/*
 * Holds either address family in one 16-byte array, with a size that tells how many bytes count.
 * fromBytes and parse return nothing for bad input, so an IPAddress they yield has size 4 or 16. A
 * mapped address keeps its sixteen bytes; isV4 and v4Value look through that form, while equality
 * and toString do not.
 */
#include "protocol/IPAddress.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <algorithm>

namespace vesk::protocol {

bool isV4Mapped(const std::array<std::uint8_t, 16>& v6) {
  return std::equal(kV4MappedPrefix.begin(), kV4MappedPrefix.end(), v6.begin());
}

// The other twelve bytes stay zero, which equality needs because it compares the whole array.
IPAddress::IPAddress(const std::array<std::uint8_t, 4>& v4) : size_(4) {
  std::copy(v4.begin(), v4.end(), bytes_.begin());
}

IPAddress::IPAddress(const std::array<std::uint8_t, 16>& v6) : bytes_(v6), size_(16) {}

std::optional<IPAddress> IPAddress::fromBytes(ByteView bytes) {
  IPAddress ip;
  if (bytes.size() != 4 && bytes.size() != 16) {
    return std::nullopt;
  }
  std::copy(bytes.begin(), bytes.end(), ip.bytes_.begin());
  ip.size_ = static_cast<std::uint8_t>(bytes.size());
  return ip;
}

std::optional<IPAddress> IPAddress::parse(std::string_view text) {
  // inet_pton reads up to a NUL, so an embedded one would hide trailing garbage.
  if (text.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string zero_terminated(text);
  std::array<std::uint8_t, 4> v4{};
  if (inet_pton(AF_INET, zero_terminated.c_str(), v4.data()) == 1) {
    return IPAddress(v4);
  }
  std::array<std::uint8_t, 16> v6{};
  if (inet_pton(AF_INET6, zero_terminated.c_str(), v6.data()) == 1) {
    return IPAddress(v6);
  }
  return std::nullopt;
}

bool IPAddress::isV4() const {
  if (size_ == 4) {
    return true;
  }
  return size_ == 16 && isV4Mapped(bytes_);
}

std::uint32_t IPAddress::v4Value() const {
  if (!isV4()) {
    return 0;
  }
  const std::uint8_t* p = bytes_.data() + (size_ == 16 ? 12 : 0);
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

std::string IPAddress::toString() const {
  if (empty()) {
    return {};
  }
  char text[INET6_ADDRSTRLEN] = {};
  // Chosen by stored size, not isV4, so a mapped address is not printed as a plain dotted quad.
  const int family = size_ == 4 ? AF_INET : AF_INET6;
  if (inet_ntop(family, bytes_.data(), text, sizeof text) == nullptr) {
    return {};
  }
  return text;
}

}  // namespace vesk::protocol
