/*
 * Runs the sign-in coordinator, the callback parsers, the token claim checks and the desktop
 * browser session against fakes, and compares what they report with exact strings. In the
 * coordinator tests a sign-in adds an entry to the fake runner's starts, the test delivers a
 * return or a failure through that runner, and drainMainQueue() has to run before a delivered
 * result can be read. Cancelling and failing to start are the exceptions: they report without a
 * drain. Both fixtures gather log lines and outcomes in two string lists, so order and count are
 * checked along with content. The parser tests are tables in which a row expects either the parsed
 * value or the error's text.
 */
#include "Platform/desktop/WebAuthSessionRunner.h"
#include "Platform/fake/FakeDesktopUrlOpener.h"
#include "SignIn/AppleCallbackParser.h"
#include "SignIn/AppleIDTokenClaims.h"
#include "SignIn/AppleUserName.h"
#include "SignIn/IDTokenClaims.h"
#include "SignIn/OAuthCallbackParser.h"
#include "SignInTestSupport.h"

#include <gtest/gtest.h>
#include <QJsonArray>

namespace {

class CoordinatorTest : public ::testing::Test {
 protected:
  // The callbacks handed to the coordinator capture this and read the fixture when they are
  // called, so a test may still change googleThrows after construction.
  CoordinatorTest() {
    coordinator = std::make_shared<ThirdPartySignInCoordinator>(
        runner, GoogleOAuthClient(nullptr, QUrl()),
        [this] {
          // A plain std::runtime_error, not a ThirdPartyAuthError, so the test that sets the flag
          // also shows the coordinator turning a foreign exception into its own "config missing"
          // error.
          if (googleThrows) throw std::runtime_error("bundle unreadable");
          return testGoogleConfig();
        },
        [] { return testAppleConfig(); }, std::make_shared<UserDefaultsAppleUserCache>(settings), clock,
        testEndpoints(), [this](const QString& line) { lines.append(line); });
  }

  // Queued steps of this test never run into the next one.
  void TearDown() override { drainMainQueue(); }

  // Builds a completion that turns a result into one string. The name in front tells which
  // signIn() call was completed, so a completion that runs twice or for the wrong sign-in shows up
  // in the list.
  ThirdPartySignInCoordinator::Completion record(const QString& name) {
    return [this, name](const ThirdPartyResult& result) {
      if (const auto* error = std::get_if<ThirdPartyAuthError>(&result))
        results.append(name + ":" + error->detail());
      else
        results.append(name + ":credential");
    };
  }

  // Must stay above settings, whose initializer asks it for a path. Each test gets its own
  // directory, so no cached Apple name carries over from another test.
  QTemporaryDir dir;
  AppSettings settings{dir.filePath("settings.ini")};
  FakeClock clock;
  std::shared_ptr<FakeRedirectReceiver> runner = std::make_shared<FakeRedirectReceiver>();
  std::shared_ptr<ThirdPartySignInCoordinator> coordinator;
  bool googleThrows = false;
  QStringList lines;
  QStringList results;
};

TEST_F(CoordinatorTest, ANewSignInCancelsTheRunningOneFirst) {
  coordinator->signIn(ThirdPartyProvider::google, record("first"));
  // This sign-in is never answered, so its completion must not run; if it did, "second" would
  // break the comparison below.
  coordinator->signIn(ThirdPartyProvider::apple, [this](const ThirdPartyResult&) { results.append("second"); });
  // No drain comes before this check: the running sign-in is reported as cancelled inside the
  // second signIn() call.
  EXPECT_EQ(results, QStringList{"first:user cancelled"});
  EXPECT_TRUE(lines.contains("WARN 上一次三方登录仍在进行, 先取消再发起 Apple"));
  EXPECT_TRUE(lines.contains("WARN 已取消三方登录 (Google)"));
  // indexOf() gives -1 for a line that is not there. As the cancel line is known to exist at 0 or
  // above, this comparison also fails when the Apple line is missing.
  EXPECT_LT(lines.indexOf("WARN 已取消三方登录 (Google)"), lines.indexOf(QRegularExpression("^STEP Apple 授权 URL.*")));
  EXPECT_EQ(runner->starts.size(), 2);
  EXPECT_EQ(runner->starts[1].callbackScheme, "zelvo");
  EXPECT_EQ(coordinator->activeProvider(), ThirdPartyProvider::apple);
}

// With nothing in flight, even a URL on the Apple route is refused, and the drain shows that
// nothing was queued either.
TEST_F(CoordinatorTest, IdleCancelAndCallbacksDoNothing) {
  coordinator->cancel();
  EXPECT_FALSE(coordinator->handleCallbackURL(QUrl("zelvo://oauth/apple?state=x")));
  drainMainQueue();
  EXPECT_TRUE(results.isEmpty());
  EXPECT_TRUE(lines.isEmpty());
}

// The config is read inside signIn(), so its failure reaches the completion without a drain, the
// runner is never started and no sign-in stays open.
TEST_F(CoordinatorTest, AStartStepFailureCompletesBeforeSignInReturns) {
  googleThrows = true;
  coordinator->signIn(ThirdPartyProvider::google, record("google"));
  EXPECT_EQ(results, QStringList{"google:config missing: bundle unreadable"});
  EXPECT_TRUE(runner->starts.isEmpty());
  EXPECT_FALSE(coordinator->isInFlight());
}

TEST_F(CoordinatorTest, TheGoogleRequestCarriesPKCEStateAndNonceAndLogsOnlyTheirLengths) {
  coordinator->signIn(ThirdPartyProvider::google, record("google"));
  ASSERT_EQ(runner->starts.size(), 1);
  const QUrl url = runner->starts[0].authorizationURL;
  EXPECT_EQ(url.toString(QUrl::RemoveQuery), "http://127.0.0.1:9/o/oauth2/v2/auth");
  const QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems();
  QStringList names;
  for (const auto& item : items) names.append(item.first);
  // queryItems() keeps the order of the URL, so this fixes the order of the parameters as well as
  // their names.
  EXPECT_EQ(names, (QStringList{"client_id", "redirect_uri", "response_type", "scope", "code_challenge",
                                "code_challenge_method", "state", "nonce"}));
  EXPECT_EQ(queryValue(url, "scope"), "openid email profile");
  // A SHA-256 digest has 32 bytes, or 256 bits. Base64url packs 6 bits into a character, so
  // without padding that takes 43 characters.
  EXPECT_EQ(queryValue(url, "code_challenge").size(), 43);
  EXPECT_EQ(queryValue(url, "state").size(), 43);
  // 32 lowercase hex digits, which is 16 bytes; the nonce has another format than the state.
  EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(queryValue(url, "nonce")).hasMatch());
  EXPECT_EQ(runner->starts[0].callbackScheme, "com.googleusercontent.apps.123-abc");
  EXPECT_EQ(lines[0],
            "STEP Google 授权 URL client=123-abc.apps… redirect=com.googleusercontent.apps.123-abc:/oauth2redirect");
  // The verifier appears by its length alone, while the challenge, which is sent in the URL
  // anyway, also shows its first eight characters.
  EXPECT_EQ(lines[1], "INFO PKCE verifier=…(len 86) challenge=" + queryValue(url, "code_challenge").left(8) +
                          "…(len 43) method=S256");
  // Goes through the lines logged so far, not just the two compared above, so a later log line
  // that prints either value in full fails here too.
  for (const QString& line : lines) {
    EXPECT_FALSE(line.contains(queryValue(url, "nonce")));
    EXPECT_FALSE(line.contains(queryValue(url, "state")));
  }
  coordinator->signIn(ThirdPartyProvider::google, record("again"));  // fresh values every time
  EXPECT_NE(queryValue(runner->starts[1].authorizationURL, "state"), queryValue(url, "state"));
}

// A URL and whether handleCallbackURL() must claim it while an Apple sign-in is in flight.
struct AppleRouteCase {
  const char* url;
  bool taken;
};

TEST_F(CoordinatorTest, TheFallbackChannelTakesOnlyTheActiveProvidersReturn) {
  coordinator->signIn(ThirdPartyProvider::apple, record("apple"));
  // Scheme and host match in capitals too, and a trailing slash and the query don't matter, but
  // the path is case-sensitive. The return value speaks of the route only: both accepted URLs lack
  // a state and still give true. The loop doesn't drain, so the first accepted URL has not ended
  // the sign-in when the next one is tried.
  for (const auto& [url, taken] :
       {AppleRouteCase{"ZELVO://OAUTH/apple/?x=1", true}, AppleRouteCase{"zelvo://oauth/apple", true},
        AppleRouteCase{"zelvo://oauth/Apple", false}, AppleRouteCase{"zelvo://oauth/apple/x", false},
        AppleRouteCase{"zelvo://pay/result", false},
        AppleRouteCase{"com.googleusercontent.apps.123-abc:/oauth2redirect", false}}) {
    EXPECT_EQ(coordinator->handleCallbackURL(QUrl(url)), taken) << url;
  }
  // The accepted URLs left steps in the queue. Cancelling, draining and clearing the results keeps
  // them out of the Google half of the test.
  coordinator->cancel();
  drainMainQueue();
  results.clear();
  coordinator->signIn(ThirdPartyProvider::google, record("google"));
  EXPECT_FALSE(coordinator->handleCallbackURL(QUrl("zelvo://oauth/apple")));
  // For Google the scheme alone decides, so any path is taken. The line logged for it leaves out
  // the query and with it the state.
  EXPECT_TRUE(coordinator->handleCallbackURL(QUrl("COM.GoogleUserContent.Apps.123-abc:/anything?state=x")));
  EXPECT_TRUE(lines.contains("STEP 兜底通道收到 Google 回跳: com.googleusercontent.apps.123-abc:/anything"));
}

TEST_F(CoordinatorTest, TheSameReturnThroughBothChannelsCompletesOnce) {
  coordinator->signIn(ThirdPartyProvider::apple, record("apple"));
  const QUrl url = appleReturn(*runner, clock.now());
  runner->deliver(url);
  EXPECT_TRUE(coordinator->handleCallbackURL(url));  // still in flight: the step has not run yet
  drainMainQueue();
  // Both channels queued a step for the same URL. The first one completes the sign-in, and the
  // second finds it finished and must add nothing.
  EXPECT_EQ(results, QStringList{"apple:credential"});
  // Once the sign-in has completed, the same URL is no longer claimed.
  EXPECT_FALSE(coordinator->handleCallbackURL(url));
}

TEST_F(CoordinatorTest, AResultOfAnEarlierSessionArrivingLateIsSilent) {
  coordinator->signIn(ThirdPartyProvider::apple, record("first"));
  runner->deliver(WebAuthFailure{true, 1, "canceled login"});  // queued, not yet applied
  // Cancels the first sign-in and reports it at once, while the failure delivered for it is still
  // queued. The drain then runs that stale step, which must neither report "first" again nor end
  // "second".
  coordinator->signIn(ThirdPartyProvider::apple, record("second"));
  drainMainQueue();
  EXPECT_EQ(results, QStringList{"first:user cancelled"});
  EXPECT_TRUE(coordinator->isInFlight());
  // Shows that the second sign-in is not just still open but can be completed.
  runner->deliver(appleReturn(*runner, clock.now()));
  drainMainQueue();
  EXPECT_EQ(results, (QStringList{"first:user cancelled", "second:credential"}));
}

// The first field of WebAuthFailure picks the outcome. With true the result is "user cancelled"
// and code and message are dropped; with false it is a network error that carries both, here -1
// and the text.
TEST_F(CoordinatorTest, RunnerFailuresEndTheSignIn) {
  coordinator->signIn(ThirdPartyProvider::apple, record("closed"));
  runner->deliver(WebAuthFailure{true, 1, "canceled login"});
  drainMainQueue();
  coordinator->signIn(ThirdPartyProvider::google, record("broken"));
  runner->deliver(WebAuthFailure{false, -1, "系统授权会话未能启动 (start() 返回 false)"});
  drainMainQueue();
  EXPECT_EQ(results, (QStringList{"closed:user cancelled",
                                  "broken:network error: -1 系统授权会话未能启动 (start() 返回 false)"}));
  EXPECT_TRUE(lines.contains("WARN 用户取消授权 (或系统会话被中断)"));
  EXPECT_TRUE(lines.contains(
      "ERROR 授权会话失败: authVM.networkError \u2014 network error: -1 系统授权会话未能启动 (start() 返回 false)"));
}

TEST_F(CoordinatorTest, TheAppleNameGoesOnlyWithTheAccountItCameWith) {
  const QString name = R"({"name":{"firstName":" Ada ","lastName":"Lovelace"}})";
  std::optional<ThirdPartyCredential> credential;
  // ASSERT_TRUE needs a function that returns void, which this lambda does. On a failure the
  // message shows the error that came instead of the credential.
  const auto keep = [&](const ThirdPartyResult& result) {
    ASSERT_TRUE(std::holds_alternative<ThirdPartyCredential>(result)) << std::get<ThirdPartyAuthError>(result).what();
    credential = std::get<ThirdPartyCredential>(result);
  };
  // Runs one complete Apple sign-in for the given account. The reset keeps a credential of the
  // previous round from passing the checks of this one.
  const auto signIn = [&](const QString& sub, const QString& user) {
    credential.reset();
    coordinator->signIn(ThirdPartyProvider::apple, keep);
    runner->deliver(appleReturn(*runner, clock.now(), sub, user));
    drainMainQueue();
  };
  signIn("sub-A", name);
  // The user JSON is passed on unchanged, with the blanks around "Ada", while the hint below is
  // trimmed and joined to "Ada Lovelace".
  EXPECT_EQ(credential->appleRawUser, name);
  EXPECT_EQ(credential->accountHint, QString("Ada Lovelace"));
  // The nonce in the credential must be the one sent in the authorization URL of this same
  // sign-in.
  EXPECT_EQ(credential->nonce, queryValue(runner->starts.last().authorizationURL, "nonce"));
  signIn("sub-A", {});
  EXPECT_EQ(credential->appleRawUser, name);  // sent again on later sign-ins
  signIn("sub-B", {});
  EXPECT_EQ(credential->appleRawUser, std::nullopt);  // another account never gets it
  // Without a name the hint falls back to a masked mail address.
  EXPECT_EQ(credential->accountHint, QString("per***@privaterelay.test"));
  EXPECT_TRUE(lines.contains("INFO 本次不带 user 字段 (Apple 未返回姓名且本地无缓存)"));
  // A newly returned name replaces the cached one: the next sign-in without a user field gives
  // "King", not "Ada Lovelace".
  signIn("sub-A", R"({"name":{"lastName":"King"}})");
  signIn("sub-A", {});
  EXPECT_EQ(credential->accountHint, QString("King"));
  settings.setText(AppSettings::Key::thirdPartyAppleUser, name);  // a bare name of unknown account
  signIn("sub-A", {});
  // A cached value that doesn't say which account it belongs to is not sent, even though sub-A had
  // a name before.
  EXPECT_EQ(credential->appleRawUser, std::nullopt);
}

TEST_F(CoordinatorTest, AFailedAppleSignInLeavesTheNameCacheAlone) {
  coordinator->signIn(ThirdPartyProvider::apple, record("apple"));
  const FakeClock later(clock.now().addSecs(661));  // token from now, checked 11 min later: expired
  // The return is dated 661 seconds before the coordinator's clock, far enough back for the token
  // to be refused as expired. It carries a user field on purpose: without one, the empty cache
  // checked below would prove nothing.
  QUrl url = appleReturn(*runner, clock.now().addSecs(-661), "sub-A", R"({"name":{"firstName":"A"}})");
  runner->deliver(url);
  drainMainQueue();
  // Stops the test here if there is no result, as results[0] would otherwise read past the end.
  ASSERT_EQ(results.size(), 1);
  // Only the start is compared, because the message goes on with the expiry time, which depends on
  // the clock.
  EXPECT_TRUE(results[0].startsWith("apple:id token invalid: Apple id_token 已过期 (exp="));
  EXPECT_FALSE(settings.contains(AppSettings::Key::thirdPartyAppleUser));
  EXPECT_TRUE(lines.last().startsWith(
      "ERROR Apple 登录失败: thirdParty.idTokenInvalid \u2014 id token invalid: Apple id_token 已过期"));
}

// The parsers and claim checks.

struct ParseCase {
  // One row for either callback parser: name becomes the test's name and must be unique within its
  // suite, and expectedState without a value means that any state is accepted.
  const char* name;
  const char* url;
  std::optional<QString> expectedState;
  QString outcome;  // the code, or the error's detail
};

class GoogleCallbackTest : public ::testing::TestWithParam<ParseCase> {};

// Code and error text go into the same string, so a row needs no separate field to say whether it
// expects a failure.
TEST_P(GoogleCallbackTest, Parses) {
  QString outcome;
  try {
    outcome = OAuthCallbackParser::parse(QUrl(GetParam().url), GetParam().expectedState);
  } catch (const ThirdPartyAuthError& error) {
    outcome = error.detail();
  }
  EXPECT_EQ(outcome, GetParam().outcome);
}

// The rows also fix the order of the checks: error comes first, then state, then code. So
// "error_with_description" reports the denial although it has no state. An error with an empty
// value counts as a denial, but a bare "error" without "=" counts as absent. Values are
// percent-decoded, C%2F1 giving C/1, and of two codes the first is used.
INSTANTIATE_TEST_SUITE_P(
    Rows, GoogleCallbackTest,
    ::testing::Values(
        ParseCase{"code", "s:/r?state=S&code=C%2F1", QString("S"), "C/1"},
        ParseCase{"no_expected_state_accepts_any", "s:/r?state=anything&code=C", std::nullopt, "C"},
        ParseCase{"access_denied_is_cancel", "s:/r?error=access_denied&state=S", QString("S"), "user cancelled"},
        ParseCase{"empty_error", "s:/r?error=&state=S&code=C", QString("S"), "authorization denied: "},
        ParseCase{"error_with_description", "s:/r?error=server_error&error_description=Down%20now", QString("S"),
                  "authorization denied: server_error \u2014 Down now"},
        ParseCase{"error_without_value_is_absent", "s:/r?error&state=S&code=C", QString("S"), "C"},
        ParseCase{"no_state_even_with_code", "s:/r?code=C", QString("S"), "callback malformed: 缺少 state"},
        ParseCase{"tampered_state", "s:/r?state=T&code=C", QString("S"), "state mismatch"},
        ParseCase{"empty_code", "s:/r?state=S&code=", QString("S"), "callback malformed: 缺少 code"},
        ParseCase{"first_item_wins", "s:/r?state=S&code=C1&code=C2", QString("S"), "C1"}),
    [](const auto& info) { return std::string(info.param.name); });

class AppleCallbackTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(AppleCallbackTest, Parses) {
  QString outcome;
  try {
    const AppleCallback callback = AppleCallbackParser::parse(QUrl(GetParam().url), GetParam().expectedState);
    // Joins identity token, raw user JSON and code length, with "-" for a missing part. For
    // code=abcd and user=%7B%7D this gives "T|{}|4".
    outcome = callback.identityToken + "|" + callback.rawUser.value_or("-") + "|" +
              (callback.codeLength ? QString::number(*callback.codeLength) : "-");
  } catch (const ThirdPartyAuthError& error) {
    outcome = error.detail();
  }
  EXPECT_EQ(outcome, GetParam().outcome);
}

// The route is judged before the query, and an error before the state. Unlike in the Google table,
// an empty error is ignored. An identity_token that is present but empty still blocks the fallback
// to id_token, and an empty state is malformed even when no particular state is expected.
INSTANTIATE_TEST_SUITE_P(
    Rows, AppleCallbackTest,
    ::testing::Values(
        ParseCase{"full", "zelvo://oauth/apple?state=S&code=abcd&identity_token=T&user=%7B%7D", QString("S"), "T|{}|4"},
        ParseCase{"capitals_and_slash", "ZELVO://OAuth/apple/?state=S&identity_token=T", QString("S"), "T|-|-"},
        ParseCase{"id_token_fallback", "zelvo://oauth/apple?state=S&id_token=T2", QString("S"), "T2|-|-"},
        ParseCase{"empty_identity_token_no_fallback", "zelvo://oauth/apple?state=S&identity_token=&id_token=T2",
                  QString("S"), "apple callback malformed: 缺少 identity_token"},
        ParseCase{"cancel_before_state", "zelvo://oauth/apple?error=user_cancelled", QString("S"), "user cancelled"},
        ParseCase{"error", "zelvo://oauth/apple?error=invalid_request&error_description=bad", QString("S"),
                  "apple authorization denied: invalid_request \u2014 bad"},
        ParseCase{"empty_error_ignored", "zelvo://oauth/apple?error=&state=S&identity_token=T", QString("S"), "T|-|-"},
        ParseCase{"tampered_state", "zelvo://oauth/apple?state=X&identity_token=T", QString("S"),
                  "apple state mismatch"},
        ParseCase{"any_state_without_expectation", "zelvo://oauth/apple?state=X&identity_token=T", std::nullopt,
                  "T|-|-"},
        ParseCase{"empty_state", "zelvo://oauth/apple?state=&identity_token=T", std::nullopt,
                  "apple callback malformed: 缺少 state"},
        ParseCase{"wrong_scheme", "https://oauth/apple", std::nullopt,
                  "apple callback malformed: 回跳 scheme 不是 zelvo (实际 https)"},
        ParseCase{"wrong_host", "zelvo://pay/apple", std::nullopt,
                  "apple callback malformed: 回跳路由不是 zelvo://oauth/apple (host=pay)"},
        ParseCase{"wrong_path", "zelvo://oauth/Apple", std::nullopt,
                  "apple callback malformed: 回跳路由不是 zelvo://oauth/apple (path=/Apple)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Claims that pass the checks in the test below as long as exp is recent enough; the test then
// spoils one claim at a time.
QJsonObject googleClaims(double exp) {
  return {{"iss", "https://issuer.test"}, {"aud", "client-1"}, {"sub", "s"}, {"exp", exp}, {"nonce", "n1"}};
}

TEST(IDTokenClaimsTest, DecodesAndChecksIssuerAudienceExpiryAndNonce) {
  const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
  const QStringList issuers{"issuer.test", "https://issuer.test"};
  // Returns reason(), which lacks the "id token invalid: " that detail() puts in front.
  const auto check = [&](const QString& jwt, const std::optional<QString>& nonce) -> QString {
    try {
      IDTokenClaims::decode(jwt).validate(issuers, "client-1", nonce, now, 60);
      return "ok";
    } catch (const ThirdPartyAuthError& error) {
      return error.reason();
    }
  };
  const double t = 1'700'000'000;
  // The last argument of validate() allows 60 seconds of clock difference: 59 seconds past the
  // expiry still passes, while 61 seconds past, at 1699999939, is refused.
  EXPECT_EQ(check(makeTestJWT(googleClaims(t - 59)), QString("n1")), "ok");
  EXPECT_EQ(check(makeTestJWT(googleClaims(t - 61)), QString("n1")), "已过期 (exp=1699999939)");
  EXPECT_EQ(check(makeTestJWT(googleClaims(t + 600)), QString("n2")), "nonce 不匹配");
  EXPECT_EQ(check(makeTestJWT(googleClaims(t + 600)), std::nullopt), "ok");  // no expectation, no check
  QJsonObject claims = googleClaims(t + 600);
  claims["iss"] = "evil.test";
  EXPECT_EQ(check(makeTestJWT(claims), std::nullopt), "iss 非法: evil.test");
  claims = googleClaims(t + 600);
  // This decoder wants a single string, so a list counts as a missing aud even when it holds the
  // right client. The Apple decoder below does accept a list.
  claims["aud"] = QJsonArray{"client-1"};
  EXPECT_EQ(check(makeTestJWT(claims), std::nullopt), "缺少 aud");
  claims["aud"] = "client-2";
  EXPECT_EQ(check(makeTestJWT(claims), std::nullopt), "aud 与本 App 的 Client ID 不一致");
  EXPECT_EQ(check("a.b.c.d", std::nullopt), "JWT 不是三段结构 (4 段)");
  // The header "a" is no usable JSON either, but the error named is that of the payload.
  EXPECT_EQ(check("a.!!!.c", std::nullopt), "payload 不是合法 base64url");
  // The payload is valid JSON, but an array where an object is needed, and gets the same error as
  // broken JSON.
  EXPECT_EQ(check("a.WzFd.c", std::nullopt), "payload 不是合法 JSON");  // [1]
}

TEST(AppleIDTokenClaimsTest, TakesTheFirstAudienceAndReadsLooseTruthValues) {
  const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
  // The two flags come as a string and as a number on purpose; they must be read as true and
  // false.
  QJsonObject claims{{"iss", "https://apple.test"}, {"aud", QJsonArray{"svc", "other"}}, {"sub", "s"},
                     {"exp", 1'700'000'100},        {"is_private_email", "true"},        {"email_verified", 0}};
  const AppleIDTokenClaims decoded = AppleIDTokenClaims::decode(makeTestJWT(claims));
  EXPECT_EQ(decoded.aud, "svc");
  EXPECT_EQ(decoded.isPrivateEmail, true);
  EXPECT_EQ(decoded.emailVerified, false);
  EXPECT_NO_THROW(decoded.validate("https://apple.test", "svc", std::nullopt, now, 60));
  try {
    // "other" is in the token's list, but only the first entry, "svc", is compared, so it is
    // refused.
    decoded.validate("https://apple.test", "other", std::nullopt, now, 60);
    // Reached only if nothing was thrown; without it the test would pass when the check is
    // skipped.
    ADD_FAILURE();
  } catch (const ThirdPartyAuthError& error) {
    EXPECT_EQ(error.reason(), "Apple aud 与 Services ID 不一致 (aud=svc, 期望 other)");
  }
  // An empty list has no first entry and is treated like a missing aud, already while decoding.
  claims["aud"] = QJsonArray{};
  try {
    AppleIDTokenClaims::decode(makeTestJWT(claims));
    ADD_FAILURE();
  } catch (const ThirdPartyAuthError& error) {
    EXPECT_EQ(error.reason(), "Apple JWT 缺少 aud");
  }
  // Names that are empty once trimmed give no value at all rather than an empty string, and so
  // does text that is not JSON.
  EXPECT_EQ(AppleUserName::displayName(QString(R"({"name":{"firstName":"","lastName":" "}})")), std::nullopt);
  EXPECT_EQ(AppleUserName::displayName(QString("not json")), std::nullopt);
}

// The browser session on the desktop.

class RunnerTest : public ::testing::Test {
 protected:
  RunnerTest() {
    runner.setLogger([this](const QString& line) { lines.append(line); });
  }
  // Turns an outcome into one string, with failures as flag, code and message. The bool prints as
  // 1 or 0, so a user cancel reads "failure 1 1 canceled login".
  RedirectReceiver::Handler record(const QString& name) {
    return [this, name](const WebAuthOutcome& outcome) {
      if (const auto* url = std::get_if<QUrl>(&outcome))
        results.append(name + ":" + url->toString());
      else
        results.append(name + QStringLiteral(":failure %1 %2 %3")
                                  .arg(std::get<WebAuthFailure>(outcome).userCancelled)
                                  .arg(std::get<WebAuthFailure>(outcome).code)
                                  .arg(std::get<WebAuthFailure>(outcome).message));
    };
  }

  // Must be declared before runner, whose initializer takes it.
  FakeDesktopUrlOpener opener;
  WebAuthSessionRunner runner{opener};
  QStringList lines;
  QStringList results;
};

TEST_F(RunnerTest, OpensTheBrowserAndCompletesWithItsOwnReturnOnly) {
  // The matcher passed here decides which URLs on the scheme belong to this session; the tests
  // below pass an empty one.
  runner.start(QUrl("https://provider.test/auth?x=1"), "zelvo", &AppleCallbackParser::matches, record("one"));
  EXPECT_EQ(opener.opened, QList<QUrl>{QUrl("https://provider.test/auth?x=1")});
  EXPECT_FALSE(runner.handleCallbackURL(QUrl("zelvx://oauth/apple")));
  // The app's other returns share the scheme; they are not this session's.
  EXPECT_FALSE(runner.handleCallbackURL(QUrl("zelvo://pay/result?status=success&order_no=A1")));
  EXPECT_FALSE(runner.handleCallbackURL(QUrl("zelvo://account/delete/result")));
  EXPECT_FALSE(runner.handleCallbackURL(QUrl("zelvo://oauth/apple/x")));
  EXPECT_TRUE(runner.isOpen());
  // The first match closes the session, so the same URL is refused on the next line. QUrl turns
  // the scheme into lowercase, which is why the result reads "zelvo".
  EXPECT_TRUE(runner.handleCallbackURL(QUrl("ZELVO://oauth/apple?state=1")));
  EXPECT_FALSE(runner.handleCallbackURL(QUrl("zelvo://oauth/apple?state=1")));  // once
  EXPECT_EQ(results, QStringList{"one:zelvo://oauth/apple?state=1"});
  // The whole list is compared, so the refused URLs above must not have logged anything.
  EXPECT_EQ(lines, (QStringList{"ASWebAuthenticationSession: start scheme=zelvo",
                                "ASWebAuthenticationSession: start() -> true",
                                "ASWebAuthenticationSession: callback captured"}));
}

TEST_F(RunnerTest, ANewStartDropsTheOpenSessionUnreported) {
  runner.start(QUrl("https://provider.test/1"), "zelvo", {}, record("first"));
  runner.start(QUrl("https://provider.test/2"), "zelvo", {}, record("second"));
  // Closing the browser reaches the open session only. The handler of "first" is never called,
  // neither by the second start() nor here.
  runner.closeByUser();
  EXPECT_EQ(results, QStringList{"second:failure 1 1 canceled login"});
  EXPECT_TRUE(lines.contains("ASWebAuthenticationSession: cancel()"));
  EXPECT_TRUE(
      lines.contains("ASWebAuthenticationSession: finished with error "
                     "domain=com.apple.AuthenticationServices.WebAuthenticationSession code=1"));
}

TEST_F(RunnerTest, ABrowserThatCannotOpenFailsAtOnceAndCancelWhileIdleIsSilent) {
  opener.openResult = false;
  runner.start(QUrl("https://provider.test/1"), "zelvo", {}, record("one"));
  // The handler has already run when start() returns, with the cancel flag at 0, so the caller
  // sees a failure and not a cancel.
  EXPECT_EQ(results, QStringList{"one:failure 0 -1 系统授权会话未能启动 (start() 返回 false)"});
  EXPECT_FALSE(runner.isOpen());
  EXPECT_TRUE(lines.contains("ASWebAuthenticationSession: start() -> false"));
  // Cleared so that the checks below see only what the calls on the idle runner log.
  lines.clear();
  runner.cancel();
  runner.closeByUser();
  EXPECT_FALSE(runner.handleCallbackURL(QUrl("zelvo://oauth/apple")));
  EXPECT_TRUE(lines.isEmpty());
  EXPECT_EQ(results.size(), 1);
}

// Unlike closeByUser(), cancel() does not tell the handler, so whoever calls it has to report the
// end of the sign-in. A return that arrives afterwards is refused.
TEST_F(RunnerTest, CancelClosesWithoutCallingTheHandler) {
  runner.start(QUrl("https://provider.test/1"), "zelvo", {}, record("one"));
  runner.cancel();
  EXPECT_FALSE(runner.handleCallbackURL(QUrl("zelvo://oauth/apple")));
  EXPECT_TRUE(results.isEmpty());
}

}  // namespace
