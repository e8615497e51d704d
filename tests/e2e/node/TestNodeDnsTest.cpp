// DNS plane of vesk-test-node: masked queries in, signed and masked answers out.

#include <gtest/gtest.h>

#include "TestSocket.h"
#include "TunnelPackets.h"
#include "protocol/DnsMessage.h"
#include "protocol/Wire.h"
#include "support/NodeTestSupport.h"

namespace vesk::testing {
namespace {

// Starts a test node for each case, sends it one DNS query over UDP and checks the reply, and in
// some cases the node's log too. The query travels through askNode, which seals and sends it and
// hands back the datagram unopened. Each test then opens that datagram itself with the same query
// and the public key, so it can expect opening to fail as well as to succeed. In this table
// cn.test has two IPv4 addresses, whose order the answers must keep, and one IPv6 address.
const std::vector<std::string> kTable = {"--name", "cn.test=127.0.0.7", "--name", "cn.test=::1",
                                         "--name", "cn.test=127.0.0.8"};

// Sends one query and returns the raw answer datagram.
Result<Bytes> askNode(const NodeProcess& node, ByteView query, Millis timeout = kWait) {
  auto socket = TestSocket::openUdp();
  if (!socket) return socket.error();
  auto packet = sealDnsQuery(query);
  if (!packet) return packet.error();
  // An Error is true on failure, the reverse of a Result, so this returns only when sending
  // failed.
  if (Error err = socket->sendTo(*packet, node.host(), node.port())) return err;
  return socket->recvDatagram(timeout);
}

struct DnsCase {
  const char* name;
  std::string host;
  std::uint16_t qtype;
  std::uint8_t rcode;
  // Compared in order; an empty list means the answer must parse and hold no address.
  std::vector<std::string> addresses;
};

// GoogleTest finds this by argument type and prints the case name in its messages.
void PrintTo(const DnsCase& c, std::ostream* os) { *os << c.name; }

class TestNodeDnsAnswers : public ::testing::TestWithParam<DnsCase> {};

TEST_P(TestNodeDnsAnswers, SignedAnswerCarriesTheTableEntries) {
  const DnsCase& c = GetParam();
  auto node = startNode(kTable);
  ASSERT_TRUE(node);
  auto query = protocol::BuildDNSQuery(c.host, 0x4242, c.qtype);
  ASSERT_TRUE(query);
  auto packet = askNode(*node, *query);
  ASSERT_TRUE(packet) << packet.error().message();
  auto answer = protocol::OpenDNSAnswer(*packet, *query, testDnsPublicKey());
  ASSERT_TRUE(answer) << answer.error().message();

  // Stops the test before the header bytes are indexed. The id 0x4242 puts 0x42 in both of the
  // first bytes, and the low four bits of byte 3 are the response code.
  ASSERT_GE(answer->size(), protocol::dnsHeaderLen);
  EXPECT_EQ((*answer)[0], 0x42);
  EXPECT_EQ((*answer)[1], 0x42);
  EXPECT_EQ((*answer)[3] & 0x0F, c.rcode);
  auto ips = protocol::ParseDNSAnswers(*answer);
  ASSERT_TRUE(ips) << ips.error().message();
  std::vector<std::string> got;
  for (const auto& ip : *ips) got.push_back(ip.toString());
  EXPECT_EQ(got, c.addresses);
  // The logged name keeps the query's spelling: a_record_any_case waits for name=CN.Test.
  EXPECT_TRUE(node->waitForLine("dns query name=" + c.host + " qtype=" + std::to_string(c.qtype), kWait));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TestNodeDnsAnswers,
    ::testing::Values(DnsCase{"a_record", "cn.test", protocol::DNSTypeA, 0, {"127.0.0.7", "127.0.0.8"}},
                      DnsCase{"a_record_any_case", "CN.Test", protocol::DNSTypeA, 0, {"127.0.0.7", "127.0.0.8"}},
                      DnsCase{"aaaa_record", "cn.test", protocol::DNSTypeAAAA, 0, {"::1"}},
                      DnsCase{"other_type_no_answers", "cn.test", 16, 0, {}},
                      DnsCase{"unknown_name_nxdomain", "elsewhere.test", protocol::DNSTypeA, 3, {}}),
    [](const ::testing::TestParamInfo<DnsCase>& info) { return std::string(info.param.name); });

TEST(TestNodeDns, BadSignatureSwitchFailsVerification) {
  auto node = startNode({"--dns-bad-signature", "--name", "cn.test=127.0.0.7"});
  ASSERT_TRUE(node);
  auto query = protocol::BuildDNSQuery("cn.test", 7, protocol::DNSTypeA);
  ASSERT_TRUE(query);
  auto packet = askNode(*node, *query);
  ASSERT_TRUE(packet) << packet.error().message();
  auto answer = protocol::OpenDNSAnswer(*packet, *query, testDnsPublicKey());
  ASSERT_FALSE(answer);
  // The exact text tells a bad signature from any other failure to open the answer.
  EXPECT_EQ(answer.error().message(), "dns: signature verification failed");
}

TEST(TestNodeDns, AnswerDoesNotVerifyForAnotherQuery) {
  auto node = startNode(kTable);
  ASSERT_TRUE(node);
  auto query = protocol::BuildDNSQuery("cn.test", 7, protocol::DNSTypeA);
  // Differs from the first query only in its id, 8 instead of 7.
  auto other = protocol::BuildDNSQuery("cn.test", 8, protocol::DNSTypeA);
  ASSERT_TRUE(query && other);
  auto packet = askNode(*node, *query);
  ASSERT_TRUE(packet) << packet.error().message();
  EXPECT_TRUE(protocol::OpenDNSAnswer(*packet, *query, testDnsPublicKey()));
  EXPECT_FALSE(protocol::OpenDNSAnswer(*packet, *other, testDnsPublicKey()));
}

TEST(TestNodeDns, SilentSwitchLogsButNeverAnswers) {
  auto node = startNode({"--dns-silent", "--name", "cn.test=127.0.0.7"});
  ASSERT_TRUE(node);
  auto query = protocol::BuildDNSQuery("cn.test", 7, protocol::DNSTypeA);
  ASSERT_TRUE(query);
  auto packet = askNode(*node, *query, kQuiet);
  EXPECT_FALSE(packet);
  // Shows that the query arrived, so the missing answer is not a lost packet.
  EXPECT_TRUE(node->waitForLine("dns query name=cn.test qtype=1", kWait));
}

TEST(TestNodeDns, GarbageSwitchSendsNoValidHeader) {
  auto node = startNode({"--dns-garbage"});
  ASSERT_TRUE(node);
  auto query = protocol::BuildDNSQuery("cn.test", 7, protocol::DNSTypeA);
  ASSERT_TRUE(query);
  auto packet = askNode(*node, *query);
  // A datagram must still arrive, which sets this case apart from silence.
  ASSERT_TRUE(packet) << packet.error().message();
  EXPECT_FALSE(protocol::OpenDNSAnswer(*packet, *query, testDnsPublicKey()));
}

}  // namespace
}  // namespace vesk::testing
