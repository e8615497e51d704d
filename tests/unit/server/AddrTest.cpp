// The tunnel's address record: exact bytes both ways and every way reading one can fail.

#include <gtest/gtest.h>

#include "protocol/Addr.h"

namespace vesk::protocol {
namespace {

struct WriteCase {
  const char* name;
  Addr addr;
  Bytes bytes;  // empty when writing must fail
  // The whole message, compared exactly; it is looked at when bytes is empty.
  const char* error;
};

const WriteCase kWriteCases[] = {
    {"ipv4", {0, AddrTypeIPv4, "10.0.0.1", 443}, {0x00, 0x00, 0x01, 0xBB, 0x01, 0x0A, 0x00, 0x00, 0x01}, ""},
    {"srcid_first", {0x1234, AddrTypeIPv4, "127.0.0.1", 53}, {0x12, 0x34, 0x00, 0x35, 0x01, 127, 0, 0, 1}, ""},
    {"mapped_ipv4_as_ipv4", {0, AddrTypeIPv4, "::ffff:1.2.3.4", 80}, {0, 0, 0, 80, 1, 1, 2, 3, 4}, ""},
    {"domain", {0, AddrTypeDomain, "Ab.cn", 80}, {0, 0, 0, 80, 2, 5, 'A', 'b', '.', 'c', 'n'}, ""},
    {"ipv6",
     {7, AddrTypeIPv6, "2001:db8::1", 8443},
     {0, 7, 0x20, 0xFB, 3, 0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
     ""},
    {"ipv4_literal_as_ipv6_is_mapped",
     {0, AddrTypeIPv6, "1.2.3.4", 1},
     {0, 0, 0, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 1, 2, 3, 4},
     ""},
    {"bad_ipv4", {0, AddrTypeIPv4, "example.cn", 1}, {}, "invalid IPv4: example.cn"},
    {"ipv6_literal_as_ipv4", {0, AddrTypeIPv4, "2001:db8::1", 1}, {}, "invalid IPv4: 2001:db8::1"},
    {"bad_ipv6", {0, AddrTypeIPv6, "nope", 1}, {}, "invalid IPv6: nope"},
    {"empty_domain", {0, AddrTypeDomain, "", 53}, {}, "invalid zero-length domain"},
    {"domain_256", {0, AddrTypeDomain, std::string(256, 'a'), 1}, {}, "domain too long: 256"},
    {"unknown_type", {0, 9, "x", 1}, {}, "unknown address type: 0x09"},
};

class WriteAddrTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteAddrTest, Bytes) {
  const WriteCase& c = GetParam();
  Bytes out = {0xEE};  // what was there before stays, a failure adds nothing
  Error e = WriteAddr(out, c.addr);
  // An empty list picks the failure branch, so a row meant to succeed must hold at least one byte.
  if (c.bytes.empty()) {
    ASSERT_TRUE(e);
    EXPECT_EQ(e.message(), c.error);
    EXPECT_EQ(out, Bytes{0xEE});
    return;
  }
  ASSERT_FALSE(e) << e.message();
  Bytes expected = {0xEE};
  expected.insert(expected.end(), c.bytes.begin(), c.bytes.end());
  EXPECT_EQ(out, expected);
}

// The row name becomes part of the test name, so it must be unique in the table and use letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Records, WriteAddrTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AddrTest, DomainOf255BytesIsTheLongestAndReadsBack) {
  Addr a{3, AddrTypeDomain, std::string(255, 'z'), 65535};
  Bytes out;
  ASSERT_FALSE(WriteAddr(out, a));
  // Five fixed bytes, one length byte and 255 bytes of text make 261. A single length byte cannot
  // count past 255, which is why the domain_256 row has to fail.
  ASSERT_EQ(out.size(), 5u + 1 + 255);
  EXPECT_EQ(out[5], 0xFF);
  ByteReader reader(out);
  auto back = ReadAddr(reader);
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(*back, a);
  EXPECT_TRUE(reader.rest().empty());
}

TEST(AddrTest, ReadGivesTextFormsAndLeavesThePayload) {
  // The record takes 5 + 16 = 21 bytes, so the 'P' at index 21 is payload the read must leave in
  // place.
  const Bytes ipv6 = {0, 1, 0, 2, 3, 0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'P'};
  ByteReader r6(ipv6);
  auto a6 = ReadAddr(r6);
  ASSERT_TRUE(a6);
  EXPECT_EQ(a6->Host, "2001:db8::1");
  EXPECT_EQ(a6->SrcId, 1);
  EXPECT_EQ(a6->Port, 2);
  ASSERT_EQ(r6.rest().size(), 1u);
  EXPECT_EQ(r6.rest()[0], 'P');

  const Bytes ipv4 = {0, 0, 0, 80, 1, 192, 168, 1, 2};
  ByteReader r4(ipv4);
  auto a4 = ReadAddr(r4);
  ASSERT_TRUE(a4);
  EXPECT_EQ(a4->Host, "192.168.1.2");
}

struct ReadCase {
  const char* name;
  Bytes bytes;
  const char* error;
};

// The wording depends on where the input stops: "EOF" when no byte of the wanted item is left,
// "unexpected EOF" when it is cut partway. Three of the five header bytes are a cut header, while
// five bytes with nothing after them are a whole header and a missing address.
const ReadCase kReadCases[] = {
    {"empty", {}, "read addr header: EOF"},
    {"short_header", {0, 0, 0}, "read addr header: unexpected EOF"},
    {"ipv4_missing", {0, 0, 0, 80, 1}, "read IPv4: EOF"},
    {"ipv4_cut", {0, 0, 0, 80, 1, 10, 0}, "read IPv4: unexpected EOF"},
    {"domain_len_missing", {0, 0, 0, 80, 2}, "read domain len: EOF"},
    {"zero_length_domain", {0, 0, 0, 80, 2, 0}, "invalid zero-length domain"},
    {"domain_cut", {0, 0, 0, 80, 2, 5, 'a', 'b'}, "read domain: unexpected EOF"},
    {"ipv6_cut", {0, 0, 0, 80, 3, 1, 2, 3}, "read IPv6: unexpected EOF"},
    {"unknown_type", {0, 0, 0, 80, 4, 1, 2, 3, 4}, "unknown address type: 0x04"},
};

class ReadAddrTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadAddrTest, Fails) {
  ByteReader reader(GetParam().bytes);
  auto a = ReadAddr(reader);
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error().message(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Records, ReadAddrTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vesk::protocol
