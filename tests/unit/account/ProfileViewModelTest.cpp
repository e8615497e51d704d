/*
 * Drives a ProfileViewModel through login, session restore, logout, password change and toasts,
 * with fakes for the services, the keychain, analytics and the clock. A test sets the replies the
 * fakes give, runs an action and then compares the public state with what the fakes recorded.
 * Replies come at once unless a ReplyGate holds them back, which lets a test look at the state
 * while a load is still running. Time moves only when the fake clock is advanced. The keychain is
 * shared with the view model, so a test can change its items between calls.
 */
#include "API/APIError.h"
#include "API/AppSettings.h"
#include "API/NetworkError.h"
#include "API/ToastMessage.h"
#include "Account/ProfileViewModel.h"
#include "AccountFakes.h"
#include "Platform/fake/FakeClock.h"
#include "support/AwaitTask.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>

namespace {

using namespace std::chrono_literals;
using Key = KeychainManaging::Key;

// The end date is optional in the reply; leaving it out tests a membership without one.
BenefitResponse benefit(bool vip, std::optional<std::string> vipEndsAt = std::nullopt) {
  return BenefitResponse{vip, std::move(vipEndsAt), std::nullopt};
}

// Keeps the concrete error type through the template, so that the code under test can tell an
// APIError from a NetworkError or a plain exception. The error is captured by value, as the
// returned function outlives this call.
template <class Error>
std::function<UserResponse()> failingMe(Error error) {
  return [error]() -> UserResponse { throw error; };
}

class ProfileViewModelTest : public ::testing::Test {
 protected:
  // Runs after the members are built, so each test starts with a token and a user ID in the
  // keychain but with nobody signed in. Copied text goes to a list instead of the system
  // clipboard.
  ProfileViewModelTest() {
    keychain->items[Key::token] = QStringLiteral("tok");
    keychain->items[Key::uid] = QStringLiteral("u-1");
    profile.copyToPasteboard = [this](const QString& text) { pasteboard.append(text); };
  }

  QTemporaryDir dir;
  AppSettings settings{dir.filePath(QStringLiteral("settings.ini"))};
  FakeClock clock;
  FakeUserService users;
  FakeAuthService auth;
  RecordingAnalytics analytics;
  std::shared_ptr<InMemoryKeychain> keychain = std::make_shared<InMemoryKeychain>();
  // Built from the fakes above, so they have to be declared before it: members are constructed in
  // order of declaration and destroyed in reverse.
  ProfileViewModel profile{&users, keychain, &auth, analytics, settings, clock};
  QStringList pasteboard;
};

// Login publishes a signed-in state at once, without a subscription, and the replies refine it
// later. Before the gate opens, the state can only come from the call itself; after release() the
// membership has raised it to subscribed.
TEST_F(ProfileViewModelTest, DidLoginPublishesSignedInBeforeAnyReply) {
  ReplyGate gate;
  users.gate = &gate;
  users.benefit = [] { return benefit(true, "2025-03-05"); };
  auto login = profile.didLogin(QStringLiteral("tok"));
  EXPECT_EQ(profile.state(), ProfileState::loggedInNoSubscription);
  gate.release();
  EXPECT_EQ(profile.state(), ProfileState::loggedInSubscribed);
  EXPECT_EQ(profile.marlowID(), QStringLiteral("u-1"));
  EXPECT_EQ(profile.membershipExpireDate(), QStringLiteral("2025-03-05"));
}

// The user and the membership load independently, so one failing leaves the result of the other in
// place. The ID stays empty although the keychain holds u-1, which shows that it is taken from the
// reply.
TEST_F(ProfileViewModelTest, DidLoginSwallowsFailures) {
  users.me = failingMe(APIError("server_error", {}, {}, 500));
  users.benefit = [] { return benefit(true); };
  await(profile.didLogin(QStringLiteral("tok")));
  EXPECT_EQ(profile.state(), ProfileState::loggedInSubscribed) << "the membership still loads";
  EXPECT_EQ(profile.marlowID(), QString());
  EXPECT_EQ(profile.membershipExpireDate(), QString()) << "no vip_ends_at gives an empty date";

  // The second login starts from a subscribed state. A failed membership load must not leave that
  // in place, so the state falls back to no subscription while the new ID is still taken over.
  users.benefit = []() -> BenefitResponse { throw NetworkError(QNetworkReply::TimeoutError, QStringLiteral("t")); };
  users.me = [] { return UserResponse{.uid = "u-2"}; };
  await(profile.didLogin(QStringLiteral("tok")));
  EXPECT_EQ(profile.state(), ProfileState::loggedInNoSubscription);
  EXPECT_EQ(profile.marlowID(), QStringLiteral("u-2"));
}

// When both loads of a second login fail, the ID of the first is cleared but its end date stays. A
// failed membership load therefore does not write the date at all.
TEST_F(ProfileViewModelTest, DidLoginKeepsTheDateWhenTheMembershipFails) {
  users.benefit = [] { return benefit(false, "2025-01-01"); };
  await(profile.didLogin(QStringLiteral("tok")));
  users.me = failingMe(std::runtime_error("offline"));
  users.benefit = []() -> BenefitResponse { throw std::runtime_error("offline"); };
  await(profile.didLogin(QStringLiteral("tok")));
  EXPECT_EQ(profile.state(), ProfileState::loggedInNoSubscription);
  EXPECT_EQ(profile.marlowID(), QString());
  EXPECT_EQ(profile.membershipExpireDate(), QStringLiteral("2025-01-01"));
}

struct RestoreRow {
  const char* name;
  std::function<UserResponse()> me;
  bool clearsKeychain;
};

// Uses WithParamInterface because the fixture already derives from Test; TestWithParam would add a
// second Test base.
class RestoreSessionTest : public ProfileViewModelTest, public ::testing::WithParamInterface<RestoreRow> {};

// Restoring asks for the user first and gives up if that fails, so the membership is not
// requested. The keychain is cleared only when the server has turned the session down; otherwise
// the token stays for a later attempt.
TEST_P(RestoreSessionTest, FailureSignsOutAndClearsOnlyARejectedSession) {
  users.me = GetParam().me;
  EXPECT_FALSE(await(profile.restoreSession(QStringLiteral("tok"))));
  EXPECT_EQ(profile.state(), ProfileState::notLoggedIn);
  EXPECT_EQ(profile.marlowID(), QString());
  EXPECT_EQ(keychain->clears, GetParam().clearsKeychain ? 1 : 0);
  EXPECT_EQ(users.benefitCalls, 0);
}

// Status 401, status 403 and the code not_found without any status count as a rejected session. A
// server error, a transport error and a body that can't be read say nothing about the token, so
// they leave the keychain alone.
INSTANTIATE_TEST_SUITE_P(
    Rows, RestoreSessionTest,
    ::testing::Values(RestoreRow{"http_401", failingMe(APIError("token_invalid", {}, {}, 401)), true},
                      RestoreRow{"http_403", failingMe(APIError("forbidden", {}, {}, 403)), true},
                      RestoreRow{"not_found_without_status", failingMe(APIError("not_found")), true},
                      RestoreRow{"http_500", failingMe(APIError("server_error", {}, {}, 500)), false},
                      RestoreRow{"transport",
                                 failingMe(NetworkError(QNetworkReply::HostNotFoundError, QStringLiteral("x"))), false},
                      RestoreRow{"undecodable", failingMe(std::runtime_error("bad body")), false}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the user request decides whether a session is restored. A failed membership request costs
// the subscription state, not the sign-in.
TEST_F(ProfileViewModelTest, RestoreSucceedsEvenWhenTheMembershipFails) {
  users.benefit = []() -> BenefitResponse { throw APIError("server_error", {}, {}, 500); };
  EXPECT_TRUE(await(profile.restoreSession(QStringLiteral("tok"))));
  EXPECT_EQ(profile.state(), ProfileState::loggedInNoSubscription);
  EXPECT_EQ(profile.marlowID(), QStringLiteral("u-1"));
  EXPECT_EQ(keychain->clears, 0);
}

TEST_F(ProfileViewModelTest, WithoutUserServiceNothingLoads) {
  ProfileViewModel bare{nullptr, keychain, nullptr, analytics, settings, clock};
  EXPECT_FALSE(await(bare.restoreSession(QStringLiteral("tok"))));
  await(bare.didLogin(QStringLiteral("tok")));
  EXPECT_EQ(bare.state(), ProfileState::notLoggedIn);
  const auto outcome = await(bare.changePassword(std::nullopt, QStringLiteral("abcdef")));
  // ASSERT is needed before the rethrow, as rethrowing a null exception pointer is undefined.
  ASSERT_FALSE(outcome.succeeded());
  EXPECT_THROW(std::rethrow_exception(outcome.error), ProfileError);
}

TEST_F(ProfileViewModelTest, LogoutResetsAtOnceAndReportsWithTheOldToken) {
  await(profile.didLogin(QStringLiteral("tok")));
  settings.setBool(AppSettings::Key::authHasPassword, true);
  settings.setText(AppSettings::Key::authLoginMethod, QStringLiteral("email"));
  profile.setShowAccountEdit(true);
  int cleanups = 0;
  // The slot runs inside logout(), so the check in it sees the state at the moment of the signal
  // and not the one after the call.
  QObject::connect(&profile, &ProfileViewModel::logoutCleanup, [&] {
    ++cleanups;
    EXPECT_EQ(profile.state(), ProfileState::notLoggedIn) << "state is reset before the clean-up runs";
  });

  // The fake keychain answers at once, so the background read, clear and report are done when
  // logout() returns.
  profile.logout();
  EXPECT_EQ(profile.state(), ProfileState::notLoggedIn);
  EXPECT_EQ(profile.marlowID(), QString());
  EXPECT_EQ(profile.membershipExpireDate(), QString());
  EXPECT_FALSE(profile.showAccountEdit());
  EXPECT_FALSE(settings.contains(AppSettings::Key::authHasPassword));
  EXPECT_FALSE(settings.contains(AppSettings::Key::authLoginMethod));
  EXPECT_EQ(cleanups, 1);
  // Logout passes an empty user ID to analytics to end the link to the account. It is the only
  // entry, so the login above set none.
  ASSERT_EQ(analytics.userIDs.size(), 1u);
  EXPECT_FALSE(analytics.userIDs[0]);

  // The keychain ends up empty, yet the report carries the old token: it has to be read before the
  // clear, or there would be nothing left to send.
  EXPECT_EQ(keychain->clears, 1);
  EXPECT_TRUE(keychain->items.empty());
  EXPECT_EQ(auth.logoutTokens, QStringList{QStringLiteral("tok")});
}

// The keychain is cleared even when it holds no token. The second model shares that keychain but
// has no auth service, so the count rises to 2 and still no report goes out.
TEST_F(ProfileViewModelTest, LogoutWithoutTokenOrServiceSendsNoReport) {
  keychain->items.clear();
  profile.logout();
  EXPECT_EQ(keychain->clears, 1);
  EXPECT_TRUE(auth.logoutTokens.isEmpty());

  keychain->items[Key::token] = QStringLiteral("tok");
  ProfileViewModel noAuth{&users, keychain, nullptr, analytics, settings, clock};
  noAuth.logout();
  EXPECT_EQ(keychain->clears, 2);
  EXPECT_TRUE(auth.logoutTokens.isEmpty());
}

// The clear fails and so does the report, but the report is still attempted and neither error
// reaches the caller of logout().
TEST_F(ProfileViewModelTest, FailedLogoutReportAndKeychainErrorsChangeNothing) {
  keychain->failClear = true;
  auth.logoutReply = [] { throw APIError("server_error", {}, {}, 500); };
  profile.logout();
  EXPECT_EQ(auth.logoutTokens.size(), 1);
  EXPECT_EQ(profile.state(), ProfileState::notLoggedIn);
}

// The replies arrive after logout and belong to a session that has ended. They must be dropped, or
// the late membership would turn the state back to subscribed.
TEST_F(ProfileViewModelTest, ALoadStillRunningAtLogoutDoesNotSignBackIn) {
  ReplyGate gate;
  users.gate = &gate;
  users.benefit = [] { return benefit(true, "2025-03-05"); };
  auto login = profile.didLogin(QStringLiteral("tok"));
  profile.logout();
  gate.release();
  EXPECT_EQ(profile.state(), ProfileState::notLoggedIn);
  EXPECT_EQ(profile.marlowID(), QString());
}

// The view model closes its sheet, records the click and signals the request. The event needs the
// ID from a finished login, which is why the test signs in first.
TEST_F(ProfileViewModelTest, RequestDeleteAccountClosesTheSheetRecordsAndCallsBack) {
  await(profile.didLogin(QStringLiteral("tok")));
  profile.setShowAccountEdit(true);
  int requests = 0;
  QObject::connect(&profile, &ProfileViewModel::deleteAccountRequest, [&] { ++requests; });
  profile.requestDeleteAccount();
  EXPECT_FALSE(profile.showAccountEdit());
  EXPECT_EQ(requests, 1);
  ASSERT_EQ(analytics.events.size(), 1u);
  EXPECT_EQ(analytics.events[0].first, QStringLiteral("account_delete_click"));
  EXPECT_EQ(analytics.events[0].second, (QVariantMap{{QStringLiteral("user_id"), QStringLiteral("u-1")}}));
}

// The first call does nothing although the keychain already holds u-1: only an ID loaded by a
// login can be copied, and without one there is no toast either.
TEST_F(ProfileViewModelTest, CopyIDNeedsAnID) {
  profile.copyID();
  EXPECT_TRUE(pasteboard.isEmpty());
  EXPECT_FALSE(profile.hasToast());
  await(profile.didLogin(QStringLiteral("tok")));
  profile.copyID();
  EXPECT_EQ(pasteboard, QStringList{QStringLiteral("u-1")});
  EXPECT_EQ(profile.toast(), ProfileToast::copyID);
  EXPECT_EQ(profile.toastText(), QStringLiteral("Account ID copied"));
}

// The overlay reads every toast as a ToastMessage: the unavailable invite link is an error, the
// others report success; no toast is null.
TEST_F(ProfileViewModelTest, ToastsReachTheOverlayAsToastMessages) {
  EXPECT_FALSE(profile.toastMessage().isValid());
  for (const auto& [toast, type] :
       {std::pair{ProfileToast::copyID, ToastType::success}, std::pair{ProfileToast::passwordSet, ToastType::success},
        std::pair{ProfileToast::passwordChanged, ToastType::success},
        std::pair{ProfileToast::inviteLinkUnavailable, ToastType::error}}) {
    profile.showToast(toast);
    const auto message = profile.toastMessage().value<ToastMessage>();
    EXPECT_EQ(message.type, type) << ProfileToast::text(toast).toStdString();
    EXPECT_EQ(message.text, ProfileToast::text(toast));
  }
}

// The spaces around the old password are part of it and must not be trimmed. An absent old
// password is passed on as no value rather than as an empty string.
TEST_F(ProfileViewModelTest, ChangePasswordPassesBothTextsUnchanged) {
  const auto outcome = await(profile.changePassword(QStringLiteral(" old "), QStringLiteral("new-pass")));
  EXPECT_TRUE(outcome.succeeded());
  ASSERT_EQ(users.passwordCalls.size(), 1u);
  EXPECT_EQ(users.passwordCalls[0].first, QStringLiteral(" old "));
  EXPECT_EQ(users.passwordCalls[0].second, QStringLiteral("new-pass"));
  EXPECT_EQ(users.tokens.last(), QStringLiteral("tok"));

  users.passwordReply = [] { throw APIError("bad_credentials", {}, {}, 403); };
  const auto refused = await(profile.changePassword(std::nullopt, QStringLiteral("x")));
  ASSERT_FALSE(refused.succeeded());
  EXPECT_THROW(std::rethrow_exception(refused.error), APIError);
  EXPECT_EQ(users.passwordCalls[1].first, std::nullopt);
  EXPECT_FALSE(profile.hasToast()) << "the screen reports the outcome itself";
}

TEST_F(ProfileViewModelTest, ChangePasswordWithoutTokenAsksNothing) {
  // A keychain without a token and one that can't be read both end as notLoggedIn, so a read error
  // does not surface as an error of its own.
  for (bool failRead : {false, true}) {
    keychain->items.clear();
    keychain->failLoads = failRead;
    const auto outcome = await(profile.changePassword(std::nullopt, QStringLiteral("abcdef")));
    ASSERT_FALSE(outcome.succeeded());
    try {
      std::rethrow_exception(outcome.error);
    } catch (const ProfileError& error) {
      EXPECT_EQ(error.code(), ProfileError::Code::notLoggedIn);
    }
  }
  // Reading works again here, so it is the empty token that makes this call fail: an empty string
  // counts as no token.
  keychain->failLoads = false;
  keychain->items[Key::token] = QString();
  EXPECT_FALSE(await(profile.changePassword(std::nullopt, QStringLiteral("abcdef"))).succeeded());
  EXPECT_TRUE(users.passwordCalls.empty());
}

// The second toast is shown at 3 s and restarts the period, so it ends at 8 s. The first timer
// would have fired at 5 s; the check at 7.999 s shows that it no longer clears anything, and one
// more millisecond removes the toast.
TEST_F(ProfileViewModelTest, ToastLastsFiveSecondsAfterTheLastCall) {
  profile.showToast(ProfileToast::copyID);
  clock.advance(3s);
  profile.showToast(ProfileToast::passwordChanged);
  EXPECT_EQ(profile.toast(), ProfileToast::passwordChanged);
  clock.advance(4999ms);
  EXPECT_EQ(profile.toast(), ProfileToast::passwordChanged) << "the first timer no longer counts";
  clock.advance(1ms);
  EXPECT_FALSE(profile.hasToast());
}

}  // namespace
