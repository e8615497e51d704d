// The tunnel header and its masking, byte for byte.

#include <gtest/gtest.h>

#include "protocol/Wire.h"

namespace vesk::protocol {
namespace {

// A nonce of equal bytes suits tests where the position of a byte does not matter; tests about
// positions build rising bytes instead.
Nonce nonceWith(std::uint8_t fill) {
  Nonce n;
  n.fill(fill);
  return n;
}

TEST(WireTest, VersionAndSidMaskedWithTheirNonceBytes) {
  Nonce zero = nonceWith(0);
  // XOR with zero changes nothing, so this shows the version's bytes in the order they are sent.
  EXPECT_EQ(XorVer(Version, zero), (Quad{0xB0, 0x26, 0x08, 0x01}));
  EXPECT_EQ(XorSid(Quad{1, 2, 3, 4}, zero), (Quad{1, 2, 3, 4}));

  Nonce n{};
  // Rising values give each nonce byte its own number: byte 8 is 0x18 and byte 12 is 0x1C. Using a
  // wrong offset would change the result.
  for (std::size_t i = 0; i < n.size(); ++i) n[i] = static_cast<std::uint8_t>(0x10 + i);
  // Version uses nonce bytes 8..11, the sid bytes 12..15; nothing else.
  EXPECT_EQ(XorVer(Version, n), (Quad{0xB0 ^ 0x18, 0x26 ^ 0x19, 0x08 ^ 0x1A, 0x01 ^ 0x1B}));
  EXPECT_EQ(XorSid(Quad{1, 2, 3, 4}, n), (Quad{1 ^ 0x1C, 2 ^ 0x1D, 3 ^ 0x1E, 4 ^ 0x1F}));
  // Applying the same XOR twice restores the input, so recovery needs the nonce that was used for
  // masking.
  EXPECT_EQ(RecoverVersion(XorVer(DNSVersion, n), n), DNSVersion);
  EXPECT_EQ(RecoverSid(XorSid(QuadOf(DNSSid), n), n), QuadOf(DNSSid));
  EXPECT_EQ(QuadOf(DNSSid), (Quad{'D', 'N', 'S', 0}));
}

TEST(WireTest, HeaderRoundTripAndShortPackets) {
  Nonce n = nonceWith(0xA5);
  // The last argument is written as given. WriteHeader does no masking, so the caller passes
  // values that are already masked.
  HeaderBytes h = WriteHeader(n, XorVer(Version, n), Quad{9, 8, 7, 6});
  Bytes packet(h.begin(), h.end());
  auto parsed = ParseHeader(packet);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->nonce, n);
  EXPECT_EQ(RecoverVersion(parsed->xorVer, parsed->nonce), Version);
  EXPECT_EQ(parsed->xorSid, (Quad{9, 8, 7, 6}));
  EXPECT_TRUE(parsed->payload.empty()) << "exactly 24 bytes is a header with no payload";

  // Growing the vector may move its storage and leave the earlier payload view dangling, so the
  // packet is parsed again before the payload is read.
  packet.push_back(0x42);
  parsed = ParseHeader(packet);
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->payload.size(), 1u);
  EXPECT_EQ(parsed->payload[0], 0x42);
  EXPECT_EQ(parsed->payload.data(), packet.data() + 24) << "the payload is a view, not a copy";

  // 23 is one byte short of a header. The error text carries the length received.
  for (std::size_t len : {0u, 1u, 23u}) {
    auto shortOne = ParseHeader(ByteView(packet.data(), len));
    ASSERT_FALSE(shortOne);
    EXPECT_EQ(shortOne.error().message(), "packet too short: " + std::to_string(len));
  }
}

TEST(WireTest, DnsPacketIsHeaderThenPayloadUnchanged) {
  Nonce n{};
  // Steps of 7 make the nonce bytes differ, so a swapped position in the header would show.
  for (std::size_t i = 0; i < n.size(); ++i) n[i] = static_cast<std::uint8_t>(i * 7);
  const Bytes payload = {1, 2, 3};
  Bytes packet = BuildDNSPacket(n, DNSVersion, DNSSid, payload);
  // 24 header bytes and 3 of payload.
  ASSERT_EQ(packet.size(), 27u);
  auto parsed = ParseHeader(packet);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(RecoverVersion(parsed->xorVer, n), DNSVersion);
  EXPECT_EQ(RecoverSid(parsed->xorSid, n), QuadOf(DNSSid));
  EXPECT_EQ(Bytes(parsed->payload.begin(), parsed->payload.end()), payload);
}

TEST(WireTest, XorMaskRepeatsTheMask) {
  const Bytes data = {0x00, 0xFF, 0x0F, 0xF0, 0xAA};
  const Bytes mask = {0x01, 0x02};
  // The mask index wraps after two bytes: 0xFF ^ 0x02 = 0xFD, then 0x0F ^ 0x01 = 0x0E starts the
  // mask again, and the fifth byte uses 0x01 once more.
  EXPECT_EQ(XorMask(data, mask), (Bytes{0x01, 0xFD, 0x0E, 0xF2, 0xAB}));
  EXPECT_EQ(XorMask(XorMask(data, mask), mask), data);
  // An empty mask returns the data unchanged; wrapping an index by a length of zero would be
  // undefined.
  EXPECT_EQ(XorMask(data, {}), data);
}

TEST(WireTest, StatusTexts) {
  // Codes without a text of their own fall back to two lower-case hex digits, padded with a zero,
  // as 1 gives 0x01.
  const std::pair<std::uint8_t, const char*> cases[] = {
      {StatusUnreachable, "host unreachable"},
      {StatusRefused, "connection refused"},
      {StatusTimeout, "connection timeout"},
      {StatusInternalError, "internal error"},
      {1, "unknown status 0x01"},
      {0xAB, "unknown status 0xab"},
  };
  // The cast prints the code as a number; a std::uint8_t would be streamed as a character.
  for (const auto& [status, text] : cases) EXPECT_EQ(StatusText(status), text) << int(status);
}

}  // namespace
}  // namespace vesk::protocol
