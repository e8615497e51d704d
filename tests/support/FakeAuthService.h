#pragma once

#include "API/AuthServiceProtocol.h"

#include "support/DrainMainQueue.h"
#include "support/ReplyGate.h"

#include <QList>
#include <QStringList>

#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The account service. The sign-in calls are recorded with their arguments and answer with the
// queued outcome (else `token`); while `hold` is set each waits until release(). The logout report
// and the ticket call are recorded apart and answer with their reply functions; the ticket can wait
// at a gate.
class FakeAuthService final : public AuthServiceProtocol {
 public:
  struct Call {
    QString name;
    QStringList arguments;
    std::optional<QString> user;
  };

  QList<Call> calls;
  std::deque<std::exception_ptr> failures;  // next sign-in calls fail with these, in order
  TokenResponse token = [] {
    TokenResponse reply;
    reply.uid = "uid-42";
    reply.token = "session-token-secret";
    reply.sessionID = 305419896;
    reply.sessionKey = "session-key-secret";
    reply.haspwd = true;
    return reply;
  }();
  bool hold = false;

  std::function<void()> logoutReply;
  std::function<TicketResponse()> ticketReply = [] { return TicketResponse{}; };
  ReplyGate* gate = nullptr;
  QStringList logoutTokens;
  QList<QStringList> ticketCalls;

  // Lets the held calls go on and runs what they queued for the event loop.
  void release() {
    auto held = std::exchange(m_held, {});
    for (auto handle : held) handle.resume();
    drainMainQueue();
  }
  void failNext(std::exception_ptr error) { failures.push_back(std::move(error)); }
  QStringList names() const {
    QStringList out;
    for (const Call& call : calls) out.append(call.name);
    return out;
  }

  QCoro::Task<TokenResponse> login(QString email, QString password) override {
    co_await record(makeCall("login", std::nullopt, email, password));
    co_return token;
  }
  QCoro::Task<> sendLoginCode(QString email, QString lang, QString cnl) override {
    co_await record(makeCall("sendLoginCode", std::nullopt, email, lang, cnl));
  }
  QCoro::Task<TokenResponse> loginWithCode(QString email, QString code, QString cnl) override {
    co_await record(makeCall("loginWithCode", std::nullopt, email, code, cnl));
    co_return token;
  }
  QCoro::Task<> resetPassword(QString email, QString lang, QString cnl) override {
    co_await record(makeCall("resetPassword", std::nullopt, email, lang, cnl));
  }
  QCoro::Task<> confirmResetPassword(QString email, QString code, QString password) override {
    co_await record(makeCall("confirmResetPassword", std::nullopt, email, code, password));
  }
  QCoro::Task<TokenResponse> loginWithGoogle(QString idToken, QString nonce) override {
    co_await record(makeCall("loginWithGoogle", std::nullopt, idToken, nonce));
    co_return token;
  }
  QCoro::Task<TokenResponse> loginWithApple(QString identityToken, QString nonce,
                                            std::optional<QString> user) override {
    co_await record(makeCall("loginWithApple", user, identityToken, nonce));
    co_return token;
  }
  QCoro::Task<> logout(QString sessionToken) override {
    logoutTokens.append(sessionToken);
    if (logoutReply) logoutReply();
    co_return;
  }
  QCoro::Task<TicketResponse> getTicket(QString sessionToken, QString returnScheme, TicketScene scene) override {
    ticketCalls.append({sessionToken, returnScheme, QString::fromLatin1(wireName(scene))});
    if (gate) co_await *gate;
    co_return ticketReply();
  }

 private:
  struct Held {
    std::vector<std::coroutine_handle<>>& held;
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> handle) { held.push_back(handle); }
    void await_resume() const {}
  };

  // Built outside the coroutines: GCC 12 cannot keep an initializer list in a coroutine frame.
  template <typename... Texts>
  static Call makeCall(const char* name, std::optional<QString> user, const Texts&... texts) {
    Call call{QString::fromLatin1(name), {}, std::move(user)};
    (call.arguments.append(texts), ...);
    return call;
  }

  QCoro::Task<> record(Call call) {
    calls.append(std::move(call));
    if (hold) co_await Held{m_held};
    if (!failures.empty()) {
      auto failure = failures.front();
      failures.pop_front();
      std::rethrow_exception(failure);
    }
  }

  std::vector<std::coroutine_handle<>> m_held;
};
