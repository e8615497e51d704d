/*
 * Checks the IP address value type from three sides: parsing and printing text, building from raw
 * bytes, and comparing values. A table drives the text part: each row is parsed, and an accepted
 * row is then compared on byte length, printed form, family and 32-bit value, and parsed again
 * from its own output. The tests after it cover what text cannot reach, namely byte lengths that
 * fit no address, the default-constructed value, and two spellings of one IPv4 address.
 */
#include "protocol/IPAddress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesk::protocol {
namespace {

struct TextCase {
  std::string name;
  std::string text;
  std::size_t size;  // 0: not an address
  std::string canonical;
  bool v4;
  std::uint32_t v4Value;
};

class IPAddressTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(IPAddressTextTest, ParsesAndPrints) {
  const auto& c = GetParam();
  const auto ip = IPAddress::parse(c.text);
  if (c.size == 0) {
    EXPECT_FALSE(ip.has_value());
    return;
  }
  ASSERT_TRUE(ip.has_value());
  EXPECT_EQ(ip->size(), c.size);
  EXPECT_EQ(ip->toString(), c.canonical);
  EXPECT_EQ(ip->isV4(), c.v4);
  EXPECT_EQ(ip->v4Value(), c.v4Value);
  // The printed form reads back as the same address.
  EXPECT_EQ(IPAddress::parse(ip->toString()), ip);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IPAddressTextTest,
    ::testing::Values(TextCase{"dotted_v4", "1.2.3.4", 4, "1.2.3.4", true, 0x01020304},
                      TextCase{"v4_high_octets", "255.128.0.1", 4, "255.128.0.1", true, 0xFF800001},
                      TextCase{"v6_compressed", "2001:db8::1", 16, "2001:db8::1", false, 0},
                      TextCase{"v6_long_form_canonicalised", "2001:0DB8:0:0:0:0:0:1", 16, "2001:db8::1", false, 0},
                      TextCase{"v6_loopback", "::1", 16, "::1", false, 0},
                      TextCase{"v4_mapped_is_v4", "::ffff:10.0.0.1", 16, "::ffff:10.0.0.1", true, 0x0A000001},
                      TextCase{"near_mapped_is_not_v4", "::fffe:10.0.0.1", 16, "::fffe:a00:1", false, 0},
                      TextCase{"empty", "", 0, "", false, 0}, TextCase{"three_octets", "1.2.3", 0, "", false, 0},
                      TextCase{"octet_overflow", "1.2.3.256", 0, "", false, 0},
                      TextCase{"hostname", "example.com", 0, "", false, 0},
                      TextCase{"zone_id", "fe80::1%eth0", 0, "", false, 0},
                      TextCase{"embedded_nul_hides_garbage", std::string("1.2.3.4\0junk", 12), 0, "", false, 0}),
    [](const auto& info) { return info.param.name; });

TEST(IPAddressTest, FromBytesTakesOnlyAddressLengths) {
  // These lengths surround 4 and 16, the two that are accepted elsewhere in this suite.
  for (std::size_t n : {0u, 1u, 3u, 5u, 15u, 17u}) {
    SCOPED_TRACE(n);
    std::vector<std::uint8_t> bytes(n, 1);
    EXPECT_FALSE(IPAddress::fromBytes(bytes).has_value());
  }
  const std::vector<std::uint8_t> v4 = {192, 168, 1, 2};
  const auto ip = IPAddress::fromBytes(v4);
  ASSERT_TRUE(ip.has_value());
  EXPECT_EQ(ip->toString(), "192.168.1.2");
  EXPECT_EQ(std::vector<std::uint8_t>(ip->bytes().begin(), ip->bytes().end()), v4);
}

TEST(IPAddressTest, NoAddressIsNeitherFamily) {
  const IPAddress none;
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(none.isV4());
  EXPECT_EQ(none.v4Value(), 0u);
  EXPECT_EQ(none.toString(), "");
  // Both sides have a v4Value of 0, so that number alone cannot tell a missing address from
  // 0.0.0.0.
  EXPECT_NE(none, *IPAddress::parse("0.0.0.0"));
}

TEST(IPAddressTest, MappedAndPlainV4AreDistinctValuesWithTheSameKey) {
  const auto plain = *IPAddress::parse("10.0.0.1");
  const auto mapped = *IPAddress::parse("::ffff:10.0.0.1");
  // Equality sees the 4-byte and 16-byte forms as different, while v4Value gives 0x0A000001 for
  // both.
  EXPECT_NE(plain, mapped);
  EXPECT_EQ(plain.v4Value(), mapped.v4Value());
}

}  // namespace
}  // namespace vesk::protocol
