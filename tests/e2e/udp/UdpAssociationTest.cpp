// UDP associations through the in-process core: echoes through the node and directly, the
// address replies carry, and the close lines of routes ended by the sweep or by the client.

#include <gtest/gtest.h>

#include "LoopbackEcho.h"
#include "UdpTestSupport.h"
#include "support/CoreLogCapture.h"
#include "support/NodeTestSupport.h"

namespace vesk::testing {
namespace {

const std::string kArrowText = "\u2192";

class UdpAssociationTest : public ::testing::Test {
 protected:
  void startCore(bool allTunnel, std::vector<std::string> nodeArgs = {}) {
    node_ = startNode(nodeArgs);
    ASSERT_TRUE(node_);
    CoreSettings settings;
    settings.nodePort = node_->port();
    settings.allTunnel = allTunnel;
    core_ = CoreUnderTest::start(settings);
    ASSERT_TRUE(core_);
  }
  Socks5UdpClient associate() {
    auto client = Socks5UdpClient::associate(core_->port());
    EXPECT_TRUE(client) << client.error().message();
    if (!client) throw std::runtime_error("associate failed");
    return std::move(*client);
  }
  // One datagram out and its echo back, which must name the destination as it was sent.
  void expectEcho(Socks5UdpClient& client, const socks5::Address& destination, const Bytes& payload) {
    SCOPED_TRACE(destination.toString());
    ASSERT_FALSE(client.send(destination, payload));
    auto reply = client.receive(kWait);
    ASSERT_TRUE(reply) << reply.error().message();
    EXPECT_EQ(reply->from.atyp, destination.atyp);
    EXPECT_EQ(reply->from.toString(), destination.toString());
    EXPECT_EQ(reply->data, payload);
  }
  std::string clientText(const Socks5UdpClient& client) const {
    return "127.0.0.1:" + std::to_string(client.localPort());
  }

  CoreLogCapture log_;
  LoopbackEcho echo_;
  std::unique_ptr<NodeProcess> node_;
  std::unique_ptr<CoreUnderTest> core_;
};

TEST_F(UdpAssociationTest, AllTunnelEchoesThroughTheNodeAndClosesRoutesWithCounts) {
  startCore(true);
  auto client = associate();
  ASSERT_TRUE(log_.waitFor("vesk UDP associate: "));
  const auto byAddress = ipAddress("127.0.0.1", echo_.udpPort());
  const auto byName = nameAddress("localhost", echo_.udpPort());
  expectEcho(client, byAddress, bytesOf("ping"));
  expectEcho(client, byName, bytesOf("hello by name"));
  EXPECT_EQ(core_->dialer().udpRouter().size(), 2u);

  const std::string port = std::to_string(echo_.udpPort());
  EXPECT_TRUE(node_->waitForLine("udp datagram srcid=", kWait));
  EXPECT_TRUE(node_->waitForLine("type=1 host=127.0.0.1 port=" + port + " len=4", kWait));
  EXPECT_TRUE(node_->waitForLine("type=2 host=localhost port=" + port + " len=13", kWait));
  const std::string from = clientText(client);
  EXPECT_EQ(log_.count("vesk UDP split: " + from + " " + kArrowText + " 127.0.0.1:" + port + " [tunnel]"), 1u);
  EXPECT_EQ(log_.count("vesk UDP split: " + from + " " + kArrowText + " localhost:" + port + " [tunnel]"), 1u);
  EXPECT_EQ(log_.count("vesk UDP flow: " + from + " "), 2u);

  client.closeControl();
  auto first = log_.waitFor("vesk UDP flow close: " + from + " " + kArrowText + " 127.0.0.1:" + port +
                            " pkts_in=1 pkts_out=1 bytes_in=4 bytes_out=4 duration=");
  auto second = log_.waitFor("vesk UDP flow close: " + from + " " + kArrowText + " localhost:" + port +
                             " pkts_in=1 pkts_out=1 bytes_in=13 bytes_out=13 duration=");
  EXPECT_TRUE(first) << "close line of the address route";
  EXPECT_TRUE(second) << "close line of the name route";
  EXPECT_EQ(core_->dialer().udpRouter().size(), 0u);
}

TEST_F(UdpAssociationTest, IdleRouteIsSweptAndTheNextDatagramOpensANewOne) {
  startCore(true);
  auto client = associate();
  const auto destination = ipAddress("127.0.0.1", echo_.udpPort());
  expectEcho(client, destination, bytesOf("one"));
  expectEcho(client, destination, bytesOf("two!"));
  const std::string flow = clientText(client) + " " + kArrowText + " 127.0.0.1:" + std::to_string(echo_.udpPort());

  // Routes idle for 300 ms go at the next 100 ms sweep, association or not.
  auto closed = log_.waitFor("vesk UDP flow close: " + flow + " pkts_in=2 pkts_out=2 bytes_in=7 bytes_out=7");
  ASSERT_TRUE(closed);
  EXPECT_EQ(core_->dialer().udpRouter().size(), 0u);

  expectEcho(client, destination, bytesOf("three"));
  EXPECT_EQ(log_.count("vesk UDP flow: " + flow), 2u);
  EXPECT_TRUE(node_->waitForLine("len=5", kWait));
}

TEST_F(UdpAssociationTest, SplitModeSendsLoopbackDirectAndMainlandThroughTheTunnel) {
  startCore(false);
  auto client = associate();
  const std::string from = clientText(client);
  const std::string port = std::to_string(echo_.udpPort());

  // 127.0.0.1 is no mainland address: the echo answers the core's own socket, not the node.
  expectEcho(client, ipAddress("127.0.0.1", echo_.udpPort()), bytesOf("direct"));
  EXPECT_EQ(log_.count("vesk UDP split: " + from + " " + kArrowText + " 127.0.0.1:" + port + " [direct]"), 1u);
  EXPECT_EQ(core_->dialer().directRouter().size(), 1u);

  // A name no list decides is judged by its node answer (localhost, 127.0.0.1: direct) and the
  // reply names it as the client did.
  expectEcho(client, nameAddress("localhost", echo_.udpPort()), bytesOf("direct by name"));
  EXPECT_EQ(log_.count("vesk UDP split: " + from + " " + kArrowText + " localhost:" + port + " [direct]"), 1u);

  // A mainland address goes to the node, which refuses to reach it from a test.
  ASSERT_FALSE(client.send(ipAddress("1.0.1.1", 9), bytesOf("cn")));
  auto tunnelled = node_->waitForLine("udp datagram srcid=", kWait);
  ASSERT_TRUE(tunnelled);
  EXPECT_NE(tunnelled->find("type=1 host=1.0.1.1 port=9 len=2"), std::string::npos) << *tunnelled;
  EXPECT_TRUE(log_.waitFor("vesk UDP split: " + from + " " + kArrowText + " 1.0.1.1:9 [tunnel]"));
  EXPECT_EQ(countLines(node_->lines(), "udp datagram"), 1u) << "direct datagrams must not reach the node";
}

}  // namespace
}  // namespace vesk::testing
