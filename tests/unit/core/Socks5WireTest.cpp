// SOCKS5 messages: requests and UDP headers parsed from bytes, replies and headers built back.

#include <gtest/gtest.h>

#include <string>

#include "Socks5Server.h"
#include "Socks5Wire.h"
#include "support/RowName.h"

namespace vesk::socks5 {
namespace {

using testrows::PrintTo;

// Checks SOCKS5 messages byte by byte: addresses, requests, replies and UDP headers are built or
// parsed and held against literal wire bytes or known values. The helpers make Address values for
// the tests, and a table runs each address through appendAddress and parseAddress. The parsers are
// also given truncated input at each shorter length, which must fail. A last table feeds dial
// errors to replyFor. The tests share only constant tables, so their order does not matter. ip
// dereferences the parse result, so its text must be a valid address.
protocol::IPAddress ip(std::string_view text) { return *protocol::IPAddress::parse(text); }

Address ipAddress(std::string_view text, std::uint16_t port) {
  Address a;
  a.ip = ip(text);
  a.atyp = a.ip.size() == 4 ? kAtypIPv4 : kAtypIPv6;
  a.port = port;
  return a;
}

// Leaves ip empty and does not check the name's length, so DatagramNameLimit can ask for a name of
// 256 bytes.
Address nameAddress(std::string name, std::uint16_t port) {
  Address a;
  a.atyp = kAtypDomain;
  a.name = std::move(name);
  a.port = port;
  return a;
}

struct AddressCase {
  const char* name;
  Address address;
  Bytes wire;  // ATYP ADDR PORT
  std::string text;
};

class AddressWireTest : public ::testing::TestWithParam<AddressCase> {};

// Builder and parser are each held against the same literal bytes, so a mistake made alike in both
// would still show.
TEST_P(AddressWireTest, BuildsAndParsesBack) {
  const AddressCase& c = GetParam();
  Bytes built;
  appendAddress(built, c.address);
  EXPECT_EQ(built, c.wire);

  Bytes withTrailer = c.wire;
  withTrailer.push_back(0xEE);  // payload after the address is not consumed
  auto parsed = parseAddress(withTrailer);
  ASSERT_TRUE(parsed) << parsed.error().message();
  // For the IPv4 row this is 7 of the 8 bytes given; a caller finds the start of the payload from
  // it.
  EXPECT_EQ(parsed->consumed, c.wire.size());
  EXPECT_EQ(parsed->address.atyp, c.address.atyp);
  EXPECT_EQ(parsed->address.name, c.address.name);
  EXPECT_EQ(parsed->address.ip, c.address.ip);
  EXPECT_EQ(parsed->address.port, c.address.port);
  EXPECT_EQ(parsed->address.toString(), c.text);
}

// Tries each length from zero to one byte short of the whole; for the IPv4 row that is 0 to 6. A
// half-received address must be an error, not a shorter address.
TEST_P(AddressWireTest, EveryShortPrefixFails) {
  const AddressCase& c = GetParam();
  for (std::size_t n = 0; n < c.wire.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(parseAddress(ByteView(c.wire.data(), n)));
  }
}

// Ports go high byte first: 8080 is 0x1F, 0x90 and 443 is 0x01, 0xBB. A name has a length byte in
// front, which may be 0. The text form puts an IPv6 address in brackets to keep its colons apart
// from the port's.
const AddressCase kAddressCases[] = {
    {"IPv4", ipAddress("127.0.0.1", 8080), {1, 127, 0, 0, 1, 0x1F, 0x90}, "127.0.0.1:8080"},
    {"IPv6", ipAddress("::1", 443), {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0x01, 0xBB}, "[::1]:443"},
    // Names travel exactly as the client wrote them: case and trailing dot kept.
    {"NameKeepsCase",
     nameAddress("Example.COM.", 65535),
     {3, 12, 'E', 'x', 'a', 'm', 'p', 'l', 'e', '.', 'C', 'O', 'M', '.', 0xFF, 0xFF},
     "Example.COM.:65535"},
    {"EmptyName", nameAddress("", 1), {3, 0, 0, 1}, ":1"},
};

// The row's name becomes part of the test's name, so it must be unique in the table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Addresses, AddressWireTest, ::testing::ValuesIn(kAddressCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The bytes would make a complete IPv4 address but for the type 2, so only the type can be the
// cause of the failure.
TEST(Socks5WireTest, UnknownAddressTypeIsNotSupported) {
  const Bytes wire = {2, 1, 2, 3, 4, 0, 80};
  auto parsed = parseAddress(wire);
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error().code(), std::errc::address_family_not_supported);
  EXPECT_FALSE(addressBodyLength(2, 0).has_value());
  EXPECT_FALSE(addressBodyLength(0, 0).has_value());
}

// The second argument is the byte after ATYP and counts only for names: 0xAA must not change 4 + 2
// or 16 + 2. A name gives its length plus 2, so 255 gives 257; the length byte itself is not
// included.
TEST(Socks5WireTest, AddressBodyLengthCountsPort) {
  EXPECT_EQ(addressBodyLength(kAtypIPv4, 0xAA), 6u);
  EXPECT_EQ(addressBodyLength(kAtypIPv6, 0xAA), 18u);
  EXPECT_EQ(addressBodyLength(kAtypDomain, 0), 2u);
  EXPECT_EQ(addressBodyLength(kAtypDomain, 255), 257u);
}

TEST(Socks5WireTest, RequestCarriesVersionCommandAndDestination) {
  const Bytes wire = {5, kCmdAssociate, 0, 3, 4, 'h', 'o', 's', 't', 0x00, 0x35};
  auto req = parseRequest(wire);
  ASSERT_TRUE(req) << req.error().message();
  EXPECT_EQ(req->version, 5);
  EXPECT_EQ(req->command, kCmdAssociate);
  EXPECT_EQ(req->destination.name, "host");
  EXPECT_EQ(req->destination.port, 53);
  // Parsing does not resolve the name, so the address stays empty.
  EXPECT_TRUE(req->destination.ip.empty());

  for (std::size_t n = 0; n < wire.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(parseRequest(ByteView(wire.data(), n)));
  }
}

// Name and address are both set here: neither may displace the other on the way into the
// Destination.
TEST(Socks5WireTest, DestinationHandsNameAndAddressToTheSplitter) {
  Address a = nameAddress("cn.example", 80);
  a.ip = ip("1.2.3.4");
  Destination d = a.destination();
  EXPECT_EQ(d.name, "cn.example");
  EXPECT_EQ(d.ip, ip("1.2.3.4"));
  EXPECT_EQ(d.port, 80);
}

TEST(Socks5WireTest, FailureReplyCarriesZeroAddress) {
  for (std::uint8_t code : {kHostUnreachable, kConnectionRefused, kCommandNotSupported, kAddrTypeNotSupported}) {
    SCOPED_TRACE(int(code));
    EXPECT_EQ(failureReply(code), (Bytes{5, code, 0, 1, 0, 0, 0, 0, 0, 0}));
  }
}

TEST(Socks5WireTest, ReplyBoundAddress) {
  EXPECT_EQ(buildReply(kSucceeded, ipAddress("127.0.0.1", 0x1234)), (Bytes{5, 0, 0, 1, 127, 0, 0, 1, 0x12, 0x34}));
  Bytes v6 = buildReply(kSucceeded, ipAddress("::1", 1));
  // 4 bytes of header, 16 of address and 2 of port; the type sits at index 3.
  ASSERT_EQ(v6.size(), 22u);
  EXPECT_EQ(v6[3], kAtypIPv6);
}

// A mapped address is cut to its last four bytes and answered as IPv4. ::1 also starts with zeros
// but lacks the ffff part, so it stays IPv6.
TEST(Socks5WireTest, MappedEndpointAnsweredAsIPv4) {
  Address mapped = addressFromEndpoint(ip("::ffff:127.0.0.2"), 9);
  EXPECT_EQ(mapped.atyp, kAtypIPv4);
  EXPECT_EQ(mapped.ip, ip("127.0.0.2"));
  Address v6 = addressFromEndpoint(ip("::1"), 9);
  EXPECT_EQ(v6.atyp, kAtypIPv6);
  EXPECT_EQ(v6.ip, ip("::1"));
}

TEST(Socks5WireTest, DatagramRoundTrip) {
  const Bytes payload = {0xDE, 0xAD, 0xBE, 0xEF};
  for (const Address& dest : {ipAddress("127.0.0.1", 53), ipAddress("::1", 5353), nameAddress("example.test", 7)}) {
    SCOPED_TRACE(dest.toString());
    auto built = buildDatagram(dest, payload);
    ASSERT_TRUE(built) << built.error().message();
    EXPECT_EQ((*built)[0], 0);
    EXPECT_EQ((*built)[1], 0);
    EXPECT_EQ((*built)[2], 0);
    auto parsed = parseDatagram(*built);
    ASSERT_TRUE(parsed) << parsed.error().message();
    EXPECT_EQ(parsed->frag, 0);
    EXPECT_EQ(parsed->destination.toString(), dest.toString());
    EXPECT_EQ(Bytes(parsed->data.begin(), parsed->data.end()), payload);
  }
}

// The wire is a header with nothing after it: 3 bytes, then a 7-byte IPv4 address. That is a valid
// datagram with empty data, and the parser hands on fragment number 3 instead of refusing it.
TEST(Socks5WireTest, DatagramFragmentAndEmptyData) {
  const Bytes wire = {0, 0, 3, 1, 127, 0, 0, 1, 0, 53};
  auto parsed = parseDatagram(wire);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->frag, 3);
  EXPECT_TRUE(parsed->data.empty());
  for (std::size_t n = 0; n < wire.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(parseDatagram(ByteView(wire.data(), n)));
  }
}

// The length travels in one byte, so 255 is the longest name; 256 must be an error, as it would
// wrap to 0.
TEST(Socks5WireTest, DatagramNameLimit) {
  EXPECT_TRUE(buildDatagram(nameAddress(std::string(255, 'a'), 1), {}));
  auto tooLong = buildDatagram(nameAddress(std::string(256, 'a'), 1), {});
  ASSERT_FALSE(tooLong);
  EXPECT_EQ(tooLong.error().message(), "domain too long: 256");
}

// The front end picks the reply code from the dial error's cause.
struct ReplyCase {
  const char* name;
  Error error;
  std::uint8_t reply;
};

class ReplyForTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyForTest, Code) { EXPECT_EQ(replyFor(GetParam().error), GetParam().reply); }

// The code decides, not the text: one row's message is just "x". The code must survive wrap(), and
// an error with no code, like a time-out, becomes kHostUnreachable.
const ReplyCase kReplyCases[] = {
    {"NodeRefused", Error("vesk: connection refused", std::make_error_code(std::errc::connection_refused)),
     kConnectionRefused},
    {"DialRefusedWrapped",
     Error("connect: connection refused", std::make_error_code(std::errc::connection_refused)).wrap("vesk dial"),
     kConnectionRefused},
    {"NetworkUnreachable", Error("x", std::make_error_code(std::errc::network_unreachable)), kNetworkUnreachable},
    {"HostUnreachable", Error("vesk: host unreachable", std::make_error_code(std::errc::host_unreachable)),
     kHostUnreachable},
    {"Timeout", Error("read status: i/o timeout", std::make_error_code(std::errc::timed_out)), kHostUnreachable},
    {"NoCode", Error("vesk: unknown status 0x01"), kHostUnreachable},
};

INSTANTIATE_TEST_SUITE_P(Replies, ReplyForTest, ::testing::ValuesIn(kReplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vesk::socks5
