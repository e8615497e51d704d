// Account flows against the fake service on loopback: phone binding, session restore and logout,
// and the deletion return probe, through the real API client and services.
#include "API/APIClient.h"
#include "API/AppSettings.h"
#include "API/AuthService.h"
#include "API/DeviceIdentity.h"
#include "API/KeychainManager.h"
#include "API/UserService.h"
#include "API/fake/InMemoryKeychainBackend.h"
#include "Account/AccountDeleteReturnProbe.h"
#include "Account/AreaCodeStore.h"
#include "Account/PhoneBindService.h"
#include "Account/PhoneBindViewModel.h"
#include "Account/ProfileViewModel.h"
#include "AccountFakes.h"
#include "Platform/fake/FakeClock.h"
#include "support/AwaitTask.h"
#include "support/FakeService.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// Declaration order matters here: the client is built from the service's URL and secret and from
// the network manager, so both are declared before it, and the settings file needs the temporary
// directory first. Destruction runs in reverse, so the client members go before the manager they
// were given.
class AccountFlows : public ::testing::Test {
 protected:
  AccountFlows()
      : client(
            std::make_shared<APIClient>(AppConfig{BundleConfiguration(QString()),
                                                  APIEnvironmentOverride{"test", service.baseURL(), service.secret()}},
                                        network, std::chrono::seconds(5))) {
    auto backend = std::make_shared<InMemoryKeychainBackend>();
    // Seeds the stored device id, so the device block of a request can be compared with the fixed
    // value "DEV-1".
    backend->items.insert({KeychainManager::defaultService, QStringLiteral("device_did")}, QByteArray("DEV-1"));
    device =
        std::make_shared<DeviceIdentity>(std::make_shared<KeychainManager>(KeychainManager::defaultService, backend),
                                         [] { return QStringLiteral("Test Mac"); });
    auth = std::make_shared<AuthService>(client, device);
    users = std::make_shared<UserService>(client);
  }

  // Logs in through the real service path, so the returned token is one the fake service accepts.
  QString signIn() { return QString::fromStdString(await(auth->login("user@example.com", "correct horse")).token); }
  json lastBody() { return json::parse(FakeService::body(service.lastRequest()).toStdString()); }
  // Returns the latest request whose path matches exactly, because later matches overwrite earlier
  // ones. Without a match the result is a null json, which the logout test uses as its "not yet
  // arrived" signal.
  json requestTo(const std::string& path) {
    json found;
    for (const auto& request : service.requests()) {
      if (request["path"] == path) found = request;
    }
    return found;
  }

  FakeService service;
  QNetworkAccessManager network;
  std::shared_ptr<APIClient> client;
  std::shared_ptr<DeviceIdentity> device;
  std::shared_ptr<AuthService> auth;
  std::shared_ptr<UserService> users;
  QTemporaryDir dir;
  AppSettings settings{dir.filePath(QStringLiteral("settings.ini"))};
  FakeClock clock;
  RecordingAnalytics analytics;
};

// Walks one binding from sending the code, through a wrong code, to success. The send call must go
// out without the session token although one is available, while the bind call must carry it.
TEST_F(AccountFlows, PhoneBindingSendsWithoutBearerAndBindsWithOne) {
  const std::optional<QString> token = signIn();
  AreaCodeStore store(settings);
  PhoneBindViewModel model(
      std::make_shared<PhoneBindService>(client, device, QStringLiteral("app")), store, &analytics,
      [] { return AppLanguage(AppLanguage::simplifiedChinese); }, fixedToken(token), clock);
  model.setPhoneDigits(QStringLiteral("13812345678"));
  await(model.sendCode());
  ASSERT_EQ(model.fieldError(), std::nullopt);
  // An accepted send starts the ordinary 60 second wait; the rate limit test below shows the
  // server replacing that figure.
  EXPECT_EQ(model.countdown(), 60);
  const json send = requestTo("/auth/bind/phone/send");
  EXPECT_FALSE(FakeService::header(send, "Authorization")) << "the send call carries no session";
  const json sendBody = json::parse(FakeService::body(send).toStdString());
  // The typed digits leave with the country prefix attached, so 13812345678 becomes
  // +8613812345678, and the simplified Chinese app language becomes "zh-CN".
  EXPECT_EQ(sendBody, (json{{"phone", "+8613812345678"},
                            {"lang", "zh-CN"},
                            {"cnl", "app"},
                            {"device", {{"did", "DEV-1"}, {"name", "Test Mac"}, {"platform", "macos"}}}}));

  // The fake service files the code under the full international number, the same form that was
  // sent.
  const QString mailed = QString::fromStdString(service.mailbox()["+8613812345678"].get<std::string>());
  // Picks a code that is certain to be wrong: "000000", or "111111" if the mailed code happens to
  // be "000000".
  model.setCode(mailed == u"000000" ? QStringLiteral("111111") : QStringLiteral("000000"));
  await(model.submit());
  EXPECT_EQ(model.fieldError(), qtTrId("phoneBind.badCode"));

  // The same mailed code must still work after the failed attempt, and success must clear the
  // earlier error.
  model.setCode(mailed);
  await(model.submit());
  EXPECT_EQ(model.fieldError(), std::nullopt);
  EXPECT_EQ(model.boundDisplay(), QStringLiteral("+86 138****5678"));
  // Two bind requests were made by now and this picks the second, successful one. The send request
  // has a longer path and is not matched.
  const json bind = requestTo("/auth/bind/phone");
  EXPECT_EQ(FakeService::header(bind, "Authorization"), "Bearer " + token->toStdString());
  EXPECT_EQ(json::parse(FakeService::body(bind).toStdString())["cnl"], "app");
}

// Covers two server replies that move the countdown in opposite directions: a rate limit sets it
// from Retry-After, and an expired code ends it.
TEST_F(AccountFlows, RateLimitWithRetryAfterStartsTheCountdown) {
  const std::optional<QString> token = signIn();
  AreaCodeStore store(settings);
  PhoneBindViewModel model(
      std::make_shared<PhoneBindService>(client, device, QStringLiteral("app")), store, &analytics,
      [] { return AppLanguage(AppLanguage::english); }, fixedToken(token), clock);
  model.setPhoneDigits(QStringLiteral("13812345678"));
  service.script({{"path", "/auth/bind/phone/send"},
                  {"status", 429},
                  {"json", {{"error", "too_many_requests"}}},
                  {"headers", {{"Retry-After", "95"}}}});
  await(model.sendCode());
  // The wait is the 95 seconds of the header, not the usual 60, and the message shows the same
  // number.
  EXPECT_EQ(model.countdown(), 95);
  EXPECT_EQ(model.fieldError(), qtTrId("phoneBind.retryAfter").arg(95));

  service.script({{"path", "/auth/bind/phone"}, {"status", 400}, {"json", {{"error", "code_expired"}}}});
  model.setCode(QStringLiteral("123456"));
  await(model.submit());
  // The test never advances the fake clock, so the fall from 95 to 0 comes from the reply and not
  // from time passing.
  EXPECT_EQ(model.countdown(), 0) << "an expired code may be requested again at once";
  EXPECT_EQ(model.fieldError(), qtTrId("phoneBind.codeExpired"));
}

// Runs a failed restore, a good restore and a logout on one view model, so the failure must not
// prevent the later sign-in.
TEST_F(AccountFlows, RestoreWithARejectedTokenClearsTheSessionAndLogoutReportsIt) {
  auto keychain = std::make_shared<InMemoryKeychain>();
  // This keychain belongs to the profile alone; the device identity uses another store, so the
  // clear counted below is the profile's own.
  keychain->items[KeychainManaging::Key::token] = QStringLiteral("tok_stale");
  ProfileViewModel profile(users.get(), keychain, auth.get(), analytics, settings, clock);
  EXPECT_FALSE(await(profile.restoreSession(QStringLiteral("tok_stale"))));
  EXPECT_EQ(keychain->clears, 1);

  const QString token = signIn();
  keychain->items[KeychainManaging::Key::token] = token;
  EXPECT_TRUE(await(profile.restoreSession(token)));
  EXPECT_EQ(profile.state(), ProfileState::loggedInSubscribed);
  EXPECT_EQ(profile.membershipExpireDate(), QStringLiteral("2031-12-31"));
  EXPECT_FALSE(profile.marlowID().isEmpty());

  profile.logout();
  EXPECT_EQ(profile.state(), ProfileState::notLoggedIn);
  // The report runs on after logout() returned; wait for the service to have seen it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !requestTo("/auth/logout").is_null(); }, 5000));
  // The profile is already logged out at this point, yet the report must still carry the token of
  // the session that ended.
  EXPECT_EQ(FakeService::header(requestTo("/auth/logout"), "Authorization"), "Bearer " + token.toStdString());
}

// Separates a living account from the two answers that lead to logout, and checks that the
// server's error code is passed on as the reason.
TEST_F(AccountFlows, DeletionReturnProbe) {
  AccountDeleteReturnProbe probe(users);
  const QString token = signIn();
  EXPECT_EQ(await(probe.probe(token)).kind, AccountDeleteReturnOutcome::Kind::active);
  // The token is still valid, so the scripted 404 alone turns the outcome from active to logout.
  service.script({{"path", "/me"}, {"status", 404}, {"json", {{"error", "not_found"}}}});
  EXPECT_EQ(await(probe.probe(token)),
            (AccountDeleteReturnOutcome{AccountDeleteReturnOutcome::Kind::logout, "not_found"}));
  // Here the service itself rejects an unknown token; getting "token_invalid" also shows that the
  // scripted 404 was used up by the previous probe.
  EXPECT_EQ(await(probe.probe(QStringLiteral("tok_gone"))),
            (AccountDeleteReturnOutcome{AccountDeleteReturnOutcome::Kind::logout, "token_invalid"}));
}

}  // namespace
