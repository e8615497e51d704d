// Split judging of names that no suffix list decides: the node's A and AAAA answers against the
// mainland ranges, asked once per name and then taken from the verdict cache.

#include <gtest/gtest.h>

#include <thread>

#include "DnsCache.h"
#include "LoopbackEcho.h"
#include "UdpTestSupport.h"
#include "rules/IPNet.h"
#include "support/CoreLogCapture.h"
#include "support/NodeTestSupport.h"

namespace vesk::testing {
namespace {

const std::string kArrowText = "\u2192";

// The core in split mode, tunnelling to this node.
std::unique_ptr<CoreUnderTest> coreFor(const NodeProcess& node) {
  CoreSettings settings;
  settings.nodePort = node.port();
  return CoreUnderTest::start(settings);
}

TEST(SplitByDnsTest, NameInAMainlandRangeIsTunnelledOtherNamesGoDirect) {
  DnsCache::shared().clear();
  CoreLogCapture log;
  LoopbackEcho mainlandEcho("127.0.0.5");
  LoopbackEcho localEcho("127.0.0.1");
  auto node = startNode({"--name", "cn-site.example.test=127.0.0.5"});
  ASSERT_TRUE(node);
  auto core = coreFor(*node);
  ASSERT_TRUE(core);
  // For this test only 127.0.0.5 is mainland; no suffix list decides either name.
  core->dialer().splitter().replace({"cn-only.test"}, {"intl-only.test"}, {*rules::IPNet::parse("127.0.0.5/32")});

  auto client = Socks5UdpClient::associate(core->port());
  ASSERT_TRUE(client) << client.error().message();
  const auto cnSite = nameAddress("cn-site.example.test", mainlandEcho.udpPort());
  const auto local = nameAddress("localhost", localEcho.udpPort());
  auto roundTrip = [&](const socks5::Address& destination, const std::string& payload) {
    SCOPED_TRACE(destination.toString());
    ASSERT_FALSE(client->send(destination, bytesOf(payload)));
    auto reply = client->receive(kWait);
    ASSERT_TRUE(reply) << reply.error().message();
    EXPECT_EQ(reply->from.toString(), destination.toString());
    EXPECT_EQ(reply->data, bytesOf(payload));
  };
  auto dnsQueries = [&](const std::string& name) {
    std::vector<std::string> lines = node->lines();
    return std::make_pair(countLines(lines, "dns query name=" + name + " qtype=1"),
                          countLines(lines, "dns query name=" + name + " qtype=28"));
  };
  const std::string tunnelLine = "udp datagram srcid=";

  roundTrip(cnSite, "to the mainland");
  roundTrip(local, "stay local");
  ASSERT_TRUE(
      node->waitForLine("type=2 host=cn-site.example.test port=" + std::to_string(mainlandEcho.udpPort()), kWait));
  // Judging asks before anything is sent, so the node has logged its queries by now.
  ASSERT_TRUE(node->waitForLine("dns query name=localhost qtype=28", kWait));
  EXPECT_EQ(dnsQueries("cn-site.example.test"), std::make_pair(std::size_t{1}, std::size_t{1}));
  EXPECT_EQ(dnsQueries("localhost"), std::make_pair(std::size_t{1}, std::size_t{1}));

  // Within the verdict's lifetime neither name is asked about again.
  roundTrip(local, "again local");
  roundTrip(cnSite, "again mainland");
  ASSERT_TRUE(log.waitForCount("[tunnel]", 2, kWait));
  std::size_t datagrams = 0;
  const auto deadline = Clock::now() + kWait;
  while ((datagrams = countLines(node->lines(), tunnelLine)) < 2 && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(datagrams, 2u) << "only the mainland name's datagrams reach the node";
  EXPECT_EQ(dnsQueries("cn-site.example.test"), std::make_pair(std::size_t{1}, std::size_t{1}));
  EXPECT_EQ(dnsQueries("localhost"), std::make_pair(std::size_t{1}, std::size_t{1}));

  const std::string from = "127.0.0.1:" + std::to_string(client->localPort());
  EXPECT_EQ(log.count("vesk UDP split: " + from + " " + kArrowText + " " + cnSite.toString() + " [tunnel]"), 2u);
  EXPECT_EQ(log.count("vesk UDP split: " + from + " " + kArrowText + " " + local.toString() + " [direct]"), 2u);
}

TEST(SplitByDnsTest, SuffixListsDecideWithoutAskingTheNode) {
  DnsCache::shared().clear();
  CoreLogCapture log;
  auto node = startNode({"--name", "cn-site.example.test=127.0.0.5"});
  ASSERT_TRUE(node);
  auto core = coreFor(*node);
  ASSERT_TRUE(core);
  // The name is in both lists and in no mainland range: CN is tried first, so it is tunnelled.
  core->dialer().splitter().replace({"example.test"}, {"example.test"}, {*rules::IPNet::parse("10.9.9.0/24")});
  auto client = Socks5UdpClient::associate(core->port());
  ASSERT_TRUE(client) << client.error().message();
  ASSERT_FALSE(client->send(nameAddress("cn-site.example.test", 9), bytesOf("x")));
  ASSERT_TRUE(node->waitForLine("udp datagram srcid=", kWait));
  EXPECT_TRUE(log.waitFor("cn-site.example.test:9 [tunnel]"));
  EXPECT_EQ(countLines(node->lines(), "dns query"), 0u);
}

}  // namespace
}  // namespace vesk::testing
