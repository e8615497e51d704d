/*
 * Converts an Addr to its byte record and back. WriteAddr assembles the record in a local buffer
 * and appends it to the caller's bytes only once the host has been encoded. ReadAddr pulls its
 * input through a callback in small exact reads, because the record's length is known only after
 * the type byte and, for a domain, the length byte. The ByteReader overload passes its own
 * readFull as that callback, so bytes in memory go through the same decoder as any other source.
 */
#include "protocol/Addr.h"

#include "protocol/IPAddress.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace vesk::protocol {
namespace {

std::string hexByte(std::uint8_t b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02x", b);
  return buf;
}

bool parseV4(const std::string& host, std::array<std::uint8_t, 4>& out) {
  if (inet_pton(AF_INET, host.c_str(), out.data()) == 1) return true;
  std::array<std::uint8_t, 16> v6{};
  if (inet_pton(AF_INET6, host.c_str(), v6.data()) != 1) return false;
  if (!isV4Mapped(v6)) return false;
  std::memcpy(out.data(), v6.data() + 12, 4);
  return true;
}

bool parseV6(const std::string& host, std::array<std::uint8_t, 16>& out) {
  if (inet_pton(AF_INET6, host.c_str(), out.data()) == 1) return true;
  std::array<std::uint8_t, 4> v4{};
  if (inet_pton(AF_INET, host.c_str(), v4.data()) != 1) return false;
  std::copy(kV4MappedPrefix.begin(), kV4MappedPrefix.end(), out.begin());
  std::copy(v4.begin(), v4.end(), out.begin() + kV4MappedPrefix.size());
  return true;
}

std::string v6Text(const std::array<std::uint8_t, 16>& b) {
  char buf[INET6_ADDRSTRLEN];
  if (isV4Mapped(b)) {
    inet_ntop(AF_INET, b.data() + 12, buf, sizeof buf);  // mapped addresses read as dotted IPv4
  } else {
    inet_ntop(AF_INET6, b.data(), buf, sizeof buf);
  }
  return buf;
}

}  // namespace

Error WriteAddr(Bytes& out, const Addr& addr) {
  // The fixed part is big-endian, so port 443 (0x01bb) is written as 01 bb. Errors below return
  // before rec is copied, which keeps out unchanged.
  Bytes rec = {static_cast<std::uint8_t>(addr.SrcId >> 8), static_cast<std::uint8_t>(addr.SrcId),
               static_cast<std::uint8_t>(addr.Port >> 8), static_cast<std::uint8_t>(addr.Port), addr.AddrType};
  switch (addr.AddrType) {
    case AddrTypeIPv4: {
      std::array<std::uint8_t, 4> v4{};
      if (!parseV4(addr.Host, v4)) return Error("invalid IPv4: " + addr.Host);
      rec.insert(rec.end(), v4.begin(), v4.end());
      break;
    }
    case AddrTypeDomain:
      // A zero length is no name at all: the node refuses such a record, so never send one.
      if (addr.Host.empty()) return Error("invalid zero-length domain");
      // The length travels in one byte, so 255 is the longest name; 256 would be written as 0.
      if (addr.Host.size() >= 256) return Error("domain too long: " + std::to_string(addr.Host.size()));
      rec.push_back(static_cast<std::uint8_t>(addr.Host.size()));
      rec.insert(rec.end(), addr.Host.begin(), addr.Host.end());
      break;
    case AddrTypeIPv6: {
      std::array<std::uint8_t, 16> v6{};
      if (!parseV6(addr.Host, v6)) return Error("invalid IPv6: " + addr.Host);
      rec.insert(rec.end(), v6.begin(), v6.end());
      break;
    }
    default: return Error("unknown address type: " + hexByte(addr.AddrType));
  }
  out.insert(out.end(), rec.begin(), rec.end());
  return {};
}

Result<Addr> ReadAddr(const ReadFullFn& readFull) {
  std::array<std::uint8_t, 5> fixed{};
  if (Error e = readFull(fixed)) return e.wrap("read addr header");
  Addr a;
  a.SrcId = static_cast<std::uint16_t>((fixed[0] << 8) | fixed[1]);
  a.Port = static_cast<std::uint16_t>((fixed[2] << 8) | fixed[3]);
  a.AddrType = fixed[4];
  switch (a.AddrType) {
    case AddrTypeIPv4: {
      std::array<std::uint8_t, 4> v4{};
      if (Error e = readFull(v4)) return e.wrap("read IPv4");
      char buf[INET_ADDRSTRLEN];
      inet_ntop(AF_INET, v4.data(), buf, sizeof buf);
      a.Host = buf;
      return a;
    }
    case AddrTypeDomain: {
      std::array<std::uint8_t, 1> len{};
      if (Error e = readFull(len)) return e.wrap("read domain len");
      // Checked before the next read, because ByteReader lets an empty read succeed and Host would
      // come back empty.
      if (len[0] == 0) return Error("invalid zero-length domain");
      std::string name(len[0], '\0');
      if (Error e = readFull({reinterpret_cast<std::uint8_t*>(name.data()), name.size()})) return e.wrap("read domain");
      a.Host = std::move(name);
      return a;
    }
    case AddrTypeIPv6: {
      std::array<std::uint8_t, 16> v6{};
      if (Error e = readFull(v6)) return e.wrap("read IPv6");
      a.Host = v6Text(v6);
      return a;
    }
    default: return Error("unknown address type: " + hexByte(a.AddrType));
  }
}

Error ByteReader::readFull(std::span<std::uint8_t> out) {
  // pos_ never passes data_.size(), so this subtraction cannot wrap.
  std::size_t left = data_.size() - pos_;
  if (out.empty()) return {};
  if (left == 0) return Error("EOF");
  if (left < out.size()) {
    // A short read uses up what was left, so the next non-empty read reports "EOF".
    pos_ = data_.size();
    return Error("unexpected EOF");
  }
  std::memcpy(out.data(), data_.data() + pos_, out.size());
  pos_ += out.size();
  return {};
}

Result<Addr> ReadAddr(ByteReader& reader) {
  // The reader is captured by reference, so after success its rest() starts just behind the
  // record.
  return ReadAddr([&reader](std::span<std::uint8_t> out) { return reader.readFull(out); });
}

}  // namespace vesk::protocol
