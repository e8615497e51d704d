// The name-lookup pool with a resolver of the test's own: a name that answers slowly holds up
// no other lookup, and lookups whose callers stopped waiting never run.

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "SystemResolver.h"

namespace vesk {
namespace {

using namespace std::chrono_literals;

// Answers every name at once except "slow.test", which waits until release(). Counts calls.
class SlowResolver {
 public:
  Result<AddressList> lookup(const std::string& host) {
    std::unique_lock lock(mu_);
    ++calls_[host];
    if (host == "slow.test") {
      ++blocked_;
      changed_.wait(lock, [this] { return released_; });
      --blocked_;
      return Error("lookup slow.test: no such host");
    }
    return AddressList{*protocol::IPAddress::parse("127.0.0.1")};
  }
  void release() {
    std::lock_guard lock(mu_);
    released_ = true;
    changed_.notify_all();
  }
  bool blocked(int n) {
    std::lock_guard lock(mu_);
    return blocked_ >= n;
  }
  int calls(const std::string& host) {
    std::lock_guard lock(mu_);
    return calls_[host];
  }

 private:
  std::mutex mu_;
  std::condition_variable changed_;
  std::map<std::string, int> calls_;
  int blocked_ = 0;
  bool released_ = false;
};

class LookupPoolTest : public ::testing::Test {
 protected:
  void makePool(std::size_t maxThreads) {
    LookupPool::Limits limits;
    limits.maxThreads = maxThreads;
    pool_.emplace([this](const std::string& host) { return resolver_.lookup(host); }, limits);
  }
  // Starts a lookup on the test's loop; the result lands in `out`.
  void start(const std::string& host, Clock::duration timeout, std::optional<Result<AddressList>>& out) {
    asio::co_spawn(
        io_, [this, host, timeout, &out]() -> awaitable<void> { out = co_await pool_->lookup(host, timeout); },
        asio::detached);
  }
  // Runs the loop for a while; a loop that ran out of work is started again first.
  void run(Clock::duration d) {
    io_.restart();
    io_.run_for(d);
  }
  // Runs the loop until n lookups of the slow name are inside the resolver.
  bool runUntilBlocked(int n) {
    for (auto until = Clock::now() + 5s; !resolver_.blocked(n); run(5ms)) {
      if (Clock::now() > until) return false;
    }
    return true;
  }
  void TearDown() override {
    resolver_.release();
    pool_.reset();
  }

  asio::io_context io_;
  SlowResolver resolver_;
  std::optional<LookupPool> pool_;
};

TEST_F(LookupPoolTest, SlowNameHoldsUpNoOtherLookup) {
  makePool(64);
  // More stuck lookups than a fixed pool of eight would have threads; their callers wait longer
  // than the unrelated lookup below may take.
  std::vector<std::optional<Result<AddressList>>> slow(12);
  for (auto& s : slow) start("slow.test", 5s, s);
  ASSERT_TRUE(runUntilBlocked(12));

  std::optional<Result<AddressList>> local;
  start("localhost", 2s, local);
  for (auto until = Clock::now() + 3s; !local && Clock::now() < until;) run(10ms);
  ASSERT_TRUE(local);
  ASSERT_TRUE(*local) << "waited behind the slow name: " << local->error().message();
  for (const auto& s : slow) EXPECT_FALSE(s) << "the slow lookups are still under way";
}

TEST_F(LookupPoolTest, QueuedLookupsWhoseCallerLeftNeverRun) {
  makePool(2);
  std::vector<std::optional<Result<AddressList>>> slow(2), queued(10);
  for (auto& s : slow) start("slow.test", 5s, s);
  ASSERT_TRUE(runUntilBlocked(2));
  EXPECT_EQ(pool_->threads(), 2u) << "the pool stays within its bound";
  for (auto& q : queued) start("queued.test", 50ms, q);
  auto allGaveUp = [&] {
    return std::all_of(queued.begin(), queued.end(), [](const auto& q) { return q.has_value(); });
  };
  for (auto until = Clock::now() + 3s; !allGaveUp() && Clock::now() < until;) run(10ms);
  for (const auto& q : queued) {
    ASSERT_TRUE(q);
    EXPECT_FALSE(*q) << "answered although every thread was taken";
  }

  resolver_.release();
  std::optional<Result<AddressList>> after;
  start("after.test", 2s, after);
  for (auto until = Clock::now() + 3s; !after && Clock::now() < until;) run(10ms);
  ASSERT_TRUE(after);
  EXPECT_TRUE(*after);
  EXPECT_EQ(resolver_.calls("queued.test"), 0) << "a lookup nobody waits for took a thread";
  EXPECT_EQ(resolver_.calls("after.test"), 1);
}

}  // namespace
}  // namespace vesk
