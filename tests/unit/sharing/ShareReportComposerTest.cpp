/*
 * Drives the composer that turns session statistics, a nickname and an invite code into the model
 * of a share poster. Each test starts makeModel through compose(), then answers the fake user and
 * invite services by hand or moves the fake clock, and looks at the model and at the code left in
 * the settings. Settings and keychain are shared between fixture and composer, so a test can
 * change the account or the cached code while a lookup is running. This is how timing, fallbacks
 * and account changes are tested without real waiting.
 */
#include "API/AppSettings.h"
#include "Platform/fake/FakeClock.h"
#include "Sharing/DisplayNameProvider.h"
#include "Sharing/ShareReportComposer.h"
#include "SharingFakes.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTranslator>

namespace {

const QString base = ShareReportComposer::websiteBaseURL();
// The English pool in index order. These texts come from the loaded translation file, so the two
// have to stay in step.
const QStringList fallbackNames = {"Speed Explorer", "Night Owl Surfer", "Homesick Streamer", "Globe Trotter",
                                   "Fast Lane Rider"};

class ShareReportComposerTest : public ::testing::Test {
 protected:
  // Signs a user in with a token and a user ID. The composer member already exists when this body
  // runs; it still sees the session because it reads the keychain when asked, not when built.
  ShareReportComposerTest() {
    EXPECT_TRUE(translator.load(QStringLiteral(SHARING_TEST_QM)));
    QCoreApplication::installTranslator(&translator);
    backend->items.insert({KeychainManager::defaultService, QStringLiteral("token")}, "tok-1");
    backend->items.insert({KeychainManager::defaultService, QStringLiteral("uid")}, "uid-7");
  }
  // The translator is installed application-wide, so it must go before the next test. Removing it
  // twice does no harm, which matters for the test that removes it early.
  ~ShareReportComposerTest() override { QCoreApplication::removeTranslator(&translator); }

  // Returns while the model may still be pending: done() tells whether it is finished, and
  // result() is for after that.
  Started<SharePosterModel> compose(ConnectionSessionStats stats = session()) {
    return Started<SharePosterModel>(composer.makeModel(stats, QStringLiteral("Tokyo 01"), 42, clock.now()));
  }
  // The numbers are picked to exercise the formatting: 07:00:00 to 08:01:05 is 3665 s, and 200 MB
  // up plus 1300 MB down is 1.50 GB in decimal units. The peak of 2.45 MB/s is rounded to 2.5.
  static ConnectionSessionStats session() {
    ConnectionSessionStats stats;
    stats.startedAt = QDateTime(QDate(2024, 5, 1), QTime(7, 0), Qt::UTC);
    stats.endedAt = QDateTime(QDate(2024, 5, 1), QTime(8, 1, 5), Qt::UTC);
    stats.totalUpBytes = 200'000'000;
    stats.totalDownBytes = 1'300'000'000;
    stats.peakBytesPerSecond = 2'450'000;
    return stats;
  }
  // The cached code as the composer or a test left it; no value means that none was stored.
  std::optional<QString> storedCode() { return settings.text(AppSettings::Key::inviteMyCodeProd); }
  // Needs an engaged heldMe. It may run before compose(), in which case the profile answers at
  // once and the test can concentrate on the invite code.
  void answerNickname(std::optional<std::string> nickname) {
    UserResponse me;
    me.uid = "uid-7";
    me.nickname = std::move(nickname);
    users->heldMe->resolve(me);
  }

  // Members are initialised in the order of declaration: settings needs dir, and composer is built
  // from nearly everything above it, so it has to stay last.
  QTranslator translator;
  QTemporaryDir dir;
  AppSettings settings{dir.filePath(QStringLiteral("defaults.ini"))};
  FakeClock clock;
  std::shared_ptr<InMemoryKeychainBackend> backend = std::make_shared<InMemoryKeychainBackend>();
  std::shared_ptr<FakeInviteService> invites = std::make_shared<FakeInviteService>();
  std::shared_ptr<FakeUserService> users = [] {
    auto service = std::make_shared<FakeUserService>();
    service->heldMe.emplace();  // the profile answers when the test says
    return service;
  }();
  ShareReportComposer composer{invites,  users, memoryKeychain(backend),
                               settings, clock, [] { return AppLanguage(AppLanguage::english); }};
};

TEST_F(ShareReportComposerTest, NicknameAndCodeAreLookedUpSideBySide) {
  auto model = compose();
  // Both calls are out before either answers.
  EXPECT_EQ(users->tokens, QStringList{"tok-1"});
  // The token is part of the recorded call, which shows that the lookup runs for the signed-in
  // account.
  EXPECT_EQ(invites->calls, QStringList{"overview:tok-1"});
  invites->overviewIssued.at(0).resolve(FakeInviteService::overview({"AB12CD"}));
  // The code alone is not enough; the model waits for the nickname too.
  EXPECT_FALSE(model.done());
  answerNickname("  Mei  ");
  ASSERT_TRUE(model.done());

  SharePosterModel expected;
  expected.nickname = "Mei";
  expected.peakSpeedValue = "2.5";
  expected.peakSpeedUnit = "MB/s";
  expected.trafficValue = "1.50";
  expected.trafficUnit = "GB";
  expected.durationText = "1:01:05";
  expected.durationSeconds = 3665;
  expected.nodeName = "Tokyo 01";
  expected.latencyMs = 42;
  expected.inviteURL = base + "/?invite=AB12CD";
  EXPECT_EQ(model.result(), expected);
  // A code that was looked up is also cached, so the next report can do without the call.
  EXPECT_EQ(storedCode(), "AB12CD");
}

TEST_F(ShareReportComposerTest, BlankOrMissingNicknameFallsBackToAPoolName) {
  struct Row {
    const char* name;
    std::function<void(FakeUserService&)> answer;
  };
  const Row rows[] = {
      {"spaces and line ends only",
       [](FakeUserService& u) {
         u.heldMe->resolve(UserResponse{"uid-7", " \n\t "});
       }},
      {"no nickname",
       [](FakeUserService& u) {
         u.heldMe->resolve(UserResponse{"uid-7", std::nullopt});
       }},
      {"profile call fails",
       [](FakeUserService& u) { u.heldMe->fail(std::make_exception_ptr(APIError("unauthorized", {}, {}, 401))); }},
  };
  // With a cached code there is no invite lookup, so the profile is the one answer the model waits
  // for.
  settings.setText(AppSettings::Key::inviteMyCodeProd, "CACHED");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Puts the profile back to pending; otherwise the answer of the previous row would still be
    // there.
    users->heldMe.emplace();
    auto model = compose();
    row.answer(*users);
    ASSERT_TRUE(model.done());
    // Which name is taken is left open here, just that it belongs to the pool.
    EXPECT_TRUE(fallbackNames.contains(model.result().nickname)) << model.result().nickname.toStdString();
  }
}

TEST_F(ShareReportComposerTest, FallbackNameWithoutTranslationIsEmpty) {
  EXPECT_EQ(DisplayNameProvider::fallbackName(2, AppLanguage::english), "Homesick Streamer");
  // An index outside the pool is no error: -3 gives the first name and 9 the last of the five.
  EXPECT_EQ(DisplayNameProvider::fallbackName(-3, AppLanguage::english), "Speed Explorer");
  EXPECT_EQ(DisplayNameProvider::fallbackName(9, AppLanguage::english), "Fast Lane Rider");
  QCoreApplication::removeTranslator(&translator);
  // Without a translation the result is empty rather than a raw text key. A real nickname does not
  // depend on the translation, as the last check shows.
  EXPECT_EQ(DisplayNameProvider::fallbackName(0, AppLanguage::english), QString());
  EXPECT_EQ(DisplayNameProvider::resolve(std::nullopt, 0, AppLanguage::english), QString());
  EXPECT_EQ(DisplayNameProvider::resolve(QStringLiteral(" Li "), 0, AppLanguage::english), "Li");
}

TEST_F(ShareReportComposerTest, CachedCodeIsTrimmedAndNeedsNoLookup) {
  settings.setText(AppSettings::Key::inviteMyCodeProd, " \tXY99\n");
  auto model = compose();
  answerNickname("Mei");
  ASSERT_TRUE(model.done());
  EXPECT_EQ(model.result().inviteURL, base + "/?invite=XY99");
  // An empty call list proves that the cached code suppressed both the overview and the create
  // call.
  EXPECT_TRUE(invites->calls.isEmpty());
}

// The order of the sources is: first code of the overview, then a newly created code, then the
// bare site. A failed overview is treated like an empty one and still leads to a create call,
// while a failed or empty create ends the search.
TEST_F(ShareReportComposerTest, CodeLookupPaths) {
  struct Row {
    const char* name;
    std::function<void(FakeInviteService&)> answer;
    QStringList calls;
    QString link;
  };
  // Builds a new exception for each failing call, so the row that fails both calls can use it
  // twice.
  const auto apiError = [] { return std::make_exception_ptr(APIError("internal_error", {}, {}, 500)); };
  const Row rows[] = {
      {"first code of the overview",
       [](FakeInviteService& s) {
         s.overviewIssued[0].resolve(FakeInviteService::overview({"FIRST", "SECOND"}));
       },
       {"overview:tok-1"},
       base + "/?invite=FIRST"},
      {"empty list creates one",
       [](FakeInviteService& s) {
         s.overviewIssued[0].resolve(FakeInviteService::overview({}));
         // Answering the overview carries the composer straight on to its create call, so the
         // entry exists by this line. Swapping the two lines would address a call not yet made.
         s.createIssued.at(0).resolve(FakeInviteService::created("NEW1"));
       },
       {"overview:tok-1", "create:tok-1"},
       base + "/?invite=NEW1"},
      {"empty first code creates one",
       [](FakeInviteService& s) {
         s.overviewIssued[0].resolve(FakeInviteService::overview({""}));
         s.createIssued.at(0).resolve(FakeInviteService::created("NEW2"));
       },
       {"overview:tok-1", "create:tok-1"},
       base + "/?invite=NEW2"},
      {"overview error still creates one",
       [apiError](FakeInviteService& s) {
         s.overviewIssued[0].fail(apiError());
         s.createIssued.at(0).resolve(FakeInviteService::created("NEW3"));
       },
       {"overview:tok-1", "create:tok-1"},
       base + "/?invite=NEW3"},
      {"create error gives the bare site",
       [apiError](FakeInviteService& s) {
         s.overviewIssued[0].fail(apiError());
         s.createIssued.at(0).fail(apiError());
       },
       {"overview:tok-1", "create:tok-1"},
       base},
      {"empty created code gives the bare site",
       [](FakeInviteService& s) {
         s.overviewIssued[0].resolve(FakeInviteService::overview({}));
         s.createIssued.at(0).resolve(FakeInviteService::created(""));
       },
       {"overview:tok-1", "create:tok-1"},
       base},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A code stored by the previous row would count as cached and skip the lookup. The fake is
    // overwritten in place, because the composer holds the same shared object and would not notice
    // a new pointer.
    settings.remove(AppSettings::Key::inviteMyCodeProd);
    *invites = FakeInviteService();
    users->heldMe.emplace();
    answerNickname("Mei");
    auto model = compose();
    row.answer(*invites);
    ASSERT_TRUE(model.done());
    EXPECT_EQ(invites->calls, row.calls);
    EXPECT_EQ(model.result().inviteURL, row.link);
    // 9 is the length of "/?invite=", so the rest of the link is the code. For the bare site the
    // expected code is empty, meaning that nothing usable may have been cached.
    const QString code = row.link == base ? QString() : row.link.mid(base.size() + 9);
    EXPECT_EQ(storedCode().value_or(QString()), code);
  }
}

TEST_F(ShareReportComposerTest, SlowLookupIsNotCancelledByTheTimeLimit) {
  answerNickname("Mei");
  auto model = compose();
  // The limit is 10 seconds: at 9999 ms the model still waits, and one more millisecond ends the
  // wait.
  clock.advance(std::chrono::milliseconds(9999));
  EXPECT_FALSE(model.done());
  clock.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(model.done());
  EXPECT_EQ(model.result().inviteURL, base) << "no code yet: the bare site";

  // The lookup goes on and stores its code for the next report.
  invites->overviewIssued.at(0).resolve(FakeInviteService::overview({"LATE1"}));
  EXPECT_EQ(storedCode(), "LATE1");
  // The finished wait must not leave a timer behind on the clock.
  EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(ShareReportComposerTest, CodeStoredByOthersBeforeTheTimeLimitIsUsed) {
  answerNickname("Mei");
  auto model = compose();
  clock.advance(std::chrono::seconds(5));
  settings.setText(AppSettings::Key::inviteMyCodeProd, "FROMVM");  // the invite view model's fetch
  // The lookup never answers in this test. The code can reach the link because the settings are
  // read again when the limit is reached.
  clock.advance(std::chrono::seconds(5));
  ASSERT_TRUE(model.done());
  EXPECT_EQ(model.result().inviteURL, base + "/?invite=FROMVM");
}

// A lookup belongs to the token it was started with. If the keychain holds another token, or none,
// when the answer comes, the code is neither put in the link nor stored; otherwise the next user
// would share the former user's invite code.
TEST_F(ShareReportComposerTest, CodeOfAnAccountThatLoggedOutIsDropped) {
  answerNickname("Mei");
  auto model = compose();
  // Logout and a new sign-in while the lookup runs.
  backend->items.insert({KeychainManager::defaultService, QStringLiteral("token")}, "tok-2");
  invites->overviewIssued.at(0).resolve(FakeInviteService::overview({"OLDACCT"}));
  ASSERT_TRUE(model.done());
  EXPECT_EQ(model.result().inviteURL, base);
  EXPECT_FALSE(storedCode().has_value());

  // Same after the time limit: the late answer must not land in the next account's store.
  auto second = compose();
  // The second report started with tok-2 and ends at the limit with its lookup still open.
  clock.advance(std::chrono::seconds(10));
  ASSERT_TRUE(second.done());
  // This time the token is removed instead of replaced, so a plain logout is covered as well.
  backend->items.remove({KeychainManager::defaultService, QStringLiteral("token")});
  // Index 1 is the overview call of the second report.
  invites->overviewIssued.at(1).resolve(FakeInviteService::overview({"OLDACCT"}));
  EXPECT_FALSE(storedCode().has_value());
}

TEST_F(ShareReportComposerTest, WithoutSessionEverythingDegrades) {
  // Without a token neither service is asked, so the model is complete at once with a pool name
  // and the bare site.
  backend->items.clear();
  auto model = compose();
  ASSERT_TRUE(model.done()) << "nothing to wait for";
  EXPECT_TRUE(users->tokens.isEmpty());
  EXPECT_TRUE(invites->calls.isEmpty());
  EXPECT_TRUE(fallbackNames.contains(model.result().nickname));
  EXPECT_EQ(model.result().inviteURL, base);
  EXPECT_EQ(Started<QString>(composer.accountKey()).result(), "guest");

  // Null services and a null keychain are accepted and behave like a missing session. A missing
  // latency is passed on as missing, not as zero.
  ShareReportComposer bare{nullptr,  nullptr, nullptr,
                           settings, clock,   [] { return AppLanguage(AppLanguage::english); }};
  Started<SharePosterModel> again(bare.makeModel(session(), "auto", std::nullopt, clock.now()));
  ASSERT_TRUE(again.done());
  EXPECT_EQ(again.result().latencyMs, std::nullopt);
  EXPECT_EQ(Started<QString>(bare.accountKey()).result(), "guest");
}

TEST_F(ShareReportComposerTest, DurationFromStartToEndOrNow) {
  settings.setText(AppSettings::Key::inviteMyCodeProd, "C1");
  // This one answer serves all three rows, since heldMe is not renewed in the loop.
  answerNickname("Mei");
  struct Row {
    const char* name;
    QDateTime start, end;
    double seconds;
    QString text;
  };
  const QDateTime now = clock.now();
  // A missing start counts as no duration, a missing end is replaced by the time passed to
  // makeModel, and a negative span becomes 0. 905 s is 15 * 60 + 5, shown as 15:05 without an hour
  // part.
  const Row rows[] = {
      {"no start time", {}, now, 0, "0:00"},
      {"no end time runs to now", now.addSecs(-905), {}, 905, "15:05"},
      {"end before start", now, now.addSecs(-60), 0, "0:00"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ConnectionSessionStats stats;
    stats.startedAt = row.start;
    stats.endedAt = row.end;
    auto model = compose(stats);
    ASSERT_TRUE(model.done());
    EXPECT_EQ(model.result().durationSeconds, row.seconds);
    EXPECT_EQ(model.result().durationText, row.text);
    // The row sets just the two times, so the other statistics keep their defaults and show how
    // zero is formatted.
    EXPECT_EQ(model.result().peakSpeedValue, "0.0");
    EXPECT_EQ(model.result().trafficUnit, "B");
  }
}

TEST_F(ShareReportComposerTest, AccountKeyIsTheUserID) {
  EXPECT_EQ(Started<QString>(composer.accountKey()).result(), "uid-7");
}

TEST(ShareReportLandingURL, CodeIsTrimmedAndKeptAsItIs) {
  const QString site = ShareReportComposer::websiteBaseURL();
  // landingURL appends "/?invite=" itself, so a slash at the end of the site would be doubled.
  EXPECT_FALSE(site.endsWith('/'));
  EXPECT_EQ(ShareReportComposer::landingURL(std::nullopt), site);
  EXPECT_EQ(ShareReportComposer::landingURL(QStringLiteral(" \n")), site);
  // Trimming affects the ends alone: the inner space stays and is not percent-encoded.
  EXPECT_EQ(ShareReportComposer::landingURL(QStringLiteral(" AB 12\n")), site + "/?invite=AB 12");
}

}  // namespace
