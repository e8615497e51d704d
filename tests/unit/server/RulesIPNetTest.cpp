// IPNet membership and the merged IPRangeSet, which must answer exactly like a scan of the list.

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "protocol/IPAddress.h"
#include "rules/IPNet.h"
#include "rules/IPRangeSet.h"
#include "rules/Rules.h"

namespace vesk::rules {
namespace {

using protocol::IPAddress;

// A typo in a test's network is reported with its text, and the default network is returned so
// that the test continues without reading an empty optional.
IPNet net(const char* text) {
  auto n = IPNet::parse(text);
  EXPECT_TRUE(n.has_value()) << text;
  return n.value_or(IPNet{});
}

IPAddress ip(const char* text) {
  auto a = IPAddress::parse(text);
  EXPECT_TRUE(a.has_value()) << text;
  return a.value_or(IPAddress{});
}

// The reference answer for the randomised tests: it asks each network in turn and involves no
// sorting or merging, so it does not share the set's way of finding a result.
bool linearContains(const std::vector<IPNet>& nets, const IPAddress& a) {
  for (const IPNet& n : nets) {
    if (n.contains(a)) {
      return true;
    }
  }
  return false;
}

// Each row is one network, one address and the expected membership. The names become part of the
// test names, so they must be unique and made of letters, digits or underscores.
struct ContainsCase {
  const char* name;
  const char* network;
  const char* address;
  bool want;
};

// Rows print as their names in test listings.
void PrintTo(const ContainsCase& c, std::ostream* os) { *os << c.name; }

class IPNetContainsTest : public ::testing::TestWithParam<ContainsCase> {};

TEST_P(IPNetContainsTest, Decides) {
  const auto& c = GetParam();
  const IPNet n = net(c.network);
  // The same question goes through three routes: the address object, its raw bytes, and a set
  // built from this single network. All must agree with the row.
  EXPECT_EQ(n.contains(ip(c.address)), c.want);
  EXPECT_EQ(n.contains(ip(c.address).bytes()), c.want);
  EXPECT_EQ(IPRangeSet(std::vector<IPNet>{n}).contains(ip(c.address)), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Table, IPNetContainsTest,
    ::testing::Values(ContainsCase{"V4Inside", "10.0.0.0/8", "10.255.1.2", true},
                      ContainsCase{"V4JustOutside", "10.0.0.0/8", "11.0.0.0", false},
                      ContainsCase{"V4PartialByte", "1.0.8.0/21", "1.0.15.255", true},
                      ContainsCase{"V4PartialByteOutside", "1.0.8.0/21", "1.0.16.0", false},
                      ContainsCase{"V4NetworkHoldsMappedForm", "10.0.0.0/8", "::ffff:10.9.8.7", true},
                      ContainsCase{"V4NetworkRejectsMappedOutsider", "10.0.0.0/8", "::ffff:11.0.0.1", false},
                      ContainsCase{"V4NetworkRejectsCompatForm", "10.0.0.0/8", "::10.9.8.7", false},
                      ContainsCase{"V4AllHoldsMapped", "0.0.0.0/0", "::ffff:255.255.255.255", true},
                      ContainsCase{"V4AllRejectsV6", "0.0.0.0/0", "2001:db8::1", false},
                      ContainsCase{"V6Inside", "240e::/20", "240e:fff::1", true},
                      ContainsCase{"V6Outside", "240e::/20", "240e:1000::", false},
                      ContainsCase{"V6AllRejectsV4", "::/0", "1.2.3.4", false},
                      ContainsCase{"V6AllRejectsMapped", "::/0", "::ffff:1.2.3.4", false},
                      ContainsCase{"WideV6RejectsMapped", "::/80", "::ffff:1.2.3.4", false},
                      ContainsCase{"MappedNetworkHoldsV4", "::ffff:1.2.3.0/120", "1.2.3.200", true},
                      ContainsCase{"HostRouteV6", "2001:db8::7/128", "2001:db8::7", true},
                      ContainsCase{"HostRouteV6Neighbour", "2001:db8::7/128", "2001:db8::6", false},
                      ContainsCase{"TopOfV4", "255.255.255.255/32", "255.255.255.255", true},
                      ContainsCase{"TopOfV6", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff/128",
                                   "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IPNetTest, NoAddressLiesInNoNetwork) {
  const std::array<std::uint8_t, 5> fiveBytes{};
  EXPECT_FALSE(net("0.0.0.0/0").contains(IPAddress{}));
  // Five bytes fit neither family, so even a /0 network has to refuse them.
  EXPECT_FALSE(net("0.0.0.0/0").contains(ByteView(fiveBytes)));
  // With both /0 networks present, every real address would match, so a false here can come only
  // from the address being empty.
  EXPECT_FALSE(IPRangeSet(std::vector<IPNet>{net("0.0.0.0/0"), net("::/0")}).contains(IPAddress{}));
  EXPECT_FALSE(IPRangeSet().contains(ip("1.2.3.4")));
}

TEST(IPNetTest, FromBytesRejectsBadLengthsAndPrefixes) {
  const std::array<std::uint8_t, 4> v4{10, 1, 2, 3};
  EXPECT_EQ(IPNet::fromBytes(v4, 8)->toString(), "10.0.0.0/8");
  // The limit depends on the byte count. 33 would be a valid prefix for 16 bytes but exceeds the
  // 32 bits given here.
  EXPECT_FALSE(IPNet::fromBytes(v4, 33));
  EXPECT_FALSE(IPNet::fromBytes(v4, -1));
  EXPECT_FALSE(IPNet::fromBytes(ByteView(v4).first(3), 8));
}

TEST(IPRangeSetTest, MergesOverlappingAndTouchingRanges) {
  const std::vector<IPNet> nets = {
      net("10.0.0.128/25"),
      net("10.0.0.0/25"),  // touching, out of order
      net("10.0.0.0/24"),  // covered
      net("10.0.2.0/24"),  // gap at 10.0.1.0/24 keeps it apart
      net("255.255.255.255/32"),
      net("255.255.255.254/32"),
      net("2001:db8::/33"),
      net("2001:db8:8000::/33"),  // touching halves
      net("ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff/128"),
  };
  const IPRangeSet set(nets);
  EXPECT_EQ(set.v4RangeCount(), 3u);
  // The two /33 halves join into the span of 2001:db8::/32, and the all-ones address stays on its
  // own.
  EXPECT_EQ(set.v6RangeCount(), 2u);
  EXPECT_FALSE(set.contains(ip("10.0.1.7")));
  EXPECT_TRUE(set.contains(ip("10.0.2.255")));
  EXPECT_TRUE(set.contains(ip("2001:db8:ffff::1")));
  EXPECT_FALSE(set.contains(ip("2001:db9::")));
}

// Random networks of every size, including ones that cover or border the IPv4-mapped block,
// against random addresses near their edges and anywhere.
TEST(IPRangeSetTest, AgreesWithLinearScanOnRandomNetworks) {
  // A fixed seed makes each run draw the same networks and probes, so a failing round can be
  // repeated. Adding or removing a draw changes everything after it.
  std::mt19937_64 rng(20240611);
  // Fills the first n bytes, one draw per byte, and leaves the rest zero. The array has 16 bytes,
  // so n must not exceed that.
  auto randomBytes = [&](std::size_t n) {
    std::array<std::uint8_t, 16> b{};
    for (std::size_t i = 0; i < n; ++i) {
      b[i] = static_cast<std::uint8_t>(rng());
    }
    return b;
  };
  // Overwrites the first twelve bytes with the ::ffff:0:0/96 prefix and keeps the last four, which
  // hold the IPv4 part.
  auto mapped = [](std::array<std::uint8_t, 16> b) {
    std::fill(b.begin(), b.begin() + 10, std::uint8_t{0});
    b[10] = b[11] = 0xff;
    return b;
  };

  for (int round = 0; round < 20; ++round) {
    std::vector<IPNet> nets;
    for (int i = 0; i < 200; ++i) {
      // Kind 0 is a 4-byte IPv4 network, 1 a free IPv6 network, and 2 an IPv6 network whose bytes
      // start in the mapped block.
      const int kind = static_cast<int>(rng() % 3);
      const auto b = kind == 2 ? mapped(randomBytes(16)) : randomBytes(kind == 0 ? 4 : 16);
      const int maxPrefix = kind == 0 ? 32 : 128;
      // Mostly long prefixes so that the networks are sparse and edges matter.
      const int prefix = static_cast<int>(rng() % 4 == 0 ? rng() % (maxPrefix + 1) : maxPrefix - rng() % 12);
      nets.push_back(*IPNet::fromBytes(ByteView(b.data(), kind == 0 ? 4 : 16), prefix));
    }
    const IPRangeSet set(nets);

    std::vector<IPAddress> probes;
    for (const IPNet& n : nets) {
      // The network's first address and its neighbours on both sides.
      auto base = IPAddress::fromBytes(n.address()).value();
      probes.push_back(base);
      auto bytes = base.bytes();
      std::array<std::uint8_t, 16> below{}, above{};
      std::copy(bytes.begin(), bytes.end(), below.begin());
      std::copy(bytes.begin(), bytes.end(), above.begin());
      for (std::size_t i = bytes.size(); i-- > 0;) {
        if (below[i]-- != 0) break;
      }
      // The size comes from the network's own address, not from the kind drawn, because a mapped
      // network with a prefix of 96 or more is held as IPv4.
      const std::size_t hostBits = bytes.size() * 8 - static_cast<std::size_t>(n.prefix());
      for (std::size_t bit = 0; bit < hostBits; ++bit) {  // last address of the network
        above[bytes.size() - 1 - bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
      }
      for (std::size_t i = bytes.size(); i-- > 0;) {  // one past the last
        if (++above[i] != 0) break;
      }
      probes.push_back(*IPAddress::fromBytes(ByteView(below.data(), bytes.size())));
      probes.push_back(*IPAddress::fromBytes(ByteView(above.data(), bytes.size())));
    }
    // Random probes cover the space between networks, which the edge probes above reach only by
    // chance.
    for (int i = 0; i < 3000; ++i) {
      const int kind = static_cast<int>(rng() % 3);
      const auto b = kind == 2 ? mapped(randomBytes(16)) : randomBytes(kind == 0 ? 4 : 16);
      probes.push_back(*IPAddress::fromBytes(ByteView(b.data(), kind == 0 ? 4 : 16)));
    }
    for (const IPAddress& a : probes) {
      ASSERT_EQ(set.contains(a), linearContains(nets, a)) << "round " << round << " " << a.toString();
      // The size test is needed because a mapped address also reports isV4, and copying its 16
      // bytes to offset 12 would overrun the array.
      if (a.isV4() && a.size() == 4) {
        // The same address in IPv4-mapped form must get the same answer.
        auto m = mapped({});
        std::copy(a.bytes().begin(), a.bytes().end(), m.begin() + 12);
        ASSERT_EQ(set.contains(IPAddress(m)), set.contains(a)) << a.toString();
      }
    }
  }
}

TEST(IPRangeSetTest, AgreesWithLinearScanOnBuiltInRanges) {
  const std::vector<IPNet> nets = ParseCNIPs(defaultCNIPs());
  const IPRangeSet set(nets);
  std::mt19937_64 rng(7);
  int hits = 0;
  for (int i = 0; i < 1500; ++i) {
    std::array<std::uint8_t, 16> b{};
    // Even rounds probe IPv4 and odd rounds IPv6.
    const std::size_t len = i % 2 == 0 ? 4 : 16;
    for (std::size_t k = 0; k < len; ++k) {
      b[k] = static_cast<std::uint8_t>(rng());
    }
    if (len == 16) {
      // Stay mostly inside 2400::/8 and 2001::/16, where the ranges are dense.
      b[0] = i % 4 == 1 ? 0x24 : 0x20;
      // The second byte is fixed for the narrower block alone; under 0x24 it stays random.
      if (b[0] == 0x20) b[1] = 0x01;
    }
    const auto a = *IPAddress::fromBytes(ByteView(b.data(), len));
    const bool want = linearContains(nets, a);
    hits += want ? 1 : 0;
    ASSERT_EQ(set.contains(a), want) << a.toString();
  }
  EXPECT_GT(hits, 0);  // the sample must reach inside the list, not only miss it
}

}  // namespace
}  // namespace vesk::rules
