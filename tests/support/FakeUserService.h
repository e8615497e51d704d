#pragma once

#include "API/UserServiceProtocol.h"

#include "support/Pending.h"
#include "support/ReplyGate.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The user endpoints. Each reply is a function that returns the model or throws the error the
// test wants; every reply can wait at a gate, and the profile can be held as a reply the test
// resolves or fails after the call went out.
class FakeUserService final : public UserServiceProtocol {
 public:
  QCoro::Task<UserResponse> getMe(QString token) override {
    tokens.append(token);
    ++meCalls;
    if (heldMe) {
      Pending<UserResponse> held = *heldMe;
      co_return co_await held.get();
    }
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
  std::optional<Pending<UserResponse>> heldMe;  // when set, the profile waits for the test's answer

  QStringList tokens;  // of every call, in order
  int meCalls = 0;
  int benefitCalls = 0;
  std::vector<std::pair<std::optional<QString>, QString>> passwordCalls;
};
