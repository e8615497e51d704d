// Many associations at once: 10,000 datagrams over 100 associations, half through the tunnel and
// half directly, then every descriptor, route and flow is given back.

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "DnsCache.h"
#include "LoopbackEcho.h"
#include "UdpTestSupport.h"
#include "rules/IPNet.h"
#include "support/CoreLogCapture.h"
#include "support/NodeTestSupport.h"

namespace vesk::testing {
namespace {

// The iterator itself holds a descriptor on the directory while it counts, so each result is too
// high by the same amount. Only the comparison of two calls means anything, not the number alone.
std::size_t openDescriptors() {
  std::size_t n = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd"); it != std::filesystem::directory_iterator();
       ++it)
    ++n;
  return n;
}

TEST(UdpLoadTest, TenThousandDatagramsOverHundredAssociationsThenBackToBaseline) {
  constexpr int kAssociations = 100;
  constexpr int kRounds = 50;  // two datagrams per association and round
  CoreLogCapture log;
  LoopbackEcho direct("127.0.0.1");
  LoopbackEcho tunnelled("127.0.0.5");
  auto node = startNode();
  ASSERT_TRUE(node);
  CoreSettings settings;
  settings.nodePort = node->port();
  auto core = CoreUnderTest::start(settings);
  ASSERT_TRUE(core);
  core->dialer().splitter().replace({}, {}, {*rules::IPNet::parse("127.0.0.5/32")});
  // Taken once the echoes, node and core are up but before the first client, so whatever is open
  // beyond it later belongs to the associations.
  const std::size_t baseline = openDescriptors();

  {
    std::vector<Socks5UdpClient> clients;
    for (int i = 0; i < kAssociations; ++i) {
      auto client = Socks5UdpClient::associate(core->port());
      ASSERT_TRUE(client) << i << ": " << client.error().message();
      clients.push_back(std::move(*client));
    }
    const auto toTunnel = ipAddress("127.0.0.5", tunnelled.udpPort());
    const auto toDirect = ipAddress("127.0.0.1", direct.udpPort());
    int sent = 0, received = 0, tunnelReplies = 0;
    for (int round = 0; round < kRounds; ++round) {
      for (auto& client : clients) {
        const Bytes payload = bytesOf("round " + std::to_string(round));
        // send returns an Error that is true on failure, so the negation counts successful sends.
        if (!client.send(toTunnel, payload)) ++sent;
        if (!client.send(toDirect, payload)) ++sent;
      }
      for (auto& client : clients) {
        for (int k = 0; k < 2; ++k) {
          auto reply = client.receive(kWait);
          // Stop at the first timeout, or a lost datagram would cost this client a second full
          // wait. A late reply stays in the socket and counts in a later round.
          if (!reply) break;
          ++received;
          tunnelReplies += reply->from.toString() == toTunnel.toString() ? 1 : 0;
        }
      }
    }
    EXPECT_EQ(sent, 2 * kAssociations * kRounds);
    // Loopback UDP under a burst may drop a few; the relay must not lose more than that.
    EXPECT_GE(received, sent * 99 / 100);
    // Allows every tolerated loss to fall on the tunnel: with 10,000 sent and 9,900 received, at
    // least 4,950 - 100 = 4,850 must be tunnel replies.
    EXPECT_GE(tunnelReplies, received / 2 - sent / 100);
    EXPECT_GT(core->dialer().udpRouter().size(), 0u);
    EXPECT_GT(core->dialer().directRouter().size(), 0u);
  }  // every client closes its control connection and its UDP socket here

  const auto deadline = Clock::now() + std::chrono::seconds(5);
  auto settled = [&] {
    // Closing a client is noticed asynchronously, so all four counts are polled together; the
    // checks after the loop then show which one did not settle.
    return openDescriptors() == baseline && core->dialer().udpRouter().size() == 0 &&
           core->dialer().directRouter().size() == 0 && Socks5Server::activeSessions() == 0;
  };
  while (!settled() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(openDescriptors(), baseline);
  EXPECT_EQ(core->dialer().udpRouter().size(), 0u);
  EXPECT_EQ(core->dialer().directRouter().size(), 0u);
  EXPECT_EQ(Socks5Server::activeSessions(), 0u);
  // Only a lower bound, because a route swept while idle and opened again logs another close line.
  EXPECT_GE(log.count("vesk UDP flow close: "), static_cast<std::size_t>(kAssociations));
  EXPECT_EQ(log.count("udp: unknown SrcId"), 0u);
}

}  // namespace
}  // namespace vesk::testing
