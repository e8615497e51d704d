#pragma once
// Awaitable answers a test releases by hand, and a way to watch a task without an event loop.

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// A reply the test hands over later: every awaiter suspends until resolve() or fail().
template <typename T>
class Pending {
 public:
  void resolve(T value) {
    m_state->value.emplace(std::move(value));
    wake();
  }
  void fail(std::exception_ptr error) {
    m_state->error = std::move(error);
    wake();
  }
  bool settled() const { return m_state->value || m_state->error; }
  int waiters() const { return static_cast<int>(m_state->waiting.size()); }

  QCoro::Task<T> get() { return wait(m_state); }

 private:
  struct State {
    std::optional<T> value;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiting;
  };
  // A raw pointer: GCC 12 may destroy the temporary awaiter of a co_await that does not suspend
  // twice, which a shared_ptr member would turn into a double release.
  struct Awaiter {
    State* state;
    bool await_ready() const noexcept { return state->value || state->error; }
    void await_suspend(std::coroutine_handle<> handle) { state->waiting.push_back(handle); }
    void await_resume() const noexcept {}
  };
  static QCoro::Task<T> wait(std::shared_ptr<State> state) {
    co_await Awaiter{state.get()};
    if (state->error) std::rethrow_exception(state->error);
    co_return T(*state->value);  // a copy for every awaiter: QCoro moves from what it is given
  }
  void wake() {
    auto waiting = std::exchange(m_state->waiting, {});
    for (auto handle : waiting) handle.resume();
  }
  std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Runs a task eagerly and keeps its result, so a test can check it once fakes have answered.
template <typename T>
class Started {
 public:
  explicit Started(QCoro::Task<T> task) : m_result(std::make_shared<std::optional<T>>()) {
    m_runner = run(std::move(task), m_result);
  }
  bool done() const { return m_result->has_value(); }
  const T& result() const { return **m_result; }

 private:
  static QCoro::Task<> run(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> result) {
    result->emplace(co_await task);
  }
  std::shared_ptr<std::optional<T>> m_result;
  QCoro::Task<> m_runner;
};
