/*
 * Stores a CIDR network as masked address bytes with a prefix length and tests addresses against
 * it. parse splits the text and hands over to fromBytes, which checks the prefix against the
 * address size, clears the host bits and reduces mapped networks to plain IPv4. contains relies on
 * both steps: it reduces a mapped address in the same way and compares it with bytes that are
 * already masked.
 */
#include "rules/IPNet.h"

#include <algorithm>

namespace vesk::rules {
namespace {

void maskTo(std::array<std::uint8_t, 16>& bytes, std::size_t size, int prefix) {
  for (std::size_t i = 0; i < size; ++i) {
    const int bitsHere = std::clamp(prefix - static_cast<int>(i) * 8, 0, 8);
    bytes[i] &= static_cast<std::uint8_t>(0xff00u >> bitsHere);
  }
}

std::optional<int> parsePrefix(std::string_view text) {
  if (text.empty()) {
    return std::nullopt;
  }
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + (c - '0');
    // Checked after each digit, so a long run of digits cannot overflow value. An IPv4 prefix of
    // 33 to 128 passes here and is refused in fromBytes.
    if (value > 128) {
      return std::nullopt;
    }
  }
  return value;
}

}  // namespace

std::optional<IPNet> IPNet::parse(std::string_view cidr) {
  const auto slash = cidr.find('/');
  if (slash == std::string_view::npos) {
    return std::nullopt;
  }
  const auto prefix = parsePrefix(cidr.substr(slash + 1));
  const auto address = prefix ? protocol::IPAddress::parse(cidr.substr(0, slash)) : std::nullopt;
  if (!address) {
    return std::nullopt;
  }
  return fromBytes(address->bytes(), *prefix);
}

std::optional<IPNet> IPNet::fromBytes(ByteView address, int prefix) {
  if ((address.size() != 4 && address.size() != 16) || prefix < 0 || prefix > static_cast<int>(address.size()) * 8) {
    return std::nullopt;
  }
  IPNet net;
  std::copy(address.begin(), address.end(), net.bytes_.begin());
  net.size_ = static_cast<std::uint8_t>(address.size());
  maskTo(net.bytes_, net.size_, prefix);
  net.prefix_ = static_cast<std::uint8_t>(prefix);
  // ::ffff:a.b.c.d/p with p >= 96 holds IPv4 addresses only: keep it as that IPv4 network.
  const auto masked = protocol::IPAddress::fromBytes(net.address());
  if (net.size_ == 16 && prefix >= 96 && masked->isV4()) {
    std::copy(net.bytes_.begin() + 12, net.bytes_.end(), net.bytes_.begin());
    // Clears what the 16-byte form left behind the four address bytes.
    std::fill(net.bytes_.begin() + 4, net.bytes_.end(), std::uint8_t{0});
    net.size_ = 4;
    net.prefix_ = static_cast<std::uint8_t>(prefix - 96);
  }
  return net;
}

bool IPNet::contains(ByteView address) const {
  const auto ip = protocol::IPAddress::fromBytes(address);
  return ip && contains(*ip);
}

bool IPNet::contains(const protocol::IPAddress& address) const {
  const ByteView raw = address.bytes();
  // An IPv4-mapped address is compared as the IPv4 address it carries.
  const ByteView bytes = address.isV4() ? raw.last(4) : raw;
  if (bytes.size() != size_) {
    return false;
  }
  const std::size_t full = prefix_ / 8;
  if (!std::equal(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(full), bytes.begin())) {
    return false;
  }
  const int rest = prefix_ % 8;
  const auto mask = static_cast<std::uint8_t>(0xff00u >> rest);
  // rest is tested first because a /32 has full = 4, one past the end of an IPv4 address. For a
  // /20, full is 2 and the mask is f0, so only the upper half of the third byte is compared.
  return rest == 0 || (bytes[full] & mask) == bytes_[full];
}

std::string IPNet::toString() const {
  const auto ip = protocol::IPAddress::fromBytes(address());
  return ip->toString() + "/" + std::to_string(prefix_);
}

}  // namespace vesk::rules
