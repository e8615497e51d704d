/*
 * Drives the invite and poster services through one APIClient against a fake service, after the
 * fixture has signed in and kept a session token. A test then checks what a call returned, which
 * requests the fake recorded, and what was kept in the settings or the cache directory. A scripted
 * reply has to be set before the request it is meant for. Cached posters age by a fake clock, so
 * expiry is reached by advancing it instead of waiting.
 */
#include "API/APIClient.h"
#include "API/APIError.h"
#include "API/AppSettings.h"
#include "API/AuthService.h"
#include "API/DeviceIdentity.h"
#include "API/KeychainManager.h"
#include "API/NetworkError.h"
#include "API/fake/InMemoryKeychainBackend.h"
#include "Platform/fake/FakeClock.h"
#include "Sharing/InviteService.h"
#include "Sharing/InviteViewModel.h"
#include "Sharing/PosterService.h"
#include "SharingFakes.h"
#include "support/AwaitTask.h"
#include "support/FakeService.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimer>

using nlohmann::json;

namespace {

// The invite and poster services on one client against the fake service.
class SharingE2E : public ::testing::Test {
 protected:
  SharingE2E()
      : client(
            std::make_shared<APIClient>(AppConfig{BundleConfiguration(QString()),
                                                  APIEnvironmentOverride{"test", service.baseURL(), service.secret()}},
                                        network, std::chrono::seconds(5))) {
    // Only the token outlives this block: the keychain, device identity and auth service exist
    // just for the one login, and the keychain's backend is in memory.
    auto backend = std::make_shared<InMemoryKeychainBackend>();
    auto keychain = std::make_shared<KeychainManager>(KeychainManager::defaultService, backend);
    AuthService auth(client, std::make_shared<DeviceIdentity>(keychain, [] { return QStringLiteral("Test Mac"); }));
    token = QString::fromStdString(await(auth.login("user@example.com", "correct horse")).token);
  }

  // Blocks until the fetch ends, with the language fixed to "en". An error of the fetch is thrown
  // out of this call, which the test of a rejected code relies on.
  QByteArray poster(const QString& code, const QString& variant, bool preview) {
    return await(posters.fetchPoster(code, variant, "en", preview, token));
  }
  int posterRequests() {
    int count = 0;
    // The comparison adds 1 or 0. The login made by the constructor goes to another path and so
    // does not count.
    for (const auto& request : service.requests()) count += request["path"] == "/invite/poster";
    return count;
  }

  // Declaration order matters: client is built from service and network, and posters from client,
  // clock and dir, so each of these must stay above its user.
  FakeService service;
  QNetworkAccessManager network;
  std::shared_ptr<APIClient> client;
  QString token;
  QTemporaryDir dir;
  FakeClock clock;
  PosterService posters{client, std::make_shared<PosterCache>(clock, dir.path())};
};

TEST_F(SharingE2E, OwnCodeIsCreatedOnceAndThenListed) {
  auto invites = std::make_shared<InviteService>(client);
  QTemporaryDir settingsDir;
  AppSettings settings(settingsDir.filePath("defaults.ini"));
  RecordingAnalytics analytics;
  InviteViewModel vm(
      invites, [this]() -> QCoro::Task<std::optional<QString>> { co_return std::optional(token); }, settings, analytics,
      []() -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>("u1"); });
  std::optional<QString> first, second;
  QEventLoop loop;
  // Both requests are made before the loop runs and must end with the same code. Only the second
  // callback quits the loop, so the first must have reported by then.
  vm.fetchOrCreateMyCode(false, false, [&](std::optional<QString> code) { first = code; });
  vm.fetchOrCreateMyCode(false, false, [&](std::optional<QString> code) {
    second = code;
    loop.quit();
  });
  // Backstop for a callback that never comes: after 10 s the loop ends and the checks below fail
  // instead of the test hanging.
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  loop.exec();
  ASSERT_TRUE(first && !first->isEmpty());
  EXPECT_EQ(first, second);
  // The overview was empty, so one code was made; the service now lists it.
  EXPECT_EQ(await(invites->inviteOverview(token)).codes.at(0).code, first->toStdString());
  EXPECT_EQ(settings.text(AppSettings::Key::inviteMyCodeProd), first);

  // Binding: an empty code is refused with 422 by the service, a real one succeeds.
  EXPECT_TRUE(await(invites->bindInvite("FRIEND1", token)).ok);
  // Compared as exact text, so spacing in the body counts too.
  EXPECT_EQ(FakeService::body(service.lastRequest()), R"({"invite_code":"FRIEND1"})");
}

TEST_F(SharingE2E, PostersAreCachedAndServedStaleWhenTheServiceFails) {
  const QByteArray preview = poster("AB12", "blue", true);
  EXPECT_EQ(QImage::fromData(preview).size(), QSize(76, 135));
  EXPECT_EQ(service.lastRequest()["query"], "variant=blue&lang=en&preview=1&code=AB12");
  EXPECT_EQ(poster("AB12", "blue", true), preview);
  EXPECT_EQ(posterRequests(), 1) << "fresh copy served from the cache";
  // Only the preview flag differs from the calls above, yet the count goes from 1 to 2.
  EXPECT_EQ(QImage::fromData(poster("AB12", "blue", false)).size(), QSize(380, 676)) << "full size is its own key";
  EXPECT_EQ(posterRequests(), 2);

  // Eight days later the copy is stale: a failing service still gets the old copy served.
  clock.advance(std::chrono::hours(24 * 8));
  service.script({{"path", "/invite/poster"}, {"status", 500}, {"json", {{"error", "internal_error"}}}});
  EXPECT_EQ(poster("AB12", "blue", true), preview);
  // The count going from 2 to 3 shows that the service was asked first and the old copy used only
  // after its failure.
  EXPECT_EQ(posterRequests(), 3);

  // Nothing cached: the service's error comes through.
  const auto rejected = [&] { poster("REJECTED", "green", true); };
  try {
    rejected();
    // Reached only when the call above throws nothing.
    ADD_FAILURE() << "no error";
  } catch (const APIError& error) {
    EXPECT_EQ(error.error, "invite_invalid");
    EXPECT_EQ(error.statusCode, 400);
  }
}

TEST_F(SharingE2E, EmptyBodyGoesBackButIsNotStored) {
  // The script answers one request only: the last fetch of this test gets a picture again.
  service.script({{"path", "/invite/poster"}, {"status", 200}, {"text", ""}});
  EXPECT_TRUE(poster("", "marlow", true).isEmpty());
  EXPECT_EQ(service.lastRequest()["query"], "variant=marlow&lang=en&preview=1");
  // This name must match the one the cache would use for the poster, or the check passes without
  // proving anything. The missing code appears in it as "none".
  EXPECT_FALSE(QDir(dir.path()).exists("marlow-en-none-preview.bin"));
  EXPECT_FALSE(poster("", "marlow", true).isEmpty()) << "asked again, not served empty from the cache";
}

TEST_F(SharingE2E, CodeInTheQueryKeepsQueryCharacters) {
  EXPECT_EQ(PosterService::requestPath("a b&c/d", "blue", "zh-TW", false),
            "/invite/poster?variant=blue&lang=zh-TW&preview=0&code=a%20b&c/d");
  // An empty code drops the parameter altogether instead of sending a bare "code=".
  EXPECT_EQ(PosterService::requestPath("", "blue", "en", true), "/invite/poster?variant=blue&lang=en&preview=1");
}

}  // namespace
