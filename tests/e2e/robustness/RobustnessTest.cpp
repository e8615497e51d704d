// vesk-client under abuse. After each scenario the process is alive, a normal tunnelled request
// succeeds and its descriptors come back to where they were before the scenario.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ClientProcess.h"
#include "LoopbackEcho.h"
#include "NodeProcess.h"
#include "TestSocket.h"

namespace vesk::testing {
namespace {

constexpr Millis kWait{5000};

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes connectRequest(std::uint16_t port) {
  return {5, 1, 0, 1, 127, 0, 0, 1, static_cast<std::uint8_t>(port >> 8), static_cast<std::uint8_t>(port)};
}

// Greeting and CONNECT to 127.0.0.1:port; the reply code (0 success), or an error.
Result<std::pair<TestSocket, std::uint8_t>> socksConnect(std::uint16_t socksPort, std::uint16_t port) {
  auto s = TestSocket::connectTcp("127.0.0.1", socksPort, kWait);
  if (!s) return s.error();
  const Bytes greet = {5, 1, 0};
  if (Error e = s->sendAll(greet)) return e;
  auto choice = s->recvExact(2, kWait);
  if (!choice) return choice.error().wrap("greeting");
  if (Error e = s->sendAll(connectRequest(port))) return e;
  auto reply = s->recvExact(10, kWait);
  if (!reply) return reply.error().wrap("connect reply");
  std::uint8_t code = (*reply)[1];
  return std::pair{std::move(*s), code};
}

// One CONNECT to the echo server with a payload that must come back whole.
::testing::AssertionResult echoWorks(std::uint16_t socksPort, std::uint16_t echoPort) {
  auto c = socksConnect(socksPort, echoPort);
  if (!c) return ::testing::AssertionFailure() << "CONNECT: " << c.error().message();
  if (c->second != 0) return ::testing::AssertionFailure() << "CONNECT reply " << int(c->second);
  const Bytes payload = bytesOf("a normal request after the abuse");
  TestSocket& s = c->first;
  if (Error e = s.sendAll(payload)) return ::testing::AssertionFailure() << e.message();
  s.shutdownWrite();
  auto back = s.recvUntilEof(kWait);
  if (!back) return ::testing::AssertionFailure() << "echo: " << back.error().message();
  if (*back != payload) return ::testing::AssertionFailure() << "echo came back altered";
  return ::testing::AssertionSuccess();
}

// Everything until the core closes. Closing with our unread bytes still queued makes the kernel
// send a reset instead of a FIN; that counts as closed too, and the bytes before it still arrive.
Result<Bytes> recvUntilClosed(TestSocket& s, Millis timeout) {
  Bytes out;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return Error("timeout after " + std::to_string(out.size()) + " bytes");
    pollfd p{s.fd(), POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    std::uint8_t buf[4096];
    ssize_t r = ::recv(s.fd(), buf, sizeof buf, 0);
    if (r == 0 || (r < 0 && errno == ECONNRESET)) return out;
    if (r < 0) return Error(std::string("recv: ") + std::strerror(errno));
    out.insert(out.end(), buf, buf + r);
  }
}

class Robustness : public ::testing::Test {
 protected:
  void SetUp() override { startPair({}); }

  // A node with these switches on a fixed port (kept across restarts) and a client in front of it.
  void startPair(const std::vector<std::string>& nodeArgs) {
    startNode(nodeArgs);
    ASSERT_NE(node_, nullptr);
    auto client = ClientProcess::start(nodePort_, {"--all-tunnel"});
    ASSERT_TRUE(client) << client.error().message();
    client_ = std::move(*client);
    baselineFds_ = client_->settledDescriptors();
    ASSERT_GT(baselineFds_, 0);
  }

  void startNode(const std::vector<std::string>& extra) {
    std::vector<std::string> args = extra;
    if (nodePort_ != 0) {
      args.insert(args.begin(), {"--listen", "127.0.0.1:" + std::to_string(nodePort_)});
    }
    node_.reset();
    auto node = NodeProcess::start(args);
    ASSERT_TRUE(node) << node.error().message();
    node_ = std::move(*node);
    nodePort_ = node_->port();
  }

  // Stops a misbehaving node and puts a well-behaved one on the same port.
  void replaceNodeWithGoodOne() { startNode({}); }

  // The three promises: alive, serving, descriptors back at the baseline.
  void expectRecovered(const std::string& scenario) {
    ASSERT_TRUE(client_->alive()) << scenario << ": vesk-client ended\n" << client_->log();
    EXPECT_TRUE(echoWorks(client_->socksPort(), echo_.tcpPort())) << scenario;
    int fds = client_->waitDescriptorsAtMost(baselineFds_, kWait);
    EXPECT_LE(fds, baselineFds_) << scenario << ": descriptors did not return to the baseline";
  }

  LoopbackEcho echo_;
  std::unique_ptr<NodeProcess> node_;
  std::unique_ptr<ClientProcess> client_;
  std::uint16_t nodePort_ = 0;
  int baselineFds_ = 0;
};

TEST_F(Robustness, ThousandConcurrentTunnelledConnections) {
  constexpr int kCount = 1000;
  std::vector<TestSocket> open;
  open.reserve(kCount);
  for (int i = 0; i < kCount; ++i) {
    auto c = socksConnect(client_->socksPort(), echo_.tcpPort());
    ASSERT_TRUE(c) << "connection " << i << ": " << c.error().message();
    ASSERT_EQ(c->second, 0) << "connection " << i;
    open.push_back(std::move(c->first));
  }
  // All of them at once: each sends its own number and reads it back.
  for (int i = 0; i < kCount; ++i) {
    ASSERT_FALSE(open[i].sendAll(bytesOf("conn-" + std::to_string(i) + ";")));
  }
  for (int i = 0; i < kCount; ++i) {
    const std::string want = "conn-" + std::to_string(i) + ";";
    auto back = open[i].recvExact(want.size(), kWait);
    ASSERT_TRUE(back) << "connection " << i << ": " << back.error().message();
    EXPECT_EQ(std::string(back->begin(), back->end()), want);
  }
  EXPECT_GE(client_->openDescriptors(), baselineFds_ + 2 * kCount) << "connections were not all held at once";
  open.clear();
  expectRecovered("1000 concurrent connections");
}

struct NodeCase {
  const char* name;
  std::vector<std::string> nodeArgs;
};

class MisbehavingNode : public Robustness, public ::testing::WithParamInterface<NodeCase> {
 protected:
  void SetUp() override { startPair(GetParam().nodeArgs); }
};

TEST_P(MisbehavingNode, ConnectionsEndAndTheCoreRecovers) {
  // Greeting and CONNECT go out together on every connection first, so a node that never answers
  // costs one short wait in total rather than the core's status time-out per connection.
  constexpr int kConnections = 8;
  std::vector<TestSocket> conns;
  Bytes opening = {5, 1, 0};
  const Bytes request = connectRequest(echo_.tcpPort());
  opening.insert(opening.end(), request.begin(), request.end());
  for (int i = 0; i < kConnections; ++i) {
    auto s = TestSocket::connectTcp("127.0.0.1", client_->socksPort(), kWait);
    ASSERT_TRUE(s) << s.error().message();
    ASSERT_FALSE(s->sendAll(opening));
    conns.push_back(std::move(*s));
  }
  const Bytes chunk(16 * 1024, 0x42);
  for (auto& s : conns) {
    auto reply = s.recvExact(12, Millis(300));
    if (!reply || (*reply)[3] != 0) continue;
    for (int k = 0; k < 4; ++k) {
      if (s.sendAll(chunk)) break;
    }
    (void)s.recvExact(4 * chunk.size(), Millis(200));  // a stalled or resetting node delivers less
  }
  ASSERT_TRUE(client_->alive()) << GetParam().name << "\n" << client_->log();
  // Sessions towards a node that never ends them end once that node goes away.
  replaceNodeWithGoodOne();
  conns.clear();
  expectRecovered(GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Nodes, MisbehavingNode,
                         ::testing::Values(NodeCase{"ResetAfter1000", {"--reset-after", "1000"}},
                                           NodeCase{"ResetAfter0", {"--reset-after", "0"}},
                                           NodeCase{"Garbage", {"--garbage"}}, NodeCase{"Stall", {"--stall"}},
                                           NodeCase{"Silent", {"--silent"}},
                                           NodeCase{"StatusRefused", {"--status", "1"}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SocksCase {
  const char* name;
  Bytes send;
  Bytes wantReply;  // the first bytes the core answers (empty: it only closes)
};

class MalformedSocks : public Robustness, public ::testing::WithParamInterface<SocksCase> {};

TEST_P(MalformedSocks, AnsweredOrClosedThenServing) {
  const SocksCase& c = GetParam();
  for (int round = 0; round < 50; ++round) {
    auto s = TestSocket::connectTcp("127.0.0.1", client_->socksPort(), kWait);
    ASSERT_TRUE(s) << s.error().message();
    ASSERT_FALSE(s->sendAll(c.send));
    s->shutdownWrite();
    auto got = recvUntilClosed(*s, kWait);
    ASSERT_TRUE(got) << c.name << ": the core neither answered nor closed: " << got.error().message();
    ASSERT_GE(got->size(), c.wantReply.size()) << c.name;
    EXPECT_TRUE(std::equal(c.wantReply.begin(), c.wantReply.end(), got->begin())) << c.name;
  }
  expectRecovered(c.name);
}

Bytes withHead(Bytes head, std::size_t filler, std::uint8_t value) {
  head.insert(head.end(), filler, value);
  return head;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, MalformedSocks,
    ::testing::Values(SocksCase{"Empty", {}, {}}, SocksCase{"SocksVersion4", {4, 1, 0, 80, 127, 0, 0, 1, 0}, {}},
                      SocksCase{"NoMethods", {5, 0}, {5, 0xFF}}, SocksCase{"OnlyPasswordMethod", {5, 1, 2}, {5, 0xFF}},
                      SocksCase{"TruncatedMethods", {5, 200, 0, 1}, {}},
                      SocksCase{"RequestVersion4", {5, 1, 0, 4, 1, 0, 1, 127, 0, 0, 1, 0, 80}, {5, 0}},
                      SocksCase{"UnknownAddressType", {5, 1, 0, 5, 1, 0, 9, 1, 2, 3, 4}, {5, 0, 5, 8}},
                      SocksCase{"BindCommand", {5, 1, 0, 5, 2, 0, 1, 127, 0, 0, 1, 0, 80}, {5, 0, 5, 7}},
                      SocksCase{"TruncatedIPv4", {5, 1, 0, 5, 1, 0, 1, 127, 0}, {5, 0}},
                      SocksCase{"TruncatedIPv6", {5, 1, 0, 5, 1, 0, 4, 0, 0, 0, 0, 0, 0}, {5, 0}},
                      SocksCase{"HugeDomainTruncated", withHead({5, 1, 0, 5, 1, 0, 3, 255}, 100, 'a'), {5, 0}},
                      SocksCase{"HugeDomainNoPort", withHead({5, 1, 0, 5, 1, 0, 3, 255}, 255, 'a'), {5, 0}},
                      SocksCase{"Garbage", withHead({}, 1024, 0xA5), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// UDP ASSOCIATE; the relay's port from the reply.
Result<std::pair<TestSocket, std::uint16_t>> associate(std::uint16_t socksPort) {
  auto s = TestSocket::connectTcp("127.0.0.1", socksPort, kWait);
  if (!s) return s.error();
  const Bytes greet = {5, 1, 0}, request = {5, 3, 0, 1, 0, 0, 0, 0, 0, 0};
  if (Error e = s->sendAll(greet)) return e;
  if (auto choice = s->recvExact(2, kWait); !choice) return choice.error();
  if (Error e = s->sendAll(request)) return e;
  auto reply = s->recvExact(10, kWait);
  if (!reply) return reply.error().wrap("associate reply");
  if ((*reply)[1] != 0) return Error("associate refused");
  std::uint16_t port = static_cast<std::uint16_t>((*reply)[8] << 8 | (*reply)[9]);
  return std::pair{std::move(*s), port};
}

TEST_F(Robustness, UdpFloodOfTenThousandDatagrams) {
  auto assoc = associate(client_->socksPort());
  ASSERT_TRUE(assoc) << assoc.error().message();
  auto udp = TestSocket::openUdp();
  ASSERT_TRUE(udp) << udp.error().message();
  const std::uint16_t relay = assoc->second;
  const std::uint16_t dest = echo_.udpPort();

  constexpr int kDatagrams = 10000;
  int sent = 0, echoed = 0, wellFormed = 0, burstWellFormed = 0;
  for (int i = 0; i < kDatagrams; ++i) {
    Bytes pkt = {0, 0, 0, 1, 127, 0, 0, 1, static_cast<std::uint8_t>(dest >> 8), static_cast<std::uint8_t>(dest)};
    const std::string body = "dgram-" + std::to_string(i);
    pkt.insert(pkt.end(), body.begin(), body.end());
    // Every tenth one is malformed: a bad fragment number, a cut address, a domain longer than the packet.
    if (i % 30 == 10) pkt[2] = 1;
    if (i % 30 == 20) pkt.resize(6);
    if (i % 30 == 0) pkt = {0, 0, 0, 3, 255, 'x'};
    if (!udp->sendTo(pkt, "127.0.0.1", relay)) ++sent;
    // The relay passes a non-zero fragment number on as it is, so only the cut ones are lost.
    burstWellFormed += (i % 30 == 0 || i % 30 == 20) ? 0 : 1;
    // Bursts of a hundred, each drained until it is back or the answers stop, so the loopback
    // queues of this socket, the relay and the node (a few hundred datagrams each) are not what
    // decides how much comes back. The pause that counts as stopped is long enough for a busy
    // machine to schedule the relay and the node; a burst that all comes back does not wait it.
    if (i % 100 == 99) {
      for (int back = 0; back < burstWellFormed && udp->recvDatagram(Millis(250)); ++back) ++echoed;
      wellFormed += burstWellFormed;
      burstWellFormed = 0;
    }
  }
  while (udp->recvDatagram(Millis(500))) ++echoed;
  EXPECT_EQ(sent, kDatagrams);
  // As in the load test: loopback may drop a few under a burst, the relay must not lose more.
  EXPECT_GE(echoed, wellFormed * 99 / 100) << echoed << " of " << wellFormed << " well-formed datagrams came back";
  ASSERT_TRUE(client_->alive()) << client_->log();

  // The association ends with its control connection and gives back its socket.
  assoc->first = TestSocket();
  udp = TestSocket::openUdp();
  expectRecovered("UDP flood");
}

}  // namespace
}  // namespace vesk::testing
