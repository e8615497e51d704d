/*
 * Packs and unpacks the packet header and opens signed DNS answers. Version and session id are
 * XORed with separate parts of the nonce that travels in the same header, so a receiver can
 * recover both from the packet alone. ParseHeader only splits the bytes; comparing the recovered
 * values is left to its caller, as OpenDNSAnswer does before it unmasks the answer and verifies
 * its signature.
 */
#include "protocol/Wire.h"

#include <algorithm>
#include <cstdio>

#include "crypto/Ed25519.h"

namespace vesk::protocol {

Quad QuadOf(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
          static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

// Reads four nonce bytes from offset, which may be at most 12. XOR undoes itself, so masking and
// recovering share this helper as long as both use the same offset.
static Quad xorWith(const Quad& q, const Nonce& nonce, std::size_t offset) {
  return {static_cast<std::uint8_t>(q[0] ^ nonce[offset]), static_cast<std::uint8_t>(q[1] ^ nonce[offset + 1]),
          static_cast<std::uint8_t>(q[2] ^ nonce[offset + 2]), static_cast<std::uint8_t>(q[3] ^ nonce[offset + 3])};
}

Quad XorVer(std::uint32_t version, const Nonce& nonce) { return xorWith(QuadOf(version), nonce, 8); }

std::uint32_t RecoverVersion(const Quad& masked, const Nonce& nonce) {
  Quad q = xorWith(masked, nonce, 8);
  return (std::uint32_t{q[0]} << 24) | (std::uint32_t{q[1]} << 16) | (std::uint32_t{q[2]} << 8) | q[3];
}

// The session id uses nonce bytes 12 to 15 and the version bytes 8 to 11, so the two masks share
// no byte.
Quad XorSid(const Quad& sid, const Nonce& nonce) { return xorWith(sid, nonce, 12); }
Quad RecoverSid(const Quad& masked, const Nonce& nonce) { return xorWith(masked, nonce, 12); }

Bytes XorMask(ByteView data, ByteView mask) {
  Bytes out(data.begin(), data.end());
  // Without this return, the modulo below would divide by zero.
  if (mask.empty()) return out;
  for (std::size_t i = 0; i < out.size(); ++i) out[i] ^= mask[i % mask.size()];
  return out;
}

HeaderBytes WriteHeader(const Nonce& nonce, const Quad& xorVer, const Quad& xorSid) {
  HeaderBytes h{};
  std::copy(nonce.begin(), nonce.end(), h.begin());
  std::copy(xorVer.begin(), xorVer.end(), h.begin() + NonceSize);
  std::copy(xorSid.begin(), xorSid.end(), h.begin() + NonceSize + XorVerSize);
  return h;
}

Result<ParsedHeader> ParseHeader(ByteView packet) {
  if (packet.size() < HeaderSize) return Error("packet too short: " + std::to_string(packet.size()));
  ParsedHeader h;
  std::copy_n(packet.begin(), NonceSize, h.nonce.begin());
  std::copy_n(packet.begin() + NonceSize, XorVerSize, h.xorVer.begin());
  std::copy_n(packet.begin() + NonceSize + XorVerSize, XorSidSize, h.xorSid.begin());
  // The view is valid only while the packet's memory lives. A packet of exactly 24 bytes gives an
  // empty payload.
  h.payload = packet.subspan(HeaderSize);
  return h;
}

Bytes BuildDNSPacket(const Nonce& nonce, std::uint32_t version, std::uint32_t sid, ByteView payload) {
  Bytes out;
  out.reserve(HeaderSize + payload.size());
  HeaderBytes h = WriteHeader(nonce, XorVer(version, nonce), XorSid(QuadOf(sid), nonce));
  out.insert(out.end(), h.begin(), h.end());
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

Result<Bytes> OpenDNSAnswer(ByteView packet, ByteView query, ByteView publicKey) {
  auto header = ParseHeader(packet);
  if (!header) return header.error();
  if (RecoverVersion(header->xorVer, header->nonce) != DNSVersion ||
      RecoverSid(header->xorSid, header->nonce) != QuadOf(DNSSid)) {
    return Error("dns: unexpected packet (ver/sid mismatch)");
  }
  // Exactly 64 bytes would be a signature with no answer. Passing this test also makes first(64)
  // and subspan(64) valid.
  if (header->payload.size() <= 64) return Error("dns: response too short");
  ByteView signature = header->payload.first(64);
  // The signature travels unmasked and is itself the mask. It repeats, so answer byte 64 is XORed
  // with signature byte 0 again.
  Bytes answer = XorMask(header->payload.subspan(64), signature);
  // The signature covers the query as well, so a genuine answer to a different query fails. The
  // caller must pass the same query bytes that were signed.
  Bytes signedBytes(query.begin(), query.end());
  signedBytes.insert(signedBytes.end(), answer.begin(), answer.end());
  if (!crypto::Ed25519Verify(publicKey, signedBytes, signature)) return Error("dns: signature verification failed");
  return answer;
}

std::string StatusText(std::uint8_t status) {
  switch (status) {
    case StatusUnreachable: return "host unreachable";
    case StatusRefused: return "connection refused";
    case StatusTimeout: return "connection timeout";
    case StatusInternalError: return "internal error";
    // StatusOK has no text of its own and ends up here as "unknown status 0x00".
    default: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "unknown status 0x%02x", status);
      return buf;
    }
  }
}

}  // namespace vesk::protocol
