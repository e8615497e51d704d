// Tearing the loops down: a task parked on one loop may hold the last reference to objects of
// another loop (the SOCKS5 server's sockets and timer sit on the first loop, its sessions on all).

#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "Runtime.h"

namespace vesk {
namespace {

// Registered on a loop; its destruction is the loop's own, when the loop is freed.
class LoopGone : public asio::execution_context::service {
 public:
  using key_type = LoopGone;
  static inline asio::execution_context::id id;
  explicit LoopGone(asio::execution_context& loop) : service(loop) {}
  ~LoopGone() override {
    if (flag != nullptr) *flag = true;
  }
  void shutdown() override {}
  bool* flag = nullptr;
};

// Stands for an object of the first loop: notes whether that loop still existed when let go.
struct FirstLoopObject {
  const bool* firstLoopGone;
  bool* releasedAfterFirstLoopGone;
  bool* released;
  ~FirstLoopObject() {
    *released = true;
    *releasedAfterFirstLoopGone = *firstLoopGone;
  }
};

TEST(RuntimeTest, TasksOfEveryLoopAreDroppedWhileAllLoopsStillExist) {
  bool firstLoopGone = false;
  bool releasedAfterFirstLoopGone = false;
  bool released = false;
  auto runtime = std::make_unique<Runtime>(2);
  asio::use_service<LoopGone>(runtime->io()).flag = &firstLoopGone;
  const auto loops = runtime->executors();
  ASSERT_EQ(loops.size(), 2u);

  auto object =
      std::make_shared<FirstLoopObject>(FirstLoopObject{&firstLoopGone, &releasedAfterFirstLoopGone, &released});
  std::promise<void> parked;
  asio::co_spawn(
      loops[1],
      [object = std::move(object), &parked]() -> awaitable<void> {
        asio::steady_timer never(co_await asio::this_coro::executor, asio::steady_timer::time_point::max());
        parked.set_value();
        co_await never.async_wait(useTuple);
      },
      asio::detached);
  parked.get_future().wait();

  runtime.reset();
  EXPECT_TRUE(released);
  EXPECT_TRUE(firstLoopGone);
  EXPECT_FALSE(releasedAfterFirstLoopGone)
      << "the second loop's task let go of a first-loop object after that loop was freed";
}

}  // namespace
}  // namespace vesk
