#pragma once
// SOCKS5 (RFC 1928) messages as pure functions over bytes, shared by the front end, the UDP
// relay and the fuzzers.

#include <cstdint>
#include <optional>
#include <string>

#include "Destination.h"
#include "protocol/Result.h"

namespace vesk::socks5 {

inline constexpr std::uint8_t kVersion = 5;
inline constexpr std::uint8_t kMethodNoAuth = 0;
inline constexpr std::uint8_t kMethodNone = 0xFF;
inline constexpr std::uint8_t kCmdConnect = 1;
inline constexpr std::uint8_t kCmdBind = 2;
inline constexpr std::uint8_t kCmdAssociate = 3;
inline constexpr std::uint8_t kAtypIPv4 = 1;
inline constexpr std::uint8_t kAtypDomain = 3;
inline constexpr std::uint8_t kAtypIPv6 = 4;

enum Reply : std::uint8_t {
  kSucceeded = 0,
  kGeneralFailure = 1,
  kNetworkUnreachable = 3,
  kHostUnreachable = 4,
  kConnectionRefused = 5,
  kCommandNotSupported = 7,
  kAddrTypeNotSupported = 8,
};

// A destination as the client addressed it: its SOCKS5 type, name or address, and port.
struct Address {
  std::uint8_t atyp = 0;
  std::string name;        // for kAtypDomain, bytes as sent
  protocol::IPAddress ip;  // for kAtypIPv4 / kAtypIPv6
  std::uint16_t port = 0;

  // "name:port" or "address:port", in brackets when the host contains a colon.
  std::string toString() const;
  Destination destination() const { return Destination{name, ip, port}; }
};

// Bytes still needed after the 4-byte request head (VER CMD RSV ATYP) and, for a domain, its
// length byte: nullopt for an unknown address type.
std::optional<std::size_t> addressBodyLength(std::uint8_t atyp, std::uint8_t firstByte);

// Parses ATYP, address and port from the start of data; sets consumed. Errors for an unknown
// type (kAddrTypeNotSupported) or short input.
struct ParsedAddress {
  Address address;
  std::size_t consumed = 0;
};
Result<ParsedAddress> parseAddress(ByteView data);

struct Request {
  std::uint8_t version = 0;
  std::uint8_t command = 0;
  Address destination;
};
// A whole request message (VER CMD RSV ATYP ADDR PORT).
Result<Request> parseRequest(ByteView data);

// ATYP address port.
void appendAddress(Bytes& out, const Address& address);
// VER REP RSV ATYP BND.ADDR BND.PORT.
Bytes buildReply(std::uint8_t reply, const Address& bound);
Bytes failureReply(std::uint8_t reply);

// UDP request header: RSV(2) FRAG(1) ATYP ADDR PORT DATA.
struct Datagram {
  std::uint8_t frag = 0;
  Address destination;
  ByteView data;  // views into the input
};
Result<Datagram> parseDatagram(ByteView packet);
// RSV 0, FRAG 0, the address, then data. Fails only for a name of 256 bytes or more.
Result<Bytes> buildDatagram(const Address& address, ByteView data);

Address addressFromEndpoint(const protocol::IPAddress& ip, std::uint16_t port);

}  // namespace vesk::socks5
