// The tunnelled UDP route table: ids per client and destination, reuse, the sweep, id wrap-around
// and the full table. Log lines are read back from a capture file.

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "UdpRouter.h"
#include "support/CoreLogCapture.h"

namespace vesk {
namespace {

using testing::CoreLogCapture;

udp::endpoint client(const char* ip, std::uint16_t port) { return {asio::ip::make_address(ip), port}; }

// The text must be a valid IP literal, since the parse result is used directly. Its size picks the
// address type: 4 bytes means IPv4, anything else IPv6.
socks5::Address ipDest(const char* ip, std::uint16_t port) {
  auto parsed = protocol::IPAddress::parse(ip);
  socks5::Address a;
  a.ip = *parsed;
  a.atyp = parsed->size() == 4 ? socks5::kAtypIPv4 : socks5::kAtypIPv6;
  a.port = port;
  return a;
}

socks5::Address nameDest(const char* name, std::uint16_t port) {
  socks5::Address a;
  a.atyp = socks5::kAtypDomain;
  a.name = name;
  a.port = port;
  return a;
}

// Every test starts with its own log capture and an unopened socket. No datagrams are sent; a
// socket just marks which association a route belongs to.
class UdpRouterTest : public ::testing::Test {
 protected:
  std::shared_ptr<UdpRouter> makeRouter(std::size_t maxEntries = udpRouterMaxEntries,
                                        Clock::duration idle = udpSrcIdleTimeout) {
    // The io_context never runs: the sweep task stays parked and tests call sweepOnce themselves.
    return UdpRouter::create(io_.get_executor(), UdpRouter::Timing{idle, std::chrono::hours(1)}, maxEntries);
  }
  std::shared_ptr<udp::socket> newSocket() { return std::make_shared<udp::socket>(io_); }

  // Declared before the socket, which is built from it and must be destroyed first.
  asio::io_context io_;
  CoreLogCapture log_;
  std::shared_ptr<udp::socket> socket_ = newSocket();
};

// The key text decides which packets share a route, so a mapped client has to print like its IPv4
// form. Brackets keep an IPv6 address apart from its port, and a name keeps its letter case.
TEST_F(UdpRouterTest, RouteKeyText) {
  struct Case {
    const char* name;
    udp::endpoint client;
    socks5::Address dest;
    const char* key;
  } cases[] = {
      {"IPv4 to IPv4", client("127.0.0.1", 5000), ipDest("127.0.0.9", 53), "127.0.0.1:5000->127.0.0.9:53"},
      {"mapped client prints as IPv4", client("::ffff:127.0.0.1", 5000), ipDest("127.0.0.9", 53),
       "127.0.0.1:5000->127.0.0.9:53"},
      {"IPv6 in brackets", client("::1", 6000), ipDest("::1", 9), "[::1]:6000->[::1]:9"},
      {"name as sent", client("127.0.0.1", 7000), nameDest("Game.Example.test", 3478),
       "127.0.0.1:7000->Game.Example.test:3478"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(udpFlowKey(c.client, c.dest), c.key);
  }
}

// Five requests name three different pairs of client and destination, so there are three ids,
// three routes and three flow lines. The repeated pair gets its first id back, even when the
// client address arrives in mapped form.
TEST_F(UdpRouterTest, IdsPerClientAndDestination) {
  auto router = makeRouter();
  auto dest = ipDest("127.0.0.9", 9000);
  auto first = router->getOrAssign(socket_, client("127.0.0.1", 5000), dest);
  auto otherClient = router->getOrAssign(socket_, client("127.0.0.1", 5001), dest);
  auto otherDest = router->getOrAssign(socket_, client("127.0.0.1", 5000), ipDest("127.0.0.9", 9001));
  auto again = router->getOrAssign(socket_, client("127.0.0.1", 5000), dest);
  auto mappedAgain = router->getOrAssign(socket_, client("::ffff:127.0.0.1", 5000), dest);
  ASSERT_TRUE(first && otherClient && otherDest && again && mappedAgain);
  EXPECT_EQ(std::set<std::uint16_t>({*first, *otherClient, *otherDest}).size(), 3u);
  EXPECT_EQ(*again, *first);
  EXPECT_EQ(*mappedAgain, *first);
  EXPECT_EQ(router->size(), 3u);
  EXPECT_EQ(log_.count("vesk UDP flow: "), 3u);
  EXPECT_EQ(log_.count("vesk UDP flow: 127.0.0.1:5000 \u2192 127.0.0.9:9000"), 1u);

  auto route = router->lookup(*otherClient);
  ASSERT_TRUE(route);
  EXPECT_EQ(route->srcId, *otherClient);
  EXPECT_EQ(route->srcAddr, client("127.0.0.1", 5001));
  EXPECT_EQ(route->dstAddr.toString(), "127.0.0.9:9000");
  EXPECT_EQ(route->conn, socket_);
  EXPECT_FALSE(router->lookup(static_cast<std::uint16_t>(*first + 100)));
}

// Follows one route from creation through the sweep to its replacement, with the log showing both
// ends of its life.
TEST_F(UdpRouterTest, SweptRouteGetsNewIdAndNewFlowLine) {
  auto router = makeRouter(udpRouterMaxEntries, std::chrono::milliseconds(1));
  auto dest = nameDest("voice.example.test", 3478);
  auto id = router->getOrAssign(socket_, client("127.0.0.1", 5000), dest);
  ASSERT_TRUE(id);
  auto route = router->lookup(*id);
  ASSERT_TRUE(route);
  // These counts turn up in the close line below, which shows that lookup hands out the table's
  // own route and not a copy.
  route->pktsIn += 2;
  route->bytesIn += 10;
  route->pktsOut += 1;
  route->bytesOut += 7;
  // Gives up the test's hold on the route before the sweep.
  route.reset();

  // Let the route age past its (1 ms) idle time.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  router->sweepOnce();
  EXPECT_EQ(router->size(), 0u);
  EXPECT_FALSE(router->lookup(*id));
  auto close = log_.waitFor("vesk UDP flow close: ");
  ASSERT_TRUE(close);
  // The duration varies from run to run, so the text before it is compared exactly and the rest is
  // checked just for its closing unit.
  EXPECT_EQ(close->substr(0, close->find(" duration=")),
            "vesk UDP flow close: 127.0.0.1:5000 \u2192 voice.example.test:3478 pkts_in=2 pkts_out=1 bytes_in=10 "
            "bytes_out=7");
  EXPECT_TRUE(close->ends_with("s")) << *close;

  auto fresh = router->getOrAssign(socket_, client("127.0.0.1", 5000), dest);
  ASSERT_TRUE(fresh);
  // The old id was free again, yet the new route must not get it at once, or late replies for the
  // old flow could be taken for the new one.
  EXPECT_NE(*fresh, *id);
  EXPECT_EQ(log_.count("vesk UDP flow: 127.0.0.1:5000 \u2192 voice.example.test:3478"), 2u);
}

// The counterpart to the sweep above: with an idle time of an hour, a route made moments ago must
// survive and no close line may appear.
TEST_F(UdpRouterTest, SweepKeepsRoutesInUse) {
  auto router = makeRouter(udpRouterMaxEntries, std::chrono::hours(1));
  ASSERT_TRUE(router->getOrAssign(socket_, client("127.0.0.1", 5000), ipDest("127.0.0.9", 1)));
  router->sweepOnce();
  EXPECT_EQ(router->size(), 1u);
  EXPECT_EQ(log_.count("vesk UDP flow close"), 0u);
}

TEST_F(UdpRouterTest, UnregisterConnRemovesOnlyThatAssociationsRoutes) {
  auto router = makeRouter();
  auto other = newSocket();
  // Uses client port 6000, so its route cannot be counted among the close lines for port 5000
  // below.
  auto kept = router->getOrAssign(other, client("127.0.0.1", 6000), ipDest("127.0.0.9", 1));
  for (std::uint16_t port = 1; port <= 3; ++port) {
    ASSERT_TRUE(router->getOrAssign(socket_, client("127.0.0.1", 5000), ipDest("127.0.0.9", port)));
  }
  // Removes by socket: of the four routes, the three on socket_ go and each logs its close, while
  // the one on the other socket stays.
  router->unregisterConn(socket_.get());
  EXPECT_EQ(router->size(), 1u);
  EXPECT_EQ(log_.count("vesk UDP flow close: 127.0.0.1:5000 "), 3u);
  EXPECT_TRUE(router->lookup(*kept));
  // The removed keys are free again: the same pair gets a route of its own.
  ASSERT_TRUE(router->getOrAssign(socket_, client("127.0.0.1", 5000), ipDest("127.0.0.9", 1)));
  EXPECT_EQ(router->size(), 2u);
}

TEST_F(UdpRouterTest, IdWrapsAfter65535AndSkipsIdsInUse) {
  // The limit lies above the 65536 possible ids, so running through the whole range never meets a
  // full table.
  auto router = makeRouter(70000);
  auto keep = newSocket();
  auto zero = router->getOrAssign(keep, client("127.0.0.1", 1), ipDest("127.0.0.9", 1));
  auto one = router->getOrAssign(keep, client("127.0.0.1", 2), ipDest("127.0.0.9", 1));
  ASSERT_TRUE(zero && one);
  EXPECT_EQ(*zero, 0);
  EXPECT_EQ(*one, 1);

  std::optional<std::uint16_t> last;
  // The counter is wider than 16 bits because a 16-bit one could never exceed 65535 and the loop
  // would not end. Its value is also the client port, which makes each pair new, and it matches
  // the id expected: 2 for the first pass, 65535 for the last.
  for (std::uint32_t i = 2; i <= 65535; ++i) {
    last = router->getOrAssign(socket_, client("127.0.0.2", static_cast<std::uint16_t>(i)), ipDest("127.0.0.9", 2));
    ASSERT_TRUE(last);
  }
  EXPECT_EQ(*last, 65535);
  // Frees ids 2 to 65535 in one go and leaves 0 and 1 held through the other socket. The next id
  // wraps to 0, finds 0 and 1 taken and settles on 2.
  router->unregisterConn(socket_.get());
  ASSERT_EQ(router->size(), 2u);

  auto wrapped = router->getOrAssign(socket_, client("127.0.0.3", 1), ipDest("127.0.0.9", 3));
  ASSERT_TRUE(wrapped);
  EXPECT_EQ(*wrapped, 2) << "0 and 1 are still in use";
}

// Refusals can come with every packet, so the log is limited by time while the refusals themselves
// are not.
TEST_F(UdpRouterTest, FullTableRefusesNewRoutesAndLogsAtMostOncePerSecond) {
  auto router = makeRouter(3);
  std::vector<std::uint16_t> ids;
  for (std::uint16_t port = 1; port <= 3; ++port) {
    auto id = router->getOrAssign(socket_, client("127.0.0.1", 5000), ipDest("127.0.0.9", port));
    ASSERT_TRUE(id);
    ids.push_back(*id);
  }
  const auto burstStart = Clock::now();
  // Fifty new destinations are refused in a row. The one line logged names the first of them, port
  // 10.
  for (std::uint16_t port = 10; port < 60; ++port) {
    EXPECT_FALSE(router->getOrAssign(socket_, client("127.0.0.1", 5000), ipDest("127.0.0.9", port)));
  }
  // On a slow machine the burst may last over a second and rightly log again, so the exact count
  // is checked only when it did not.
  const bool burstWithinASecond = Clock::now() - burstStart < std::chrono::seconds(1);
  EXPECT_EQ(router->size(), 3u);
  auto full = log_.waitFor("vesk UDP route table full");
  ASSERT_TRUE(full);
  EXPECT_EQ(*full, "vesk UDP route table full (3), drop 127.0.0.1:5000 \u2192 127.0.0.9:10");
  if (burstWithinASecond) {
    EXPECT_EQ(log_.count("vesk UDP route table full"), 1u);
  }

  // A known route is still served while the table is full.
  auto known = router->getOrAssign(socket_, client("127.0.0.1", 5000), ipDest("127.0.0.9", 2));
  ASSERT_TRUE(known);
  // ids[1] belongs to port 2, the second route made.
  EXPECT_EQ(*known, ids[1]);

  // Once a second has passed the next refusal is logged again.
  const auto deadline = Clock::now() + std::chrono::seconds(3);
  // Retries every 50 ms until a second line appears, for at most three seconds. The check after
  // the loop then makes sure that line did not come less than a second after the burst began.
  while (log_.count("vesk UDP route table full") < 2 && Clock::now() < deadline) {
    EXPECT_FALSE(router->getOrAssign(socket_, client("127.0.0.1", 5000), ipDest("127.0.0.9", 99)));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(log_.count("vesk UDP route table full"), 2u);
  EXPECT_GE(Clock::now() - burstStart, std::chrono::seconds(1));
}

}  // namespace
}  // namespace vesk
