// UDP data plane of vesk-test-node: tunnelled datagrams relayed per route and answered under the
// route's SrcId.

#include <gtest/gtest.h>

#include "LoopbackEcho.h"
#include "TestSocket.h"
#include "TunnelPackets.h"
#include "protocol/Wire.h"
#include "support/NodeTestSupport.h"

namespace vesk::testing {
namespace {

// Seals each datagram, sends it through the node to the echo server and opens the reply, then
// compares the reply's header fields and payload with what went out.
TEST(TestNodeUdp, EchoedDatagramsComeBackUnderTheirOwnSrcId) {
  LoopbackEcho echo;
  auto node = startNode();
  ASSERT_TRUE(node);
  auto socket = TestSocket::openUdp();
  ASSERT_TRUE(socket);

  // Two routes from one client address: replies must not be mixed up.
  for (std::uint16_t srcId : {std::uint16_t{7}, std::uint16_t{65535}}) {
    // The payload names its route, so a reply delivered under the wrong SrcId fails on content
    // too. 65535 is the largest 16-bit value and shows that the id survives at full width.
    Bytes payload = bytesOf("ping from route " + std::to_string(srcId));
    auto packet = sealDatagram(loopbackRecord(echo.udpPort(), srcId), payload);
    ASSERT_TRUE(packet);
    ASSERT_FALSE(socket->sendTo(*packet, node->host(), node->port()));
    auto reply = socket->recvDatagram(kWait);
    ASSERT_TRUE(reply) << reply.error().message();
    auto opened = openDatagram(*reply);
    ASSERT_TRUE(opened) << opened.error().message();
    EXPECT_EQ(opened->version, protocol::Version);
    EXPECT_EQ(opened->sid, kTestSid);
    EXPECT_EQ(opened->record.SrcId, srcId);
    EXPECT_EQ(opened->payload, payload);
    // The reply has its own nonce, not the request's.
    EXPECT_FALSE(std::equal(reply->begin(), reply->begin() + 16, packet->begin()));
    // len counts the payload alone, without header or nonce: "ping from route 7" is 17 bytes, and
    // the 65535 route gives 21.
    EXPECT_TRUE(node->waitForLine("udp datagram srcid=" + std::to_string(srcId) + " type=1 host=127.0.0.1 port=" +
                                      std::to_string(echo.udpPort()) + " len=" + std::to_string(payload.size()),
                                  kWait));
  }
}

// The rows differ in why no reply comes; logLine is the part of the node's log that tells these
// reasons apart.
struct DropCase {
  const char* name;
  std::vector<std::string> nodeArgs;
  protocol::Addr record;  // port 0 stands for the echo server's port
  protocol::Quad sid;
  const char* logLine;
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

class TestNodeUdpDrops : public ::testing::TestWithParam<DropCase> {};

TEST_P(TestNodeUdpDrops, DropsWithALogLineAndNoReply) {
  const DropCase& c = GetParam();
  LoopbackEcho echo;
  auto node = startNode(c.nodeArgs);
  ASSERT_TRUE(node);
  auto socket = TestSocket::openUdp();
  ASSERT_TRUE(socket);
  protocol::Addr record = c.record;
  // Puts in the live echo port, so a datagram relayed by mistake would bring back a reply and fail
  // the test.
  if (record.Port == 0) record.Port = echo.udpPort();
  auto packet = sealDatagram(record, bytesOf("hello"), c.sid);
  ASSERT_TRUE(packet);
  ASSERT_FALSE(socket->sendTo(*packet, node->host(), node->port()));
  // The log line comes first because it proves the datagram arrived. Silence alone would also fit
  // a packet that was lost or not yet handled.
  EXPECT_TRUE(node->waitForLine(c.logLine, kWait));
  EXPECT_FALSE(socket->recvDatagram(kQuiet));
}

// wrong_sid points at the live echo server, so the session id is the only thing wrong with it.
// udp_silent expects the line of an accepted datagram, not a drop line: the node takes the packet
// and merely withholds the answer.
INSTANTIATE_TEST_SUITE_P(
    Cases, TestNodeUdpDrops,
    ::testing::Values(
        DropCase{"wrong_sid", {}, loopbackRecord(0, 1), {1, 2, 3, 4}, "bad header udp"},
        DropCase{"outside_loopback", {}, {1, protocol::AddrTypeIPv4, "198.51.100.1", 53}, kTestSid, "udp drop srcid=1"},
        DropCase{"unknown_name", {}, {1, protocol::AddrTypeDomain, "nowhere.test", 53}, kTestSid, "udp drop srcid=1"},
        DropCase{"udp_silent", {"--udp-silent"}, loopbackRecord(0, 1), kTestSid, "udp datagram srcid=1"}),
    [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vesk::testing
