// The core against a node played by the test itself, for replies the real node never sends:
// foreign datagrams during a DNS-plane exchange, broken DNS-plane answers, and data-plane replies
// with unusual nonces, wrong versions or unknown route ids.

#include <gtest/gtest.h>
#include <poll.h>

#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "DnsAnswerer.h"
#include "DnsPlane.h"
#include "Hex.h"
#include "NodeOptions.h"
#include "TunnelPackets.h"
#include "UdpTestSupport.h"
#include "crypto/Ctr.h"
#include "crypto/Random.h"
#include "protocol/DnsMessage.h"
#include "protocol/Wire.h"
#include "support/CoreLogCapture.h"
#include "support/NodeTestSupport.h"

namespace vesk::testing {
namespace {

using protocol::IPAddress;

// The node's DNS-plane signer with the TEST-ONLY key and one name.
testnode::NodeOptions signerFor(const std::string& name, const std::string& ip) {
  std::vector<std::string> args = {
      "fake-node", "--sid",        testnode::encodeHex(kTestSid), "--key", testnode::encodeHex(testKey()),
      "--name",    name + "=" + ip};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  auto options = testnode::parseNodeOptions(static_cast<int>(argv.size()), argv.data(), VESK_TEST_DNS_SEED_PATH);
  EXPECT_TRUE(options) << options.error().message();
  return options ? std::move(*options) : testnode::NodeOptions{};
}

udp::endpoint loopback(std::uint16_t port) { return {asio::ip::make_address_v4("127.0.0.1"), port}; }

std::vector<IPAddress> addressesOf(const Bytes& answer) {
  auto ips = protocol::ParseDNSAnswers(answer);
  EXPECT_TRUE(ips) << ips.error().message();
  return ips ? *ips : std::vector<IPAddress>{};
}

IPAddress v4(const char* text) { return *IPAddress::parse(text); }

// One dnsQueryUpstream against a node socket of the test. `respond` gets the query packet and
// the asker's address and sends whatever the case needs.
class DnsUpstreamTest : public ::testing::Test {
 protected:
  using Respond = std::function<awaitable<void>(const protocol::ParsedHeader& query, udp::endpoint asker)>;

  Result<Bytes> exchange(const Bytes& query, Respond respond, Clock::duration timeout = std::chrono::seconds(2)) {
    std::optional<Result<Bytes>> result;
    asio::co_spawn(
        io_, [&]() -> awaitable<void> { result = co_await dnsQueryUpstream(node_.local_endpoint(), query, timeout); },
        asio::detached);
    asio::co_spawn(
        io_,
        [&]() -> awaitable<void> {
          Bytes buffer(4096);
          udp::endpoint asker;
          auto [ec, n] = co_await node_.async_receive_from(asio::buffer(buffer), asker, useTuple);
          if (ec) co_return;
          auto header = protocol::ParseHeader(ByteView(buffer.data(), n));
          if (!header) co_return;
          co_await respond(*header, asker);
        },
        asio::detached);
    io_.run_for(std::chrono::seconds(5));
    if (!result) return Error("exchange did not finish");
    return std::move(*result);
  }

  awaitable<void> sendFrom(udp::socket& socket, const Bytes& packet, const udp::endpoint& to) {
    co_await socket.async_send_to(asio::buffer(packet), to, useTuple);
  }

  asio::io_context io_;
  udp::socket node_{io_, loopback(0)};
  udp::socket foreign_{io_, loopback(0)};
};

TEST_F(DnsUpstreamTest, DatagramsFromOtherSendersAreIgnoredUntilTheNodeAnswers) {
  auto real = signerFor("fwd.example.test", "127.0.0.7");
  auto forged = signerFor("fwd.example.test", "127.6.6.6");
  const Bytes query = dnsQuery("fwd.example.test", 0x4242, protocol::DNSTypeA);
  auto result = exchange(query, [&](const protocol::ParsedHeader& header, udp::endpoint asker) -> awaitable<void> {
    // Noise and a well-signed but forged answer from another local port reach the asker first.
    Bytes noise(40, 0x5A);
    co_await sendFrom(foreign_, noise, asker);
    co_await sendFrom(foreign_, testnode::DnsAnswerer(forged).answer(header)->packet, asker);
    co_await sendFrom(node_, testnode::DnsAnswerer(real).answer(header)->packet, asker);
  });
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(dnsId(*result), 0x4242);
  EXPECT_EQ(addressesOf(*result), std::vector<IPAddress>{v4("127.0.0.7")});
}

TEST_F(DnsUpstreamTest, BrokenAnswersFromTheNodeEndTheExchange) {
  auto signer = signerFor("broken.example.test", "127.0.0.8");
  using Craft = std::function<Bytes(const protocol::ParsedHeader&)>;
  auto valid = [&](const protocol::ParsedHeader& h) { return testnode::DnsAnswerer(signer).answer(h)->packet; };
  auto dnsPlane = [](std::uint32_t version, std::uint32_t sid, std::size_t bodyLength) {
    protocol::Nonce nonce{};
    EXPECT_FALSE(crypto::RandomBytes(nonce));
    return protocol::BuildDNSPacket(nonce, version, sid, Bytes(bodyLength, 0x33));
  };
  struct Case {
    const char* name;
    Craft craft;
    std::string error;
  } cases[] = {
      {"shorter than a header", [](const auto&) { return Bytes(10, 1); }, "packet too short: 10"},
      {"data-plane version", [&](const auto&) { return dnsPlane(protocol::Version, protocol::DNSSid, 100); },
       "dns: unexpected packet (ver/sid mismatch)"},
      {"wrong session slot", [&](const auto&) { return dnsPlane(protocol::DNSVersion, 0x01020304, 100); },
       "dns: unexpected packet (ver/sid mismatch)"},
      {"signature and nothing else", [&](const auto&) { return dnsPlane(protocol::DNSVersion, protocol::DNSSid, 64); },
       "dns: response too short"},
      {"one flipped signature bit",
       [&](const auto& h) {
         Bytes packet = valid(h);
         packet[protocol::HeaderSize + 5] ^= 0x10;
         return packet;
       },
       "dns: signature verification failed"},
      {"one flipped answer bit",
       [&](const auto& h) {
         Bytes packet = valid(h);
         packet.back() ^= 0x01;
         return packet;
       },
       "dns: signature verification failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes query = dnsQuery("broken.example.test", 7, protocol::DNSTypeA);
    auto result = exchange(query, [&](const protocol::ParsedHeader& h, udp::endpoint asker) -> awaitable<void> {
      co_await sendFrom(node_, c.craft(h), asker);
    });
    io_.restart();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), c.error);
  }
}

TEST_F(DnsUpstreamTest, SilentNodeTimesOut) {
  const auto started = Clock::now();
  auto result = exchange(
      dnsQuery("quiet.example.test", 7, protocol::DNSTypeA),
      [](const protocol::ParsedHeader&, udp::endpoint) -> awaitable<void> { co_return; },
      std::chrono::milliseconds(200));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "read udp: i/o timeout");
  EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(200));
}

// A tunnelled datagram sealed with a chosen nonce; the version is masked with maskNonce.
Bytes sealWithNonce(const protocol::Nonce& nonce, const protocol::Nonce& maskNonce, const protocol::Addr& record,
                    ByteView payload) {
  auto header =
      protocol::WriteHeader(nonce, protocol::XorVer(protocol::Version, maskNonce), protocol::XorSid(kTestSid, nonce));
  Bytes packet(header.begin(), header.end());
  EXPECT_FALSE(protocol::WriteAddr(packet, record));
  packet.insert(packet.end(), payload.begin(), payload.end());
  auto ctr = crypto::NewCTRWithIV(testKey(), nonce);
  EXPECT_TRUE(ctr);
  if (ctr) ctr->XORKeyStream(packet.data() + protocol::HeaderSize, packet.size() - protocol::HeaderSize);
  return packet;
}

// A blocking receive with a time limit, for the node socket the test plays.
std::optional<std::pair<Bytes, udp::endpoint>> receiveFrom(udp::socket& socket, Millis timeout) {
  pollfd p{socket.native_handle(), POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(timeout.count())) != 1) return std::nullopt;
  Bytes buffer(65535);
  udp::endpoint from;
  std::error_code ec;
  std::size_t n = socket.receive_from(asio::buffer(buffer), from, 0, ec);
  if (ec) return std::nullopt;
  buffer.resize(n);
  return std::make_pair(std::move(buffer), from);
}

// The core in all-tunnel mode against a node socket played by the test.
class FakeNodeDataPlaneTest : public ::testing::Test {
 protected:
  bool startCore(Clock::duration routeIdle = CoreSettings{}.routeIdle, bool sessionsOnLoops = false) {
    CoreSettings settings;
    settings.nodePort = fakeNode_.local_endpoint().port();
    settings.allTunnel = true;
    settings.routeIdle = routeIdle;
    settings.sessionsOnLoops = sessionsOnLoops;
    core_ = CoreUnderTest::start(settings);
    return core_ != nullptr;
  }
  // An association and the loop it runs on (its route's socket's loop), as the node sees it.
  struct Opened {
    Socks5UdpClient client;
    std::uint16_t srcId;
    udp::endpoint socket;  // the association's socket as the node sees it
    asio::any_io_executor loop;
  };
  std::optional<Opened> openAssociation() {
    auto client = Socks5UdpClient::associate(core_->port());
    EXPECT_TRUE(client) << client.error().message();
    if (!client) return std::nullopt;
    EXPECT_FALSE(client->send(ipAddress("127.0.0.1", 9), bytesOf("hi")));
    auto tunnelled = receiveFrom(fakeNode_, kWait);
    EXPECT_TRUE(tunnelled);
    if (!tunnelled) return std::nullopt;
    auto datagram = openDatagram(tunnelled->first);
    EXPECT_TRUE(datagram);
    if (!datagram) return std::nullopt;
    auto route = core_->dialer().udpRouter().lookup(datagram->record.SrcId);
    EXPECT_TRUE(route);
    if (!route) return std::nullopt;
    return Opened{std::move(*client), datagram->record.SrcId, tunnelled->second, route->conn->get_executor()};
  }
  std::optional<Socks5UdpClient> associate() {
    auto client = Socks5UdpClient::associate(core_->port());
    EXPECT_TRUE(client) << client.error().message();
    if (!client) return std::nullopt;
    return std::move(*client);
  }

  CoreLogCapture log_;
  asio::io_context io_;
  udp::socket fakeNode_{io_, loopback(0)};
  std::unique_ptr<CoreUnderTest> core_;
};

TEST_F(FakeNodeDataPlaneTest, RepliesAreClassifiedBySenderAndRoutedById) {
  ASSERT_TRUE(startCore(std::chrono::seconds(30)));  // the route's counters are read at the end
  auto client = associate();
  ASSERT_TRUE(client);

  ASSERT_FALSE(client->send(ipAddress("127.0.0.1", 9), bytesOf("zz")));
  auto tunnelled = receiveFrom(fakeNode_, kWait);
  ASSERT_TRUE(tunnelled) << "no tunnelled datagram reached the node";
  auto opened = openDatagram(tunnelled->first);
  ASSERT_TRUE(opened) << opened.error().message();
  EXPECT_EQ(opened->version, protocol::Version);
  EXPECT_EQ(opened->sid, kTestSid);
  EXPECT_EQ(opened->record.Host, "127.0.0.1");
  EXPECT_EQ(opened->record.Port, 9);
  EXPECT_EQ(opened->payload, bytesOf("zz"));
  const udp::endpoint association = tunnelled->second;

  protocol::Nonce nonce{};
  ASSERT_FALSE(crypto::RandomBytes(nonce));
  protocol::Nonce other = nonce;
  other[8] ^= 0xFF;
  protocol::Addr unknown = opened->record;
  unknown.SrcId = static_cast<std::uint16_t>(opened->record.SrcId + 1000);
  protocol::Nonce zeroLead = nonce;
  zeroLead[0] = zeroLead[1] = 0;  // looks like a SOCKS5 datagram's reserved field

  std::error_code ec;
  fakeNode_.send_to(asio::buffer(sealWithNonce(nonce, other, opened->record, bytesOf("wrong version"))), association, 0,
                    ec);
  fakeNode_.send_to(asio::buffer(sealWithNonce(nonce, nonce, unknown, bytesOf("lost"))), association, 0, ec);
  fakeNode_.send_to(asio::buffer(sealWithNonce(zeroLead, zeroLead, opened->record, bytesOf("pong"))), association, 0,
                    ec);
  ASSERT_FALSE(ec) << ec.message();

  auto reply = client->receive(kWait);
  ASSERT_TRUE(reply) << reply.error().message();
  EXPECT_EQ(reply->data, bytesOf("pong"));
  EXPECT_EQ(reply->from.toString(), "127.0.0.1:9");
  EXPECT_TRUE(log_.waitFor("udp: unknown SrcId " + std::to_string(unknown.SrcId) + " in vesk reply"));
  EXPECT_FALSE(client->receive(kQuiet)) << "only the good reply reaches the client";
  EXPECT_EQ(log_.count("udp: parse vesk reply"), 0u);
  EXPECT_EQ(log_.count("udp: read vesk addr"), 0u);
  EXPECT_EQ(log_.count("udp: bad datagram"), 0u) << "the node's datagram was taken for a client's";

  auto route = core_->dialer().udpRouter().lookup(opened->record.SrcId);
  ASSERT_TRUE(route);
  EXPECT_EQ(route->pktsIn.load(), 1);
  EXPECT_EQ(route->pktsOut.load(), 1);
  EXPECT_EQ(route->bytesOut.load(), 4);
}

// Route ids are shared by all associations, so a reply may arrive at one association's socket
// for a route of another. It leaves through the route's own socket, on that socket's own loop.
TEST_F(FakeNodeDataPlaneTest, ReplyForAnotherAssociationIsSentOnThatAssociationsLoop) {
  ASSERT_TRUE(startCore(std::chrono::seconds(30), true));

  // With a few sessions open every loop listens; the first one's loop is then held busy while
  // the next is opened, so another loop accepts it.
  std::vector<Opened> opened;
  for (int i = 0; i < 3; ++i) {
    auto one = openAssociation();
    ASSERT_TRUE(one);
    opened.push_back(std::move(*one));
  }
  {
    LoopHold hold(opened.front().loop);
    auto other = openAssociation();
    ASSERT_TRUE(other);
    opened.push_back(std::move(*other));
  }
  ASSERT_NE(opened.back().loop, opened.front().loop) << "a held loop's share went to no other loop";
  Opened& a = opened.front();
  Opened& b = opened.back();

  std::optional<LoopHold> busy(std::in_place, b.loop);
  protocol::Nonce nonce{};
  ASSERT_FALSE(crypto::RandomBytes(nonce));
  protocol::Addr record{b.srcId, protocol::AddrTypeIPv4, "127.0.0.1", 9};
  std::error_code ec;
  fakeNode_.send_to(asio::buffer(sealWithNonce(nonce, nonce, record, bytesOf("for b"))), a.socket, 0, ec);
  ASSERT_FALSE(ec) << ec.message();
  EXPECT_FALSE(b.client.receive(kQuiet)) << "sent through b's socket while b's loop was busy";
  busy.reset();
  auto reply = b.client.receive(kWait);
  ASSERT_TRUE(reply) << reply.error().message();
  EXPECT_EQ(reply->data, bytesOf("for b"));
  EXPECT_FALSE(a.client.receive(kQuiet));
}

// A new connection wakes only the loops that listen: the first one alone while the core is
// quiet, every loop from the third session at once on, the first alone again after a quiet
// second. Seen from outside: while the first loop is held busy, a new association completes only
// if another loop listens.
TEST_F(FakeNodeDataPlaneTest, OtherLoopsListenOnlyWhileTheCoreIsBusy) {
  ASSERT_TRUE(startCore(std::chrono::seconds(30), true));
  constexpr Millis kHeldFor(300);
  auto opensWhileHeld = [&](const asio::any_io_executor& first) {
    LoopHold hold(first);
    return static_cast<bool>(Socks5UdpClient::associate(core_->port(), kHeldFor));
  };

  auto first = openAssociation();
  ASSERT_TRUE(first);
  EXPECT_FALSE(opensWhileHeld(first->loop)) << "another loop listened with one session open";

  std::vector<Opened> busy;
  for (int i = 0; i < 2; ++i) {
    auto one = openAssociation();
    ASSERT_TRUE(one);
    EXPECT_EQ(one->loop, first->loop) << "a quiet core's sessions stay on the listening loop";
    busy.push_back(std::move(*one));
  }
  EXPECT_TRUE(opensWhileHeld(first->loop)) << "three sessions open, yet only the first loop listens";

  // Once every association is gone, the other loops stop listening within a quiet second or two.
  const asio::any_io_executor firstLoop = first->loop;
  busy.clear();
  first.reset();
  bool alone = false;
  for (const auto deadline = Clock::now() + std::chrono::seconds(5); !alone && Clock::now() < deadline;) {
    alone = !opensWhileHeld(firstLoop);
  }
  EXPECT_TRUE(alone) << "the other loops kept listening after the core went quiet";
}

// A name is whatever bytes a local program sends: printed raw, a line feed in it would start a
// forged log line and an escape sequence would steer the terminal that shows the log_.
TEST_F(FakeNodeDataPlaneTest, ControlBytesOfANameAreEscapedInLogLines) {
  ASSERT_TRUE(startCore(std::chrono::milliseconds(100)));
  auto client = associate();
  ASSERT_TRUE(client);

  const std::string name = "evil\n2026/01/01 00:00:00 vesk UDP flow close: forged\x1b[2J\x7f\\";
  ASSERT_FALSE(client->send(nameAddress(name, 9), bytesOf("x")));
  auto tunnelled = receiveFrom(fakeNode_, kWait);
  ASSERT_TRUE(tunnelled);
  auto opened = openDatagram(tunnelled->first);
  ASSERT_TRUE(opened) << opened.error().message();
  EXPECT_EQ(opened->record.Host, name) << "the node gets the name as it was sent";

  // In brackets, as every host with a colon is.
  const std::string shown = "[evil\\x0a2026/01/01 00:00:00 vesk UDP flow close: forged\\x1b[2J\\x7f\\x5c]:9";
  ASSERT_TRUE(log_.waitFor("vesk UDP flow close: 127.0.0.1:" + std::to_string(client->localPort())));
  EXPECT_EQ(log_.count(" \u2192 " + shown + " [tunnel]"), 1u);
  EXPECT_EQ(log_.count("vesk UDP flow: 127.0.0.1:" + std::to_string(client->localPort()) + " \u2192 " + shown), 1u);
  for (const auto& line : log_.lines()) {
    EXPECT_FALSE(line.starts_with("vesk UDP flow close: forged")) << "a forged line: " << line;
    EXPECT_EQ(line.find_first_of("\x1b\x7f"), std::string::npos) << line;
  }
}

TEST_F(FakeNodeDataPlaneTest, DatagramToAnEmptyNameIsDroppedBeforeTheNode) {
  ASSERT_TRUE(startCore());
  auto client = associate();
  ASSERT_TRUE(client);

  ASSERT_FALSE(client->send(nameAddress("", 9), bytesOf("nameless")));
  EXPECT_TRUE(log_.waitFor("udp: write addr: invalid zero-length domain"));
  ASSERT_FALSE(client->send(ipAddress("127.0.0.1", 9), bytesOf("named")));
  auto tunnelled = receiveFrom(fakeNode_, kWait);
  ASSERT_TRUE(tunnelled);
  auto opened = openDatagram(tunnelled->first);
  ASSERT_TRUE(opened) << opened.error().message();
  EXPECT_EQ(opened->payload, bytesOf("named")) << "the nameless datagram reached the node";
}

}  // namespace
}  // namespace vesk::testing
