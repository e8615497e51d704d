#pragma once
// The tunnel's address record: SrcId(2) Port(2) Type(1) host. Port comes before the type,
// unlike SOCKS5, and the type numbers differ from SOCKS5's (1, 2, 3 here; 1, 3, 4 there).

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "protocol/Result.h"

namespace vesk::protocol {

inline constexpr std::uint8_t AddrTypeIPv4 = 1;
inline constexpr std::uint8_t AddrTypeDomain = 2;
inline constexpr std::uint8_t AddrTypeIPv6 = 3;

struct Addr {
  std::uint16_t SrcId = 0;
  std::uint8_t AddrType = 0;
  std::string Host;  // a name, or the address as text
  std::uint16_t Port = 0;
  bool operator==(const Addr&) const = default;
};

// Appends the encoded record to out; on error out is left unchanged.
Error WriteAddr(Bytes& out, const Addr& addr);

// Fills the whole span or fails: "EOF" when nothing was left, "unexpected EOF" when cut short.
using ReadFullFn = std::function<Error(std::span<std::uint8_t>)>;
Result<Addr> ReadAddr(const ReadFullFn& readFull);

// A reader over bytes already in memory (a decrypted datagram or a fuzz input).
class ByteReader {
 public:
  explicit ByteReader(ByteView data) : data_(data) {}
  Error readFull(std::span<std::uint8_t> out);
  ByteView rest() const { return data_.subspan(pos_); }

 private:
  ByteView data_;
  std::size_t pos_ = 0;
};
Result<Addr> ReadAddr(ByteReader& reader);

}  // namespace vesk::protocol
