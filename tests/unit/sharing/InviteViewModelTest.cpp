/*
 * Drives InviteViewModel against a fake invite service whose replies the tests hold back and then
 * resolve or fail by hand, so that the state while a request is running can be checked as well as
 * the end. A fetch goes from the token coroutine to the overview call and, when that brings no
 * usable code, on to the create call; a bind goes straight to the bind call with the token it was
 * given. What happened is read from the fake's call list, the recorded completions, the settings
 * and the analytics events. Replies are indexed in the order of issue, so a request must be
 * triggered before its reply can be released.
 */
#include "API/APIError.h"
#include "API/AppSettings.h"
#include "API/NetworkError.h"
#include "Sharing/InviteViewModel.h"
#include "SharingFakes.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

namespace {

using Codes = std::vector<std::optional<QString>>;

class InviteViewModelTest : public ::testing::Test {
 protected:
  // The token lambda reads the fixture's member when the view model asks, not when it is built, so
  // a test may change the token afterwards and the next fetch sees it. The lambdas capture the
  // fixture, so the view model has to die first; a local in the test body does.
  std::unique_ptr<InviteViewModel> make() {
    auto vm = std::make_unique<InviteViewModel>(
        invites, [this]() -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>(token); }, settings,
        analytics, []() -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>("uid-7"); });
    // There is no context object, so this connection lasts as long as the view model itself.
    QObject::connect(&*vm, &InviteViewModel::toastRequested, [this](const QString& text, ToastMessage::ToastType type) {
      toasts << text;
      // Checked here so that it covers each toast of any view model built by make().
      EXPECT_EQ(type, ToastMessage::ToastType::error);
    });
    return vm;
  }
  // A completion that records what it got, tagged so the order shows.
  InviteViewModel::Completion record(const QString& tag) {
    return [this, tag](std::optional<QString> code) { delivered << tag + "=" + code.value_or("<none>"); };
  }
  QStringList eventNames() const {
    QStringList names;
    for (const auto& [name, params] : analytics.events) names << name;
    return names;
  }

  // Must stay above settings: members are initialised in order of declaration, and the settings
  // path comes from this directory.
  QTemporaryDir dir;
  AppSettings settings{dir.filePath(QStringLiteral("defaults.ini"))};
  // Shared with the view models. Tests reset it by assigning a new value through the pointer,
  // which keeps the object the view models hold.
  std::shared_ptr<FakeInviteService> invites = std::make_shared<FakeInviteService>();
  RecordingAnalytics analytics;
  std::optional<QString> token = QStringLiteral("tok-1");
  QStringList toasts;
  QStringList delivered;
};

// The first call starts the request and the later two only add their completions to it, so one
// overview call answers all three.
TEST_F(InviteViewModelTest, OneFetchServesEveryWaiterInCallOrder) {
  auto vm = make();
  vm->fetchOrCreateMyCode(false, false, record("a"));
  vm->fetchOrCreateMyCode(true, false, record("b"));
  vm->fetchOrCreateMyCode(false, false, record("c"));
  EXPECT_TRUE(vm->isFetchingMyCode());
  // No event loop has to run for this: the token coroutine finishes at once, so the request goes
  // out within the first call.
  EXPECT_EQ(invites->calls, QStringList{"overview:tok-1"});

  // The first code of the list is taken as the user's own; the second is ignored.
  invites->overviewIssued.at(0).resolve(FakeInviteService::overview({"MINE42", "OTHER"}));
  EXPECT_EQ(delivered, (QStringList{"a=MINE42", "b=MINE42", "c=MINE42"}));
  EXPECT_FALSE(vm->isFetchingMyCode());
  EXPECT_EQ(vm->myCode(), "MINE42");
  EXPECT_EQ(settings.text(AppSettings::Key::inviteMyCodeProd), "MINE42");
  // One event for the fetch, not one per waiter. The assertion also guards the indexing below.
  ASSERT_EQ(eventNames(), QStringList{"my_code_ready"});
  EXPECT_EQ(analytics.events[0].second.value("user_id"), "uid-7");
  EXPECT_EQ(analytics.events[0].second.value("invite_code"), "MINE42");
  EXPECT_TRUE(toasts.isEmpty());
}

// A list without codes and a list whose first code is empty both lead to the create call, and the
// waiters stay queued across the two requests.
TEST_F(InviteViewModelTest, NoUsableOverviewCodeCreatesOne) {
  for (const auto& codes : {std::vector<std::string>{}, std::vector<std::string>{""}}) {
    SCOPED_TRACE(codes.empty() ? "empty list" : "empty first code");
    // The round before stored NEWONE here. Left in place, it would answer the new view model at
    // once and no overview request would be issued.
    settings.remove(AppSettings::Key::inviteMyCodeProd);
    *invites = FakeInviteService();
    delivered.clear();
    auto vm = make();
    vm->fetchOrCreateMyCode(false, false, record("a"));
    vm->fetchOrCreateMyCode(false, false, record("b"));
    // Resolving runs the fetch on to its create call before it returns, so createIssued already
    // has an entry on the next line.
    invites->overviewIssued.at(0).resolve(FakeInviteService::overview(codes));
    invites->createIssued.at(0).resolve(FakeInviteService::created("NEWONE"));
    EXPECT_EQ(invites->calls, (QStringList{"overview:tok-1", "create:tok-1"}));
    EXPECT_EQ(delivered, (QStringList{"a=NEWONE", "b=NEWONE"}));
  }
}

// The waiters share one failure: each is called with no code, and a single toast appears if at
// least one of them asked for it.
TEST_F(InviteViewModelTest, FailedFetchShowsOneToastOnlyWhenAskedFor) {
  struct Row {
    const char* name;
    // One entry per waiter in call order, passed as the first argument of fetchOrCreateMyCode().
    std::vector<bool> toastWishes;
    // When false, the overview succeeds without a code and the create call fails instead.
    bool failOverview;
    int toasts;
  };
  const Row rows[] = {
      {"two waiters asking: one toast", {true, true}, true, 1},
      {"one of three asking: one toast", {false, true, false}, true, 1},
      {"nobody asking: no toast", {false, false}, true, 0},
      {"create fails after an empty overview", {true}, false, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    *invites = FakeInviteService();
    toasts.clear();
    delivered.clear();
    // Settings need no reset between rows, since a failed fetch leaves no stored code for the next
    // view model to find.
    auto vm = make();
    for (std::size_t i = 0; i < row.toastWishes.size(); ++i) {
      vm->fetchOrCreateMyCode(row.toastWishes[i], false, record(QString::number(i)));
    }
    if (row.failOverview) {
      invites->overviewIssued.at(0).fail(
          std::make_exception_ptr(NetworkError(QNetworkReply::TimeoutError, "timed out")));
      EXPECT_EQ(invites->calls.size(), 1) << "a failed overview does not create a code";
    } else {
      invites->overviewIssued.at(0).resolve(FakeInviteService::overview({}));
      invites->createIssued.at(0).fail(std::make_exception_ptr(APIError("internal_error", {}, {}, 500)));
    }
    EXPECT_EQ(toasts.size(), row.toasts);
    if (row.toasts) {
      EXPECT_EQ(toasts[0], "invite.networkError");
    }
    EXPECT_EQ(delivered.size(), static_cast<int>(row.toastWishes.size()));
    for (const auto& d : delivered) EXPECT_TRUE(d.endsWith("=<none>"));
    EXPECT_FALSE(vm->isFetchingMyCode());
    EXPECT_FALSE(vm->myCode().has_value());
    EXPECT_TRUE(analytics.events.empty());
  }
}

// An empty code from the create call is passed on as it is and does not count as a failure, so the
// toast that was asked for stays away. It is not kept as the user's code either, and no event
// reports it.
TEST_F(InviteViewModelTest, EmptyCreatedCodeGoesToWaitersWithoutToast) {
  auto vm = make();
  // A start value that no reply produces, so the check below also fails if the completion is never
  // called.
  std::optional<QString> got = QStringLiteral("unset");
  vm->fetchOrCreateMyCode(true, false, [&](std::optional<QString> code) { got = code; });
  invites->overviewIssued.at(0).resolve(FakeInviteService::overview({}));
  invites->createIssued.at(0).resolve(FakeInviteService::created(""));
  EXPECT_EQ(got, QString(""));
  EXPECT_TRUE(toasts.isEmpty());
  EXPECT_FALSE(vm->myCode().has_value());
  EXPECT_TRUE(analytics.events.empty());
}

// Logout cannot stop a request that is already out. It drops the waiters and marks the answer as
// unwanted, and callers that join before the answer arrives share that fate.
TEST_F(InviteViewModelTest, LogoutDropsTheRunningFetch) {
  auto vm = make();
  vm->fetchOrCreateMyCode(true, false, record("before"));
  settings.setText(AppSettings::Key::invitePendingCode, "FRIEND");
  vm->clearOnLogout();
  EXPECT_FALSE(settings.contains(AppSettings::Key::invitePendingCode));
  EXPECT_TRUE(vm->isFetchingMyCode()) << "logout does not stop the fetch";

  // A caller after logout joins the running fetch, whose answer is thrown away.
  vm->fetchOrCreateMyCode(true, false, record("after"));
  // This answer belongs to the session that ended. If it were kept, its code would land in the
  // settings and be shown in the next session.
  invites->overviewIssued.at(0).resolve(FakeInviteService::overview({"OLDACCT"}));
  EXPECT_FALSE(vm->isFetchingMyCode());
  // Neither waiter is called back, not even with an empty result, so a caller must not count on
  // its completion after a logout.
  EXPECT_TRUE(delivered.isEmpty());
  EXPECT_FALSE(vm->myCode().has_value());
  EXPECT_FALSE(settings.contains(AppSettings::Key::inviteMyCodeProd));
  EXPECT_TRUE(analytics.events.empty());
  EXPECT_TRUE(toasts.isEmpty());

  // The next call fetches afresh for the new session.
  token = QStringLiteral("tok-2");
  vm->fetchOrCreateMyCode(false, false, record("new"));
  // Index 1 shows that a second request went out: the dropped fetch no longer holds up new ones
  // once it has been answered.
  invites->overviewIssued.at(1).resolve(FakeInviteService::overview({"NEWACCT"}));
  EXPECT_EQ(delivered, QStringList{"new=NEWACCT"});
}

TEST_F(InviteViewModelTest, StoredCodeAnswersAtOnceAndForceRefreshFetchesAnew) {
  settings.setText(AppSettings::Key::inviteMyCodeProd, "STORED");
  auto vm = make();
  EXPECT_EQ(vm->myCodeText(), "STORED");
  vm->fetchOrCreateMyCode(false, false, record("a"));
  EXPECT_EQ(delivered, QStringList{"a=STORED"});
  EXPECT_TRUE(invites->calls.isEmpty());

  // The second argument skips the stored code, which answered the call before without any request.
  vm->fetchOrCreateMyCode(false, true, record("b"));
  EXPECT_FALSE(settings.contains(AppSettings::Key::inviteMyCodeProd)) << "refresh forgets the stored code first";
  invites->overviewIssued.at(0).resolve(FakeInviteService::overview({"FRESH"}));
  EXPECT_EQ(delivered, (QStringList{"a=STORED", "b=FRESH"}));
  EXPECT_EQ(settings.text(AppSettings::Key::inviteMyCodeProd), "FRESH");
}

// A missing token and an empty one are treated alike: the completion runs within the call with no
// code, and no toast appears although one was asked for.
TEST_F(InviteViewModelTest, NoSessionAnswersNothingQuietly) {
  for (const std::optional<QString>& missing : {std::optional<QString>(), std::optional<QString>(QString())}) {
    token = missing;
    delivered.clear();
    auto vm = make();
    vm->fetchOrCreateMyCode(true, false, record("a"));
    EXPECT_EQ(delivered, QStringList{"a=<none>"});
    EXPECT_FALSE(vm->isFetchingMyCode());
  }
  // The fake is not reset in the loop, so this covers both rounds.
  EXPECT_TRUE(invites->calls.isEmpty());
  EXPECT_TRUE(toasts.isEmpty());
}

// The token is read from the keychain, which answers later: nothing is asked of the service before
// it has, and a logout meanwhile drops the request as it drops a waiting one.
TEST_F(InviteViewModelTest, TheKeychainAnswersFirstAndALogoutMeanwhileDropsTheRequest) {
  // Holds the token back, which stops the fetch at the step before the service is asked.
  auto keychainAnswer = std::make_shared<Pending<std::optional<QString>>>();
  // Built by hand because the token coroutine of make() answers at once.
  InviteViewModel vm(
      invites, [keychainAnswer] { return keychainAnswer->get(); }, settings, analytics,
      []() -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>("uid-7"); });
  vm.fetchOrCreateMyCode(true, false, record("dropped"));
  vm.clearOnLogout();
  // Unlike a caller that joins an overview request already sent for the old session, this one gets
  // its answer, because nothing had been sent yet at logout.
  vm.fetchOrCreateMyCode(false, false, record("after"));
  EXPECT_TRUE(invites->calls.isEmpty()) << "asked before the keychain answered";

  keychainAnswer->resolve(QStringLiteral("tok-2"));
  EXPECT_EQ(invites->calls, QStringList{"overview:tok-2"});
  invites->overviewIssued.at(0).resolve(FakeInviteService::overview({"NEWACCT"}));
  EXPECT_EQ(delivered, QStringList{"after=NEWACCT"});
}

// A reply counts as bound whatever its ok flag says, and so does a 409 other than the purchase
// one. 400, 422 and the purchase 409 reject the code and remove it from the pending slot. Other
// failures keep it there, so that it can be tried again.
TEST_F(InviteViewModelTest, BindOutcomes) {
  struct Row {
    const char* name;
    std::function<void(Pending<OKResponse>&)> answer;
    bool bound;           // saved code written, "invite_code_submit"
    bool pendingCleared;  // a matching pending code removed
    QString toast;
    // Not always the API's own code: the 409 "invite_purchase_exists" is reported as
    // "purchase_exists".
    QString errorCode;  // "error_invite_code_invalid" with this code
  };
  // The row lambdas hold this by reference, so it has to stay in scope for as long as they are
  // called.
  const auto apiError = [](int status, const char* code) {
    return std::make_exception_ptr(APIError(code, {}, {}, status));
  };
  const Row rows[] = {
      {"success", [](auto& p) { p.resolve(OKResponse{true}); }, true, true, {}, {}},
      {"ok false still counts", [](auto& p) { p.resolve(OKResponse{false}); }, true, true, {}, {}},
      {"400", [&](auto& p) { p.fail(apiError(400, "invite_invalid")); }, false, true, "invite.invalid",
       "invite_invalid"},
      {"422", [&](auto& p) { p.fail(apiError(422, "validation_error")); }, false, true, "invite.invalid",
       "validation_error"},
      {"409 purchase", [&](auto& p) { p.fail(apiError(409, "invite_purchase_exists")); }, false, true,
       "invite.purchaseExists", "purchase_exists"},
      {"409 other counts as bound",
       [&](auto& p) { p.fail(apiError(409, "invite_already_bound")); },
       true,
       true,
       {},
       {}},
      {"500 keeps the pending code",
       [&](auto& p) { p.fail(apiError(500, "internal_error")); },
       false,
       false,
       "invite.networkError",
       {}},
      {"transport failure keeps it",
       [](auto& p) { p.fail(std::make_exception_ptr(NetworkError(QNetworkReply::TimeoutError, "timed out"))); },
       false,
       false,
       "invite.networkError",
       {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    *invites = FakeInviteService();
    analytics.events.clear();
    toasts.clear();
    // A bound row leaves its code saved; without this the 400 row, which expects none, would find
    // FRIEND1 from the row before it.
    settings.remove(AppSettings::Key::inviteSavedCode);
    settings.setText(AppSettings::Key::invitePendingCode, "FRIEND1");
    auto vm = make();
    vm->bindPendingIfNeeded("tok-1");
    EXPECT_TRUE(vm->isSubmitting());
    EXPECT_EQ(invites->calls, QStringList{"bind:FRIEND1:tok-1"});
    row.answer(invites->bindIssued.at(0));
    EXPECT_FALSE(vm->isSubmitting());
    EXPECT_EQ(vm->savedCode(), row.bound ? std::optional<QString>("FRIEND1") : std::nullopt);
    EXPECT_EQ(settings.contains(AppSettings::Key::invitePendingCode), !row.pendingCleared);
    EXPECT_EQ(toasts, row.toast.isEmpty() ? QStringList() : QStringList{row.toast});
    if (row.bound) {
      ASSERT_EQ(eventNames(), QStringList{"invite_code_submit"});
      EXPECT_EQ(analytics.events[0].second.value("invite_code"), "FRIEND1");
      EXPECT_EQ(analytics.events[0].second.value("user_id"), "uid-7");
    } else if (!row.errorCode.isEmpty()) {
      ASSERT_EQ(eventNames(), QStringList{"error_invite_code_invalid"});
      EXPECT_EQ(analytics.events[0].second.value("error_code"), row.errorCode);
      EXPECT_EQ(analytics.events[0].second.value("invite_code"), "FRIEND1");
    } else {
      EXPECT_TRUE(analytics.events.empty());
    }
  }
}

// An empty code starts nothing, and a bind requested while another runs is dropped rather than
// queued: BBB never reaches the service.
TEST_F(InviteViewModelTest, BindIgnoresEmptyCodesAndOverlappingCalls) {
  auto vm = make();
  vm->bind("", "tok-1");
  EXPECT_FALSE(vm->isSubmitting());
  vm->bind("AAA", "tok-1");
  vm->bind("BBB", "tok-1");
  EXPECT_EQ(invites->calls, QStringList{"bind:AAA:tok-1"});
  // A pending code that differs from the bound one stays.
  settings.setText(AppSettings::Key::invitePendingCode, "OTHER");
  // A rejection removes the pending code only when it is the code that was sent. AAA was refused
  // and OTHER is pending, so OTHER stays.
  invites->bindIssued.at(0).fail(std::make_exception_ptr(APIError("invite_invalid", {}, {}, 400)));
  EXPECT_EQ(settings.text(AppSettings::Key::invitePendingCode), "OTHER");
  vm->bindPendingIfNeeded("tok-1");
  // The failed bind has released the submitting state, otherwise this call would have been ignored
  // as BBB was.
  EXPECT_EQ(invites->calls.last(), "bind:OTHER:tok-1");

  settings.setText(AppSettings::Key::invitePendingCode, "");
  // A new view model is needed, since the first one still has the bind for OTHER running and would
  // report that it is submitting.
  auto second = make();
  second->bindPendingIfNeeded("tok-1");
  EXPECT_FALSE(second->isSubmitting());
}

// Logout removes the user's own code and the pending one, but leaves the saved code alone and does
// not end a running bind.
TEST_F(InviteViewModelTest, LogoutKeepsSavedCodeAndBindState) {
  auto vm = make();
  vm->setSavedCode(QStringLiteral("BOUND"));
  settings.setText(AppSettings::Key::inviteMyCodeProd, "MINE");
  vm->bind("X1", "tok-1");
  vm->clearOnLogout();
  EXPECT_EQ(vm->savedCode(), "BOUND");
  EXPECT_TRUE(vm->isSubmitting());
  EXPECT_FALSE(settings.contains(AppSettings::Key::inviteMyCodeProd));
  // A null string removes the entry instead of storing an empty value.
  vm->setSavedCode(QString());
  EXPECT_FALSE(settings.contains(AppSettings::Key::inviteSavedCode));
}

}  // namespace
