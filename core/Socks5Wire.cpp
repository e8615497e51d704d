/*
 * Translates SOCKS5 addresses, requests, replies and UDP datagrams between wire bytes and structs,
 * keeping no state and doing no I/O. Requests and datagrams both carry three bytes before the
 * address, so both parsers skip those and share one address parser, whose consumed count shows a
 * datagram where its payload begins. Replies and datagrams are written through one shared address
 * writer. Input that is too short comes back as an Error instead of being read past its end.
 */
#include "Socks5Wire.h"

#include "HostPort.h"

namespace vesk::socks5 {

std::string Address::toString() const { return JoinHostPort(atyp == kAtypDomain ? name : ip.toString(), port); }

// The added 2 is the port. firstByte matters only for a domain, whose length byte the caller has
// already read: for an 11-byte name 13 bytes are still to come.
std::optional<std::size_t> addressBodyLength(std::uint8_t atyp, std::uint8_t firstByte) {
  switch (atyp) {
    case kAtypIPv4: return 4 + 2;
    case kAtypIPv6: return 16 + 2;
    case kAtypDomain: return std::size_t{firstByte} + 2;
    default: return std::nullopt;
  }
}

Result<ParsedAddress> parseAddress(ByteView data) {
  if (data.empty()) return Error("socks5: short address");
  ParsedAddress out;
  Address& a = out.address;
  a.atyp = data[0];
  std::size_t pos = 1;
  switch (a.atyp) {
    case kAtypIPv4:
    case kAtypIPv6: {
      std::size_t len = a.atyp == kAtypIPv4 ? 4 : 16;
      if (data.size() < pos + len + 2) return Error("socks5: short address");
      // The size check above guarantees exactly 4 or 16 bytes here, which is why the result is
      // dereferenced untested.
      a.ip = *protocol::IPAddress::fromBytes(data.subspan(pos, len));
      pos += len;
      break;
    }
    case kAtypDomain: {
      if (data.size() < pos + 1) return Error("socks5: short address");
      std::size_t len = data[pos++];
      if (data.size() < pos + len + 2) return Error("socks5: short address");
      a.name.assign(reinterpret_cast<const char*>(data.data() + pos), len);
      pos += len;
      break;
    }
    // Only this error carries a code, so a caller can tell an unknown type from short input
    // without reading the text.
    default: return Error("unrecognized address type", std::make_error_code(std::errc::address_family_not_supported));
  }
  // The port is big-endian: bytes 0x01 0xBB give 443.
  a.port = static_cast<std::uint16_t>(data[pos] << 8 | data[pos + 1]);
  out.consumed = pos + 2;
  return out;
}

// Version and command are copied unchecked; judging them is left to the caller.
Result<Request> parseRequest(ByteView data) {
  if (data.size() < 4) return Error("socks5: short request");
  Request r;
  r.version = data[0];
  r.command = data[1];
  auto addr = parseAddress(data.subspan(3));
  if (!addr) return addr.error();
  r.destination = std::move(addr->address);
  return r;
}

// One length byte can count to 255, so a longer name has to be refused before this call, as
// buildDatagram does.
void appendAddress(Bytes& out, const Address& a) {
  out.push_back(a.atyp);
  if (a.atyp == kAtypDomain) {
    out.push_back(static_cast<std::uint8_t>(a.name.size()));
    out.insert(out.end(), a.name.begin(), a.name.end());
  } else {
    auto b = a.ip.bytes();
    out.insert(out.end(), b.begin(), b.end());
  }
  out.push_back(static_cast<std::uint8_t>(a.port >> 8));
  out.push_back(static_cast<std::uint8_t>(a.port));
}

Address addressFromEndpoint(const protocol::IPAddress& ip, std::uint16_t port) {
  Address a;
  // An IPv4-mapped address is answered as plain IPv4.
  if (ip.isV4()) {
    // Rebuilding from the 32-bit value yields a four-byte address, matching the IPv4 type written
    // before it.
    std::uint32_t v = ip.v4Value();
    a.ip = protocol::IPAddress(
        std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                                    static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
    a.atyp = kAtypIPv4;
  } else {
    a.ip = ip;
    a.atyp = kAtypIPv6;
  }
  a.port = port;
  return a;
}

Bytes buildReply(std::uint8_t reply, const Address& bound) {
  Bytes out = {kVersion, reply, 0};
  appendAddress(out, bound);
  return out;
}

Bytes failureReply(std::uint8_t reply) {
  return buildReply(reply, addressFromEndpoint(protocol::IPAddress(std::array<std::uint8_t, 4>{0, 0, 0, 0}), 0));
}

Result<Datagram> parseDatagram(ByteView packet) {
  if (packet.size() < 4) return Error("short UDP datagram");
  Datagram d;
  d.frag = packet[2];
  auto addr = parseAddress(packet.subspan(3));
  if (!addr) return addr.error();
  d.destination = std::move(addr->address);
  // With an IPv4 address consumed is 7, so the payload starts at byte 10.
  d.data = packet.subspan(3 + addr->consumed);
  return d;
}

Result<Bytes> buildDatagram(const Address& address, ByteView data) {
  if (address.atyp == kAtypDomain && address.name.size() >= 256) {
    return Error("domain too long: " + std::to_string(address.name.size()));
  }
  Bytes out = {0, 0, 0};
  out.reserve(3 + 1 + 1 + address.name.size() + 16 + 2 + data.size());
  appendAddress(out, address);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

}  // namespace vesk::socks5
