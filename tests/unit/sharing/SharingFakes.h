#pragma once

#include "API/APIError.h"
#include "API/KeychainManager.h"
#include "API/fake/InMemoryKeychainBackend.h"
#include "Sharing/InviteServiceProtocol.h"
#include "support/FakeUserService.h"
#include "support/Pending.h"
#include "support/RecordingAnalytics.h"

#include <QStringList>
#include <QVariantMap>

#include <deque>
#include <memory>
#include <utility>
#include <vector>

// Invite endpoints whose replies the test releases one call at a time, in call order.
class FakeInviteService final : public InviteServiceProtocol {
 public:
  QStringList calls;  // "bind:<code>:<token>", "overview:<token>", "create:<token>"
  std::deque<Pending<OKResponse>> bindReplies;
  std::deque<Pending<InviteOverviewResponse>> overviewReplies;
  std::deque<Pending<InviteCodeResponse>> createReplies;
  // Every reply handed out, so a test can release one the call took unprepared.
  std::vector<Pending<InviteOverviewResponse>> overviewIssued;
  std::vector<Pending<InviteCodeResponse>> createIssued;
  std::vector<Pending<OKResponse>> bindIssued;

  QCoro::Task<OKResponse> bindInvite(QString code, QString token) override {
    calls << QStringLiteral("bind:%1:%2").arg(code, token);
    return issue(bindReplies, bindIssued).get();
  }
  QCoro::Task<InviteOverviewResponse> inviteOverview(QString token) override {
    calls << QStringLiteral("overview:") + token;
    return issue(overviewReplies, overviewIssued).get();
  }
  QCoro::Task<InviteCodeResponse> generateInviteCode(QString token) override {
    calls << QStringLiteral("create:") + token;
    return issue(createReplies, createIssued).get();
  }

  // Replies given before the call answer at once.
  static InviteOverviewResponse overview(std::vector<std::string> codes) {
    InviteOverviewResponse reply;
    for (auto& code : codes) reply.codes.push_back({std::move(code), std::nullopt});
    return reply;
  }
  static InviteCodeResponse created(std::string code) { return {true, std::move(code)}; }

 private:
  // A call without a prepared reply gets one the test can still release later.
  template <typename T>
  static Pending<T> issue(std::deque<Pending<T>>& replies, std::vector<Pending<T>>& issued) {
    if (replies.empty()) replies.emplace_back();
    Pending<T> reply = replies.front();
    replies.pop_front();
    issued.push_back(reply);
    return reply;
  }
};

// The real keychain store over memory.
inline std::shared_ptr<KeychainManager> memoryKeychain(
    std::shared_ptr<InMemoryKeychainBackend> backend = std::make_shared<InMemoryKeychainBackend>()) {
  return std::make_shared<KeychainManager>(KeychainManager::defaultService, std::move(backend));
}
