// Many tunnelled transfers at once: every one completes intact, and the core gives back every
// descriptor afterwards.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <asio.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "CoreProcess.h"
#include "LoopbackEcho.h"
#include "Socks5Client.h"
#include "support/NodeTestSupport.h"

namespace vesk::testing {
namespace {

using namespace std::chrono_literals;
using asio::ip::tcp;
constexpr auto kTuple = asio::experimental::as_tuple(asio::use_awaitable);

constexpr int kTransfers = 500;
constexpr std::size_t kPayload = 64 * 1024;

std::size_t openDescriptors(pid_t pid) {
  std::size_t n = 0;
  if (DIR* dir = ::opendir(("/proc/" + std::to_string(pid) + "/fd").c_str())) {
    while (dirent* entry = ::readdir(dir)) n += entry->d_name[0] != '.';
    ::closedir(dir);
  }
  return n;
}

// Polls until the count is back at baseline or the deadline passes; returns the last count.
std::size_t waitForDescriptors(pid_t pid, std::size_t baseline, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  std::size_t n = openDescriptors(pid);
  while (n > baseline && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
    n = openDescriptors(pid);
  }
  return n;
}

void raiseDescriptorLimit() {
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  limit.rlim_cur = limit.rlim_max;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
  ASSERT_GE(limit.rlim_cur, rlim_t{4 * kTransfers}) << "descriptor limit too low for the test";
}

// One SOCKS5 CONNECT through the core, then kPayload bytes up and their echo back.
asio::awaitable<bool> transfer(std::uint16_t proxyPort, std::uint16_t echoPort, std::uint8_t seed) {
  using namespace asio::experimental::awaitable_operators;
  tcp::socket socket(co_await asio::this_coro::executor);
  auto [ec] = co_await socket.async_connect({asio::ip::make_address("127.0.0.1"), proxyPort}, kTuple);
  if (ec) co_return false;
  Bytes request = socks5ConnectRequest("127.0.0.1", echoPort);
  if (auto [wec, n] = co_await asio::async_write(socket, asio::buffer(request), kTuple); wec) co_return false;
  std::uint8_t reply[2 + 10];  // method choice, then a reply with an IPv4 bound address
  if (auto [rec, n] = co_await asio::async_read(socket, asio::buffer(reply), kTuple); rec) co_return false;
  if (reply[1] != 0 || reply[3] != 0 || reply[5] != 1) co_return false;

  Bytes up(kPayload);
  for (std::size_t i = 0; i < up.size(); ++i) up[i] = static_cast<std::uint8_t>(i * 31 + seed);
  Bytes down(kPayload);
  auto send = [&]() -> asio::awaitable<std::error_code> {
    auto [e, n] = co_await asio::async_write(socket, asio::buffer(up), kTuple);
    co_return e;
  };
  auto receive = [&]() -> asio::awaitable<std::error_code> {
    auto [e, n] = co_await asio::async_read(socket, asio::buffer(down), kTuple);
    co_return e;
  };
  auto [sendEc, receiveEc] = co_await (send() && receive());
  co_return !sendEc && !receiveEc && down == up;
}

TEST(CoreLoadTest, ConcurrentTransfersCompleteAndDescriptorsReturn) {
  raiseDescriptorLimit();  // before the node and the core start, so they inherit it
  LoopbackEcho echo;
  auto node = startNode();
  ASSERT_TRUE(node);
  auto core = CoreProcess::start("127.0.0.1:" + std::to_string(node->port()), {"--all-tunnel"});
  ASSERT_TRUE(core) << core.error().message();
  const pid_t pid = (*core)->process().pid();

  // Warm up once, so lazily made resources count in the baseline and not as a leak.
  {
    auto conn = socks5Connect((*core)->port(), "127.0.0.1", echo.tcpPort());
    ASSERT_TRUE(conn) << conn.error().message();
    ASSERT_EQ(conn->reply, 0);
  }
  ASSERT_TRUE((*core)->waitForLog("vesk TCP close: ", 5s)) << (*core)->log();
  // The warm-up's sockets close just after its close line; let the count settle.
  const std::size_t baseline = waitForDescriptors(pid, 0, 200ms);
  ASSERT_GT(baseline, 0u);

  asio::io_context io;
  std::atomic<int> done{0};
  std::atomic<int> ok{0};
  for (int i = 0; i < kTransfers; ++i) {
    asio::co_spawn(io, transfer((*core)->port(), echo.tcpPort(), static_cast<std::uint8_t>(i)),
                   [&](std::exception_ptr e, bool good) {
                     ++done;
                     if (!e && good) ++ok;
                   });
  }
  std::thread guard([&] {
    // Bounds the run: a stuck transfer fails the test instead of hanging it.
    for (int waited = 0; done < kTransfers && waited < 600; ++waited) std::this_thread::sleep_for(100ms);
    io.stop();
  });
  io.run();
  guard.join();
  EXPECT_EQ(done.load(), kTransfers);
  EXPECT_EQ(ok.load(), kTransfers);

  EXPECT_LE(waitForDescriptors(pid, baseline, 10s), baseline) << "core still holds descriptors";
}

}  // namespace
}  // namespace vesk::testing
