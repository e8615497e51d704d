// Direct UDP flows in-process on loopback, with shortened idle times: how long a flow lives, the
// full table, a destination that answers with an ICMP error, and flows shared between loops.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <optional>
#include <thread>

#include "DirectRouter.h"
#include "OpenFileLimit.h"
#include "Runtime.h"
#include "UdpEndpoint.h"
#include "UdpTestSupport.h"
#include "support/CoreLogCapture.h"
#include "support/NodeTestSupport.h"
#include "support/WaitUntil.h"

namespace vesk::testing {
namespace {

using namespace std::chrono_literals;

udp::endpoint loopback(std::uint16_t port) { return {asio::ip::make_address_v4("127.0.0.1"), port}; }

// A plain UDP socket on 127.0.0.1 at a chosen port (0: the kernel's pick).
struct PlainUdp {
  explicit PlainUdp(std::uint16_t port = 0) : fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(port);
    bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
  }
  ~PlainUdp() {
    if (fd >= 0) ::close(fd);
  }
  PlainUdp(const PlainUdp&) = delete;
  PlainUdp& operator=(const PlainUdp&) = delete;

  std::uint16_t port() const {
    sockaddr_in at{};
    socklen_t len = sizeof at;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &len);
    return ntohs(at.sin_port);
  }
  // One datagram and its sender, or nothing within the time limit.
  std::optional<std::pair<Bytes, sockaddr_in>> receive(Millis timeout) const {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) != 1) return std::nullopt;
    Bytes buffer(65535);
    sockaddr_in from{};
    socklen_t len = sizeof from;
    ssize_t n = ::recvfrom(fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) return std::nullopt;
    buffer.resize(static_cast<std::size_t>(n));
    return std::pair{std::move(buffer), from};
  }
  void drain() const {
    while (receive(0ms)) {
    }
  }
  void sendTo(const Bytes& data, const sockaddr_in& to) const {
    ::sendto(fd, data.data(), data.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }

  int fd;
  bool bound = false;
};

class DirectRouterTest : public ::testing::Test {
 protected:
  static constexpr auto kIdle = 600ms;

  void SetUp() override {
    ASSERT_TRUE(client_.bound && destination_.bound);
    association_ = std::make_shared<udp::socket>(runtime_.io());
    ASSERT_FALSE(openAnyUdp(*association_));
  }
  void TearDown() override { runtime_.stop(); }

  void useRouter(std::size_t max, Clock::duration idle) { router_ = DirectRouter::create(max, idle); }

  // One client datagram as the association hands it over, on the given loop (default: the
  // association's own).
  void forward(const udp::endpoint& client, const socks5::Address& to, const Bytes& data,
               std::optional<asio::any_io_executor> loop = std::nullopt) {
    asio::co_spawn(loop ? *loop : runtime_.io().get_executor(), router_->forwardDirect(association_, client, to, data),
                   asio::detached);
  }
  // Returns once the loop has run everything posted to it before.
  void settle(const asio::any_io_executor& loop) {
    std::promise<void> done;
    asio::post(loop, [&done] { done.set_value(); });
    done.get_future().wait();
  }
  void settle() { settle(runtime_.io().get_executor()); }
  udp::endpoint clientEndpoint() const { return loopback(client_.port()); }
  socks5::Address toDestination() const { return ipAddress("127.0.0.1", destination_.port()); }

  CoreLogCapture log_;
  Runtime runtime_{2};
  std::shared_ptr<udp::socket> association_;
  std::shared_ptr<DirectRouter> router_;
  PlainUdp client_;
  PlainUdp destination_;
};

struct LifetimeCase {
  const char* name;
  bool destinationAnswers;  // else the client sends a second datagram
};

class DirectFlowLifetimeTest : public DirectRouterTest, public ::testing::WithParamInterface<LifetimeCase> {};

// A flow ends one idle time after its last datagram in either direction, not a whole idle time
// after a timer that happened to be running.
TEST_P(DirectFlowLifetimeTest, EndsOneIdleTimeAfterTheLastDatagram) {
  useRouter(directUDPMaxFlows, kIdle);
  forward(clientEndpoint(), toDestination(), bytesOf("first"));
  auto first = destination_.receive(kWait);
  ASSERT_TRUE(first) << "the first datagram did not reach the destination";
  EXPECT_EQ(first->first, bytesOf("first"));
  ASSERT_EQ(router_->size(), 1u);

  // Early in the first idle period: a timer armed per wait would keep the flow a whole idle
  // time past the first deadline, 1.75 idle times after this datagram.
  std::this_thread::sleep_for(kIdle / 4);
  const auto last = Clock::now();
  if (GetParam().destinationAnswers) {
    destination_.sendTo(bytesOf("answer"), first->second);
    auto reply = client_.receive(kWait);
    ASSERT_TRUE(reply) << "the answer did not reach the client";
    auto parsed = socks5::parseDatagram(reply->first);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->destination.toString(), toDestination().toString());
  } else {
    forward(clientEndpoint(), toDestination(), bytesOf("second"));
    ASSERT_TRUE(destination_.receive(kWait));
  }
  EXPECT_EQ(router_->size(), 1u) << "the flow is reused";

  ASSERT_TRUE(waitUntil([&] { return router_->size() == 0; }, 3s)) << "the flow never ended";
  const auto lived = Clock::now() - last;
  EXPECT_GE(lived, kIdle - 20ms);
  EXPECT_LT(lived, kIdle * 3 / 2) << "ended " << std::chrono::duration_cast<Millis>(lived).count()
                                  << " ms after its last datagram";
}

INSTANTIATE_TEST_SUITE_P(Direct, DirectFlowLifetimeTest,
                         ::testing::Values(LifetimeCase{"ClientSendsAlone", false},
                                           LifetimeCase{"DestinationAnswersAlone", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DirectRouterTest, IcmpErrorEndsTheFlowAndTheNextDatagramOpensANewOne) {
  useRouter(directUDPMaxFlows, 1h);
  std::uint16_t closedPort = 0;
  {
    PlainUdp gone;
    closedPort = gone.port();
  }
  const auto to = ipAddress("127.0.0.1", closedPort);
  forward(clientEndpoint(), to, bytesOf("nobody home"));
  settle();  // the flow exists and its datagram left
  ASSERT_TRUE(waitUntil([&] { return router_->size() == 0; }, 3s)) << "the port-unreachable error did not end the flow";

  PlainUdp back(closedPort);
  ASSERT_TRUE(back.bound);
  forward(clientEndpoint(), to, bytesOf("knock again"));
  auto got = back.receive(kWait);
  ASSERT_TRUE(got) << "the next datagram opened no new flow";
  EXPECT_EQ(got->first, bytesOf("knock again"));
  EXPECT_EQ(router_->size(), 1u);
  back.sendTo(bytesOf("here now"), got->second);
  auto reply = client_.receive(kWait);
  ASSERT_TRUE(reply);
  auto parsed = socks5::parseDatagram(reply->first);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(Bytes(parsed->data.begin(), parsed->data.end()), bytesOf("here now"));
}

TEST_F(DirectRouterTest, FullTableDropsNewFlowsAndSaysSoAtMostOncePerSecond) {
  // Every flow holds a socket: the table's real size needs more than the usual 1,024 descriptors.
  raiseOpenFileLimit();
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  const std::size_t max = std::min<std::size_t>(directUDPMaxFlows, limit.rlim_cur > 512 ? limit.rlim_cur - 512 : 0);
  ASSERT_GE(max, 256u) << "too few descriptors for a table worth the name";
  useRouter(max, 1h);

  // One silent destination, a client port per flow.
  for (std::size_t i = 0; i < max; ++i) {
    forward(loopback(static_cast<std::uint16_t>(10000 + i)), toDestination(), bytesOf("x"));
  }
  // Thousands of sockets opened: a busy two-core machine needs more than 20 s for it.
  ASSERT_TRUE(waitUntil([&] { return router_->size() == max; }, 60s)) << router_->size();
  const auto burstStart = Clock::now();
  for (std::uint16_t port = 30000; port < 30050; ++port) forward(loopback(port), toDestination(), bytesOf("y"));
  settle();
  const bool burstWithinASecond = Clock::now() - burstStart < 1s;
  EXPECT_EQ(router_->size(), max);
  const std::string full = "udp direct flow table full (" + std::to_string(max) + "), drop ";
  auto line = log_.waitFor(full);
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, full + "127.0.0.1:30000 \u2192 " + toDestination().toString());
  if (burstWithinASecond) {
    EXPECT_EQ(log_.count(full), 1u);
  }

  // A known flow still carries datagrams while the table is full.
  destination_.drain();
  forward(loopback(10000), toDestination(), bytesOf("known"));
  auto known = destination_.receive(kWait);
  ASSERT_TRUE(known);
  EXPECT_EQ(known->first, bytesOf("known"));

  // Once a second has passed the next refusal is written again.
  const auto deadline = Clock::now() + 3s;
  while (log_.count(full) < 2 && Clock::now() < deadline) {
    forward(loopback(30099), toDestination(), bytesOf("z"));
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(log_.count(full), 2u);
  EXPECT_GE(Clock::now() - burstStart, 1s);
}

// A flow's socket belongs to the loop that opened it: a datagram for it handled on another loop
// waits for that loop instead of using the socket from a second thread.
TEST_F(DirectRouterTest, DatagramFromAnotherLoopIsSentOnTheFlowsOwnLoop) {
  useRouter(directUDPMaxFlows, 1h);
  const auto own = runtime_.executors().at(0);
  const auto other = runtime_.executors().at(1);
  forward(clientEndpoint(), toDestination(), bytesOf("opens the flow"), own);
  ASSERT_TRUE(destination_.receive(kWait));

  std::optional<LoopHold> busy(std::in_place, own);
  forward(clientEndpoint(), toDestination(), bytesOf("from the other loop"), other);
  settle(other);
  EXPECT_FALSE(destination_.receive(kQuiet)) << "sent while the flow's own loop was busy";
  busy.reset();
  auto got = destination_.receive(kWait);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->first, bytesOf("from the other loop"));
  EXPECT_EQ(router_->size(), 1u);
}

}  // namespace
}  // namespace vesk::testing
