#pragma once
// An IPv4 or IPv6 network in CIDR form, as the routing lists hold them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/IPAddress.h"
#include "protocol/Result.h"

namespace vesk::rules {

class IPNet {
 public:
  IPNet() = default;

  // "address/prefix" with an IPv4 or IPv6 address and a decimal prefix length; the network is
  // the address masked to the prefix ("10.1.2.3/8" is 10.0.0.0/8). An IPv6 network inside
  // ::ffff:0:0/96 is kept as the IPv4 network it covers. Nothing else parses (no zone, no
  // missing prefix, no blanks).
  static std::optional<IPNet> parse(std::string_view cidr);

  // Builds from raw address bytes (4 or 16) and a prefix length, masking the address.
  static std::optional<IPNet> fromBytes(ByteView address, int prefix);

  // True when the address lies in this network. An IPv4 network contains the IPv4-mapped form
  // of its addresses as well; an IPv6 network never contains an IPv4 or IPv4-mapped address.
  // Raw bytes other than 4 or 16 are no address and lie in no network.
  bool contains(const protocol::IPAddress& address) const;
  bool contains(ByteView address) const;

  bool isV4() const { return size_ == 4; }
  int prefix() const { return prefix_; }
  ByteView address() const { return ByteView(bytes_.data(), size_); }

  // Canonical text: "10.0.0.0/8", "2001:db8::/32".
  std::string toString() const;

  friend bool operator==(const IPNet&, const IPNet&) = default;

 private:
  std::array<std::uint8_t, 16> bytes_{};
  std::uint8_t size_ = 4;
  std::uint8_t prefix_ = 0;
};

}  // namespace vesk::rules
