#pragma once
// Tunnel wire format shared by the core and the node: constants, the 24-byte header with its
// masked version and session id, and the TCP status byte.

#include <array>
#include <cstdint>
#include <string>

#include "protocol/Result.h"

namespace vesk::protocol {

inline constexpr std::uint32_t Version = 0xB0260801;
inline constexpr std::uint32_t DNSVersion = 0x53005300;
inline constexpr std::uint32_t DNSSid = 0x444E5300;
inline constexpr std::size_t NonceSize = 16;
inline constexpr std::size_t XorVerSize = 4;
inline constexpr std::size_t XorSidSize = 4;
inline constexpr std::size_t KeySize = 32;
inline constexpr std::size_t HeaderSize = NonceSize + XorVerSize + XorSidSize;

inline constexpr std::uint8_t StatusOK = 0;
inline constexpr std::uint8_t StatusUnreachable = 2;
inline constexpr std::uint8_t StatusRefused = 3;
inline constexpr std::uint8_t StatusTimeout = 4;
inline constexpr std::uint8_t StatusInternalError = 255;

using Nonce = std::array<std::uint8_t, NonceSize>;
using Quad = std::array<std::uint8_t, 4>;
using HeaderBytes = std::array<std::uint8_t, HeaderSize>;

Quad XorVer(std::uint32_t version, const Nonce& nonce);
std::uint32_t RecoverVersion(const Quad& masked, const Nonce& nonce);
Quad XorSid(const Quad& sid, const Nonce& nonce);
Quad RecoverSid(const Quad& masked, const Nonce& nonce);
Quad QuadOf(std::uint32_t value);

// Byte i of data XOR byte (i mod mask length) of mask; an empty mask leaves data unchanged.
Bytes XorMask(ByteView data, ByteView mask);

// The 24 header bytes; the caller writes them in one write.
HeaderBytes WriteHeader(const Nonce& nonce, const Quad& xorVer, const Quad& xorSid);

struct ParsedHeader {
  Nonce nonce{};
  Quad xorVer{};
  Quad xorSid{};
  ByteView payload;  // views into the packet, not a copy
};
Result<ParsedHeader> ParseHeader(ByteView packet);

// nonce, masked version, masked sid, then payload unchanged (the caller masks it).
Bytes BuildDNSPacket(const Nonce& nonce, std::uint32_t version, std::uint32_t sid, ByteView payload);

// A DNS-plane answer packet for query: checks the header (DNSVersion, DNSSid), unmasks the answer
// with the 64-byte signature in front of it and verifies that signature over query||answer with
// the Ed25519 publicKey. The answer on success.
Result<Bytes> OpenDNSAnswer(ByteView packet, ByteView query, ByteView publicKey);

// "host unreachable", "connection refused", ... or "unknown status 0x%02x".
std::string StatusText(std::uint8_t status);

}  // namespace vesk::protocol
