#pragma once

#include "API/UserServiceProtocol.h"

#include <QStringList>

#include <coroutine>
#include <functional>
#include <optional>
#include <vector>

// Holds replies back until the test releases them, so a test can act while a call is in flight.
class ReplyGate {
 public:
  auto operator co_await() {
    struct Awaiter {
      ReplyGate& gate;
      bool await_ready() const { return gate.m_open; }
      void await_suspend(std::coroutine_handle<> handle) { gate.m_waiters.push_back(handle); }
      void await_resume() const {}
    };
    return Awaiter{*this};
  }
  void release() {
    m_open = true;
    auto waiters = std::move(m_waiters);
    for (auto handle : waiters) handle.resume();
  }
  int waiting() const { return static_cast<int>(m_waiters.size()); }

 private:
  bool m_open = false;
  std::vector<std::coroutine_handle<>> m_waiters;
};

// Each reply is a function: it returns the model or throws the error the test wants.
class FakeUserService final : public UserServiceProtocol {
 public:
  QCoro::Task<UserResponse> getMe(QString token) override {
    tokens.append(token);
    ++meCalls;
    if (gate) co_await *gate;
    co_return me();
  }
  QCoro::Task<BenefitResponse> getBenefit(QString token) override {
    tokens.append(token);
    ++benefitCalls;
    if (gate) co_await *gate;
    co_return benefit();
  }
  QCoro::Task<> changePassword(QString token, std::optional<QString> oldPassword, QString newPassword) override {
    tokens.append(token);
    passwordCalls.push_back({oldPassword, newPassword});
    if (gate) co_await *gate;
    if (passwordReply) passwordReply();
    co_return;
  }

  std::function<UserResponse()> me = [] { return UserResponse{.uid = "u-1"}; };
  std::function<BenefitResponse()> benefit = [] { return BenefitResponse{}; };
  std::function<void()> passwordReply;
  ReplyGate* gate = nullptr;

  QStringList tokens;
  int meCalls = 0;
  int benefitCalls = 0;
  std::vector<std::pair<std::optional<QString>, QString>> passwordCalls;
};
