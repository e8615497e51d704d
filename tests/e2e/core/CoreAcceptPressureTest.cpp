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

// Lowers this process's soft descriptor limit while a child is started, so only the child runs
// with it.
class ScopedFdLimit {
 public:
  explicit ScopedFdLimit(rlim_t soft) {
    getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = soft;
    setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~ScopedFdLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }

 private:
  rlimit saved_{};
};

TEST(CoreAcceptPressureTest, OutOfDescriptorsIsLoggedAndServingGoesOn) {
  LoopbackEcho echo;
  std::unique_ptr<CoreProcess> core;
  {
    ScopedFdLimit limit(64);
    auto started = CoreProcess::start("127.0.0.1:9");
    ASSERT_TRUE(started) << started.error().message();
    core = std::move(*started);
  }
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
  for (auto deadline = std::chrono::steady_clock::now() + 10s; !served && std::chrono::steady_clock::now() < deadline;) {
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
