#pragma once

#include "Platform/Clock.h"

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// The result of an operation raced against a time limit: its value, or nothing when the limit
// came first.
template <typename T>
struct ShareTimeoutOutcome {
  std::optional<T> value;  // empty: timed out
  bool timedOut() const { return !value.has_value(); }
};

template <>
struct ShareTimeoutOutcome<void> {
  bool completed = false;
  bool timedOut() const { return !completed; }
};

namespace ShareTimeoutDetail {

// The first of the operation and the timer to fire resumes the waiting caller; the other one
// finds the latch fired and does nothing. Everything runs on the main thread.
template <typename T>
struct Latch {
  bool didFire = false;
  std::coroutine_handle<> waiter;
  ShareTimeoutOutcome<T> outcome;
  std::unique_ptr<ClockTimer> timer;

  void fire() {
    if (didFire) return;
    didFire = true;
    if (auto handle = std::exchange(waiter, {})) handle.resume();
  }
};

// Holds a raw pointer (the awaiting frame owns the latch): GCC 12 may destroy the temporary
// awaiter of a co_await that does not suspend twice.
template <typename T>
struct LatchAwaiter {
  Latch<T>* latch;
  bool await_ready() const noexcept { return latch->didFire; }
  void await_suspend(std::coroutine_handle<> handle) noexcept { latch->waiter = handle; }
  ShareTimeoutOutcome<T> await_resume() { return latch->outcome; }
};

}  // namespace ShareTimeoutDetail

// Awaits `operation` for at most `limit` on `clock`. On time-out the operation is not cancelled:
// it runs to its end and its value is dropped. The operation's task must not throw.
template <typename T>
QCoro::Task<ShareTimeoutOutcome<T>> withShareTimeout(Clock& clock, std::chrono::milliseconds limit,
                                                     QCoro::Task<T> operation) {
  auto latch = std::make_shared<ShareTimeoutDetail::Latch<T>>();
  latch->timer = clock.schedule(std::max(limit, std::chrono::milliseconds(0)), false, [weak = std::weak_ptr(latch)] {
    if (auto strong = weak.lock()) strong->fire();
  });
  auto run = [](std::shared_ptr<ShareTimeoutDetail::Latch<T>> state, QCoro::Task<T> task) -> QCoro::Task<> {
    if constexpr (std::is_void_v<T>) {
      co_await task;
      if (!state->didFire) state->outcome.completed = true;
    } else {
      auto value = co_await task;
      if (!state->didFire) state->outcome.value.emplace(std::move(value));
    }
    state->timer.reset();
    state->fire();
  };
  // Dropping the runner's Task does not stop it: QCoro frees the frame when it ends.
  [[maybe_unused]] auto runner = run(latch, std::move(operation));
  co_return co_await ShareTimeoutDetail::LatchAwaiter<T>{latch.get()};
}
