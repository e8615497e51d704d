// Deadlines on socket operations: a silent peer times the read out, an answer in time is not
// mistaken for a time-out, and a deadline that is gone never cancels a later operation.

#include <gtest/gtest.h>

#include "Async.h"

namespace vesk {
namespace {

using namespace std::chrono_literals;
using Local = asio::local::stream_protocol;

struct Outcome {
  std::error_code ec;
  bool expired = false;
  std::size_t bytes = 0;
};

// Reads one byte from `socket` under a deadline, on the socket's loop.
awaitable<Outcome> readOneByte(Local::socket& socket, Clock::duration limit) {
  SocketDeadline deadline(socket, limit);
  std::uint8_t byte = 0;
  auto [ec, n] = co_await asio::async_read(socket, asio::buffer(&byte, 1), useTuple);
  co_return Outcome{ec, deadline.expired(), n};
}

template <class T>
T runOn(asio::io_context& io, awaitable<T> task) {
  std::optional<T> result;
  asio::co_spawn(io, std::move(task), [&](std::exception_ptr e, T value) {
    if (e) std::rethrow_exception(e);
    result = std::move(value);
  });
  io.run_for(5s);
  io.restart();
  EXPECT_TRUE(result.has_value()) << "the operation never finished";
  return result.value_or(T{});
}

class SocketDeadlineTest : public ::testing::Test {
 protected:
  void SetUp() override { asio::local::connect_pair(ours, peer); }
  // The peer sends one byte, which a read bounded by limit must get in time.
  void expectByteArrivesWithin(Clock::duration limit) {
    const std::uint8_t byte = 7;
    ASSERT_EQ(asio::write(peer, asio::buffer(&byte, 1)), 1u);
    Outcome out = runOn(io, readOneByte(ours, limit));
    EXPECT_FALSE(out.expired);
    EXPECT_FALSE(out.ec) << out.ec.message();
    EXPECT_EQ(out.bytes, 1u);
  }
  asio::io_context io;
  Local::socket ours{io};
  Local::socket peer{io};
};

TEST_F(SocketDeadlineTest, SilentPeerTimesTheReadOut) {
  const auto started = Clock::now();
  Outcome out = runOn(io, readOneByte(ours, 50ms));
  EXPECT_TRUE(out.expired);
  EXPECT_EQ(out.ec, asio::error::operation_aborted);
  EXPECT_EQ(out.bytes, 0u);
  EXPECT_GE(Clock::now() - started, 50ms);
  // The socket itself stays usable: only the bounded operation was cancelled.
  expectByteArrivesWithin(1s);
}

TEST_F(SocketDeadlineTest, AnswerInTimeIsNotATimeOutAndLaterReadsOutliveTheDeadline) {
  expectByteArrivesWithin(30ms);

  // An unbounded read that is still waiting when the first deadline's time passes must not be
  // cancelled by it.
  const std::uint8_t byte = 1;
  asio::steady_timer answerLater(io, 120ms);
  answerLater.async_wait([&](const std::error_code&) { asio::write(peer, asio::buffer(&byte, 1)); });
  auto unbounded = [&]() -> awaitable<Outcome> {
    std::uint8_t got = 0;
    auto [ec, n] = co_await asio::async_read(ours, asio::buffer(&got, 1), useTuple);
    co_return Outcome{ec, false, n};
  };
  Outcome second = runOn(io, unbounded());
  EXPECT_FALSE(second.ec) << second.ec.message();
  EXPECT_EQ(second.bytes, 1u);
}

}  // namespace
}  // namespace vesk
