// Running out of descriptors must not end the core: accept failures of that kind are logged and
// retried, and the core serves again once clients let go.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <memory>
#include <vector>

#include "CoreProcess.h"
#include "LoopbackEcho.h"
#include "Socks5Client.h"
#include "TestSocket.h"

namespace vesk::testing {
namespace {

using namespace std::chrono_literals;

// Caps a running child's descriptors: the core raises its own soft limit to the hard one at
// start, so both are lowered once it runs.
::testing::AssertionResult capDescriptors(pid_t pid, rlim_t limit) {
  const rlimit capped{limit, limit};
  if (::prlimit(pid, RLIMIT_NOFILE, &capped, nullptr) != 0) return ::testing::AssertionFailure() << "prlimit failed";
  return ::testing::AssertionSuccess();
}

TEST(CoreAcceptPressureTest, OutOfDescriptorsIsLoggedAndServingGoesOn) {
  LoopbackEcho echo;
  auto started = CoreProcess::start("127.0.0.1:9");
  ASSERT_TRUE(started) << started.error().message();
  std::unique_ptr<CoreProcess> core = std::move(*started);
  ASSERT_TRUE(capDescriptors(core->process().pid(), 64));
  // Far more connections than the core has descriptors left: its accepts start failing.
  std::vector<TestSocket> flood;
  for (int i = 0; i < 120; ++i) {
    auto s = TestSocket::connectTcp("127.0.0.1", core->port());
    if (s) flood.push_back(std::move(*s));
  }
  ASSERT_TRUE(core->waitForLog("socks5 accept: too many open files (retrying)", 10s)) << core->log();
  flood.clear();

  // Once the flood is gone the core is still there and serves a normal request.
  bool served = false;
  for (auto deadline = std::chrono::steady_clock::now() + 10s;
       !served && std::chrono::steady_clock::now() < deadline;) {
    auto conn = socks5Connect(core->port(), "127.0.0.1", echo.tcpPort(), 2000ms);
    if (!conn || conn->reply != 0) continue;
    const Bytes ping = {'p', 'i', 'n', 'g'};
    ASSERT_FALSE(conn->socket.sendAll(ping));
    auto back = conn->socket.recvExact(ping.size(), 2000ms);
    served = back && *back == ping;
  }
  EXPECT_TRUE(served) << core->log();
  EXPECT_FALSE(core->process().waitExit(0ms)) << "the core ended: " << core->log();
}

}  // namespace
}  // namespace vesk::testing
