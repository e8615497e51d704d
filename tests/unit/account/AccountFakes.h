#pragma once

#include "API/AnalyticsServiceProtocol.h"
#include "API/AuthServiceProtocol.h"
#include "API/KeychainError.h"
#include "API/KeychainManaging.h"
#include "API/UserServiceProtocol.h"
#include "API/KeychainTextProvider.h"

#include <QStringList>

#include <coroutine>
#include <map>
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


// Session items in memory, answered at once; each operation can be made to fail.
class FakeKeychain final : public KeychainManaging {
 public:
  QCoro::Task<QString> load(Key key) override { co_return loadBlocking(key); }
  QCoro::Task<> save(Key key, QString value) override {
    items[key] = value;
    co_return;
  }
  QCoro::Task<std::optional<std::uint32_t>> loadSessionID() override { co_return std::optional<std::uint32_t>(sessionID); }
  QCoro::Task<> saveSessionID(std::uint32_t id) override {
    sessionID = id;
    co_return;
  }
  QCoro::Task<> clear() override {
    ++clears;
    items.clear();
    sessionID.reset();
    if (failClear) throw KeychainError::unhandledError(-1);
    co_return;
  }
  QString loadBlocking(Key key) override {
    if (failLoads) throw KeychainError::unhandledError(-1);
    const auto it = items.find(key);
    if (it == items.end()) throw KeychainError::itemNotFound();
    return it->second;
  }

  std::map<Key, QString> items;
  std::optional<std::uint32_t> sessionID;
  bool failLoads = false;
  bool failClear = false;
  int clears = 0;
};

// A token provider that answers at once with whatever `token` holds when it is asked.
inline KeychainTextProvider fixedToken(const std::optional<QString>& token) {
  return [&token]() -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>(token); };
}

class FakeAnalytics final : public AnalyticsServiceProtocol {
 public:
  void track(const QString& name, const QVariantMap& params) override { events.push_back({name, params}); }
  void setUserID(const std::optional<QString>& id) override { userIDs.push_back(id); }

  std::vector<std::pair<QString, QVariantMap>> events;
  std::vector<std::optional<QString>> userIDs;
};

// The logout report and the ticket call; every reply can wait at a gate or fail.
class FakeAuthService final : public AuthServiceProtocol {
 public:
  QCoro::Task<TokenResponse> login(QString, QString) override { co_return TokenResponse{}; }
  QCoro::Task<> sendLoginCode(QString, QString, QString) override { co_return; }
  QCoro::Task<TokenResponse> loginWithCode(QString, QString, QString) override { co_return TokenResponse{}; }
  QCoro::Task<> resetPassword(QString, QString, QString) override { co_return; }
  QCoro::Task<> confirmResetPassword(QString, QString, QString) override { co_return; }
  QCoro::Task<TokenResponse> loginWithGoogle(QString, QString) override { co_return TokenResponse{}; }
  QCoro::Task<TokenResponse> loginWithApple(QString, QString, std::optional<QString>) override {
    co_return TokenResponse{};
  }
  QCoro::Task<> logout(QString token) override {
    logoutTokens.append(token);
    if (logoutReply) logoutReply();
    co_return;
  }
  QCoro::Task<TicketResponse> getTicket(QString token, QString returnScheme, TicketScene scene) override {
    ticketCalls.append({token, returnScheme, QString::fromLatin1(wireName(scene))});
    if (gate) co_await *gate;
    co_return ticketReply();
  }

  std::function<void()> logoutReply;
  std::function<TicketResponse()> ticketReply = [] { return TicketResponse{}; };
  ReplyGate* gate = nullptr;
  QStringList logoutTokens;
  QList<QStringList> ticketCalls;
};
