/*
 * Stands in for the account service, the keychain and the analytics service in sign-in tests,
 * without network or storage. The account fake passes most calls through one private coroutine
 * that records the call, waits if told to and then throws the next queued failure; only after that
 * does the method return its reply. A test sets hold or queues failures before it acts, calls
 * release() to let waiting calls finish, and reads the public lists afterwards.
 */
#pragma once

#include "API/APIError.h"
#include "API/AnalyticsServiceProtocol.h"
#include "API/AuthServiceProtocol.h"
#include "API/KeychainManaging.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QStringList>
#include <qcoro/qcorosignal.h>

#include <deque>
#include <exception>
#include <optional>

// Opens the calls a held fake service keeps waiting.
class ReplyGate : public QObject {
  Q_OBJECT
 signals:
  // One emission wakes every call that waits at that moment; calls made later wait for the next
  // one.
  void opened();
};

// The account service as the sign-in view model holds it: records every call, answers with the
// queued outcome (else success), and while `hold` is set keeps each call waiting until release().
class FakeAuthService final : public AuthServiceProtocol {
 public:
  // The Apple user field is kept apart from the arguments, so a test can tell a missing value from
  // an empty string.
  struct Call {
    QString name;
    QStringList arguments;
    std::optional<QString> user;
  };

  QList<Call> calls;
  std::deque<std::exception_ptr> failures;  // next calls fail with these, in order
  // Filled in by a lambda that runs at once. The member is not const, so a test can change the
  // reply before the call.
  TokenResponse token = [] {
    TokenResponse reply;
    reply.uid = "uid-42";
    reply.token = "session-token-secret";
    reply.sessionID = 305419896;
    reply.sessionKey = "session-key-secret";
    reply.haspwd = true;
    return reply;
  }();
  // Looked at when a call comes in. Setting it back to false doesn't wake calls that already wait;
  // only release() does.
  bool hold = false;

  // Lets the waiting calls go on and runs them to their ends (awaited signals resume queued).
  void release() {
    emit m_gate.opened();
    // A resumed coroutine may post further events before its caller gets to the end, so one pass
    // may not be enough. Chains that need more than five passes have to be drained by the test.
    for (int i = 0; i < 5; ++i) QCoreApplication::sendPostedEvents();
  }
  void failNext(std::exception_ptr error) { failures.push_back(std::move(error)); }
  QStringList names() const {
    QStringList out;
    for (const Call& call : calls) out.append(call.name);
    return out;
  }

  // A queued failure is thrown out of the co_await, so the token is then not returned. The
  // parameters are taken by value because the coroutine may outlive the caller's arguments.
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
  // This method and logout() go past record(): they leave no entry, ignore hold and use up no
  // queued failure.
  QCoro::Task<TicketResponse> getTicket(QString, QString, TicketScene) override { co_return TicketResponse{}; }
  QCoro::Task<> logout(QString) override { co_return; }
  QCoro::Task<TokenResponse> loginWithGoogle(QString idToken, QString nonce) override {
    co_await record(makeCall("loginWithGoogle", std::nullopt, idToken, nonce));
    co_return token;
  }
  QCoro::Task<TokenResponse> loginWithApple(QString identityToken, QString nonce,
                                            std::optional<QString> user) override {
    co_await record(makeCall("loginWithApple", user, identityToken, nonce));
    co_return token;
  }

 private:
  // Built outside the coroutines: GCC 12 cannot keep an initializer list in a coroutine frame.
  template <typename... Texts>
  static Call makeCall(const char* name, std::optional<QString> user, const Texts&... texts) {
    // The fold on the next line appends the texts from left to right, so arguments has the order
    // of the call.
    Call call{QString::fromLatin1(name), {}, std::move(user)};
    (call.arguments.append(texts), ...);
    return call;
  }

  QCoro::Task<> record(Call call) {
    // Recorded before the wait, so a test can see a held call while it is still pending.
    calls.append(std::move(call));
    if (hold) co_await qCoro(&m_gate, &ReplyGate::opened);
    // Checked after the wait, so a failure queued while the call is held still hits it. With
    // several calls waiting, failures go out in the order in which they resume.
    if (!failures.empty()) {
      auto failure = failures.front();
      // Removed before the throw, which leaves the function, so that the next call doesn't fail
      // with the same error.
      failures.pop_front();
      std::rethrow_exception(failure);
    }
  }

  ReplyGate m_gate;
};

class FakeKeychain final : public KeychainManaging {
 public:
  // What a read returns; without a value the read fails as "not found". save() and clear() don't
  // touch it, so only the test changes it.
  std::optional<QString> token;
  bool failReads = false;

  QString loadBlocking(Key key) override {
    // Comes before the lookup, so a failing keychain can be told from an empty one even when a
    // token is set.
    if (failReads) throw KeychainError::unhandledError(-25300);
    if (key != Key::token || !token) throw KeychainError::itemNotFound();
    return *token;
  }
  QCoro::Task<QString> load(Key key) override { co_return loadBlocking(key); }
  QCoro::Task<> save(Key, QString) override { co_return; }
  QCoro::Task<std::optional<std::uint32_t>> loadSessionID() override { co_return std::nullopt; }
  QCoro::Task<> saveSessionID(std::uint32_t) override { co_return; }
  QCoro::Task<> clear() override { co_return; }
};

class RecordingAnalytics final : public AnalyticsServiceProtocol {
 public:
  struct Event {
    QString name;
    QVariantMap params;
  };
  QList<Event> events;
  // A reset, which passes no value, is stored as an entry of its own, so the list shows the order
  // of setting and clearing.
  QList<std::optional<QString>> userIDs;
  // Optional hook that lets a test look at other state at the moment an event is tracked. It runs
  // after the event is stored, so events already contains it.
  std::function<void(const QString&)> onEvent;

  void track(const QString& name, const QVariantMap& params) override {
    events.append({name, params});
    if (onEvent) onEvent(name);
  }
  void setUserID(const std::optional<QString>& userID) override { userIDs.append(userID); }
};
