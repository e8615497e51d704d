/*
 * Runs the real API client over loopback HTTP and checks both ends of each call: what the service
 * recorded and what the caller got back. A call ends in the reply's bytes, in an APIError for an
 * error status or unusable configuration, or in a NetworkError when the transfer itself fails or
 * breaks a limit. Tests that need a special reply script it by path before sending the request.
 * Signed calls first log in with a plain request to obtain a token.
 */
#include "API/APIClient.h"
#include "API/APIError.h"
#include "API/NetworkError.h"
#include "TestAwait.h"
#include "support/APIErrorPrinter.h"
#include "support/FakeService.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTemporaryDir>

using nlohmann::json;

namespace {

// The client as the app builds it: base URL, secret and build number from a bundle file.
class APIClientE2E : public ::testing::Test {
 protected:
  // Each call rewrites the same bundle file and builds a fresh client from it, while the network
  // manager is shared by all clients of the fixture. Tests can therefore vary the URL, secret or
  // timeout without touching anything else.
  std::shared_ptr<APIClient> client(const QString& baseURL, const QString& secret,
                                    std::chrono::milliseconds timeout = APIClient::defaultTransferTimeout) {
    const QString path = m_dir.filePath("tivolan-bundle.json");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray::fromStdString(json{
        {"API_BASE_URL", baseURL.toStdString()},
        {"APP_API_SECRET", secret.toStdString()},
        {"CFBundleVersion", "245"}}.dump()));
    // No environment override is passed, so the configuration comes from the file just written.
    return std::make_shared<APIClient>(AppConfig{BundleConfiguration(path), std::nullopt}, m_session, timeout);
  }
  std::shared_ptr<APIClient> client() { return client(service.baseURL(), service.secret()); }

  // Logs in with a plain call, without a token or signature, since no session exists yet. The
  // returned token is what the signed tests send.
  QString signIn() {
    const json body = {{"email", "user@example.com"},
                       {"pwd", "correct horse"},
                       {"cnl", "macstore"},
                       {"device", {{"did", "D"}, {"name", "N"}, {"platform", "macos"}}}};
    const QByteArray reply = await(client()->request("POST", "/auth/email/login", body, std::nullopt, false));
    return QString::fromStdString(json::parse(reply.toStdString()).at("token").get<std::string>());
  }

  FakeService service;
  QTemporaryDir m_dir;
  QNetworkAccessManager m_session;
};

}  // namespace

// Fixes the header set of an unsigned call: the platform and build headers are present, and "245"
// comes from the bundle's CFBundleVersion.
TEST_F(APIClientE2E, PlainPostSendsJsonAndTheClientHeaders) {
  const json body = {{"email", "a@example.com"}, {"lang", "en-US"}, {"cnl", "macstore"}};
  const QByteArray reply = await(client()->request("POST", "/auth/email/code/send", body, std::nullopt, false));
  EXPECT_EQ(json::parse(reply.toStdString()), (json{{"ok", true}}));

  const json seen = service.lastRequest();
  EXPECT_EQ(json::parse(FakeService::body(seen).toStdString()), body);
  EXPECT_EQ(FakeService::header(seen, "Content-Type"), "application/json");
  EXPECT_EQ(FakeService::header(seen, "X-PFM"), "mac");
  EXPECT_EQ(FakeService::header(seen, "X-Ver"), "245");
  // A missing token means no Authorization header at all, unlike the empty token in the next test.
  // The final false argument keeps the timestamp and signature out.
  EXPECT_FALSE(FakeService::header(seen, "Authorization"));
  EXPECT_FALSE(FakeService::header(seen, "X-TS"));
  EXPECT_FALSE(FakeService::header(seen, "X-Sign"));
}

// An empty QString is still a token, so the header is sent and the service answers 401. Only
// std::nullopt leaves the header out.
TEST_F(APIClientE2E, PlainGetDropsItsBodyAndAnEmptyTokenStillSendsBearer) {
  const APIError error = expectThrow<APIError>([&] {
    await(client()->request("GET", "/invite", json{{"ignored", true}}, QString(), false));
  });
  EXPECT_EQ(error.error, "token_invalid");
  EXPECT_EQ(error.statusCode, 401);
  const json seen = service.lastRequest();
  // The body passed to a GET is dropped, but the JSON content type stays.
  EXPECT_TRUE(FakeService::body(seen).isEmpty());
  EXPECT_EQ(FakeService::header(seen, "Content-Type"), "application/json");
  ASSERT_TRUE(FakeService::header(seen, "Authorization"));
  // Trimming makes the check independent of whether the blank after "Bearer" survives the
  // transfer.
  EXPECT_EQ(QString::fromStdString(*FakeService::header(seen, "Authorization")).trimmed(), "Bearer");
}

// Checks a signed call from the receiving side: the service verifies the signature and recovers
// the plaintext, so both ends must agree on the scheme. The check mark in the new password takes
// non-ASCII text through the same path.
TEST_F(APIClientE2E, SignedPostIsVerifiedAndDecryptedByTheService) {
  const QString token = signIn();
  const json body = {{"old_pwd", "correct horse"}, {"new_pwd", "battery staple ✓"}};
  await(client()->request("POST", "/me/password", body, token, true));

  const json seen = service.lastRequest();
  EXPECT_EQ(seen.at("signature_ok"), true);
  EXPECT_EQ(json::parse(seen.at("plaintext").get<std::string>()), body);
  // The body on the wire is the encrypted form, which comes in whole 16-byte blocks.
  EXPECT_EQ(FakeService::body(seen).size() % 16, 0);
  std::vector<std::string> ours;
  // Keeps the client's own headers and skips those added by the network stack. Comparing vectors
  // fixes their order as well as their presence, so reordering them in the client fails this test.
  for (const auto& name : FakeService::headerNames(seen)) {
    if (name.rfind("X-", 0) == 0 || name == "Authorization") ours.push_back(name);
  }
  EXPECT_EQ(ours, (std::vector<std::string>{"X-TS", "X-Sign", "X-IV", "Authorization", "X-PFM", "X-Ver"}));
}

// The token is valid and only the secret differs, so the answer must be "bad_signature" and not
// "token_invalid".
TEST_F(APIClientE2E, WrongSecretIsRefusedByTheService) {
  const QString token = signIn();
  const APIError error = expectThrow<APIError>(
      [&] { await(client(service.baseURL(), "not-the-secret")->request("GET", "/me", std::nullopt, token, true)); });
  EXPECT_EQ(error.error, "bad_signature");
  EXPECT_EQ(error.statusCode, 401);
}

// Configuration errors arrive as APIError like server errors, but without a status code, because
// no reply exists.
TEST_F(APIClientE2E, UnusableConfigurationFailsBeforeAnythingIsSent) {
  struct Row {
    const char* name;
    QString baseURL;
    QString secret;
    bool requiresSecurity;
    const char* expected;
  };
  // Only the first row asks for signing; the others show that the URL is checked for plain calls
  // too. The last URL has a blank inside its port, which makes it unparsable rather than
  // forbidden.
  const Row rows[] = {
      {"signed call with an empty secret", service.baseURL(), "", true, "invalid_configuration"},
      {"empty base URL", "", service.secret(), false, "invalid_configuration"},
      {"plain HTTP to a non-loopback host", "http://api.example", service.secret(), false, "invalid_configuration"},
      {"unparsable URL", "http://127.0.0.1:1 2", service.secret(), false, "invalid_url"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const APIError error = expectThrow<APIError>([&] {
      await(client(row.baseURL, row.secret)
                ->request("POST", "/me/password", json{{"new_pwd", "x"}}, "t", row.requiresSecurity));
    });
    EXPECT_EQ(error.error, row.expected);
    EXPECT_FALSE(error.statusCode);
  }
  // Checked once after all rows. The first row points at the running service, so a request that
  // slipped out there would be recorded.
  EXPECT_TRUE(service.requests().empty());
}

// The status alone decides success: 299 returns its body and 300 is an error, while an error
// object sent with status 200 is still handed back as plain bytes.
TEST_F(APIClientE2E, StatusDecidesBetweenBodyAndAPIError) {
  struct Row {
    const char* name;
    json script;
    std::optional<QByteArray> body;  // success: the exact body
    APIError error;                  // otherwise
  };
  // An error reply with a usable object supplies the code, action and detail. Otherwise the code
  // is built from the status and the raw text becomes the detail, so a 503 with cut-off JSON gives
  // "http_503" and that text. An empty body gives an empty detail, whereas an object without that
  // field gives none.
  const Row rows[] = {
      {"204 with empty body", {{"status", 204}, {"text", ""}}, QByteArray(), {}},
      {"299 returns its body", {{"status", 299}, {"text", "raw \x01 bytes"}}, QByteArray("raw \x01 bytes"), {}},
      {"error object with status 200 is a success for the client",
       {{"status", 200}, {"json", {{"error", "x"}}}},
       QByteArray(R"({"error": "x"})"),
       {}},
      {"300 is an error", {{"status", 300}, {"text", ""}}, std::nullopt, APIError("http_300", std::nullopt, "", 300)},
      {"404 with the service's object",
       {{"status", 404}, {"json", {{"error", "not_found"}, {"detail", "no such"}}}},
       std::nullopt,
       APIError("not_found", std::nullopt, "no such", 404)},
      {"401",
       {{"status", 401}, {"json", {{"error", "token_invalid"}}}},
       std::nullopt,
       APIError("token_invalid", std::nullopt, std::nullopt, 401)},
      {"403",
       {{"status", 403}, {"json", {{"error", "forbidden"}, {"action", "contact"}}}},
       std::nullopt,
       APIError("forbidden", "contact", std::nullopt, 403)},
      {"429 with Retry-After seconds",
       {{"status", 429}, {"json", {{"error", "too_many_requests"}}}, {"headers", {{"Retry-After", "30"}}}},
       std::nullopt,
       APIError("too_many_requests", std::nullopt, std::nullopt, 429, 30)},
      {"500 with a text body",
       {{"status", 500}, {"text", "Internal Server Error"}},
       std::nullopt,
       APIError("http_500", std::nullopt, "Internal Server Error", 500)},
      {"503 with malformed JSON",
       {{"status", 503}, {"text", "{\"error\":"}},
       std::nullopt,
       APIError("http_503", std::nullopt, "{\"error\":", 503)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows are const, so the path is added to a copy. All rows use the same endpoint, each
    // scripted just before its call.
    json script = row.script;
    script["path"] = "/auth/ticket";
    service.script(script);
    // A row with a body expects success even when that body is empty, as for 204; std::nullopt
    // marks the rows that must throw.
    if (row.body) {
      EXPECT_EQ(await(client()->request("POST", "/auth/ticket", std::nullopt, "t", false)), *row.body);
    } else {
      EXPECT_EQ(
          expectThrow<APIError>([&] { await(client()->request("POST", "/auth/ticket", std::nullopt, "t", false)); }),
          row.error);
    }
  }
}

// Retry-After may hold a date instead of a number; the client must turn it into the seconds left
// from now.
TEST_F(APIClientE2E, RetryAfterDateIsTurnedIntoSeconds) {
  const QDateTime inAMinute = QDateTime::currentDateTimeUtc().addSecs(60);
  // The C locale gives English day and month names whatever the system language is, as the HTTP
  // date format requires.
  const QString date = QLocale::c().toString(inAMinute, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
  service.script({{"path", "/auth/email/login"},
                  {"status", 429},
                  {"json", {{"error", "too_many_requests"}}},
                  {"headers", {{"Retry-After", date.toStdString()}}}});
  const APIError error = expectThrow<APIError>(
      [&] { await(client()->request("POST", "/auth/email/login", json::object(), std::nullopt, false)); });
  ASSERT_TRUE(error.retryAfterSeconds);
  // The date has whole seconds and some time passes before it is read, so a range around 60 is
  // accepted instead of the exact value.
  EXPECT_GE(*error.retryAfterSeconds, 55);
  EXPECT_LE(*error.retryAfterSeconds, 61);
}

// Covers two failures without any HTTP reply: a refused connection and a server that stays silent
// too long.
TEST_F(APIClientE2E, TransportFailuresPassAsNetworkErrors) {
  // Listening briefly lets the system choose a free port; once closed, nothing answers there and
  // the connection is refused.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const QString refusedURL = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
  closed.close();
  const NetworkError refused = expectThrow<NetworkError>(
      [&] { await(client(refusedURL, "s")->request("GET", "/me", std::nullopt, "t", true)); });
  EXPECT_EQ(refused.code(), QNetworkReply::ConnectionRefusedError);

  service.script({{"path", "/endpoints"}, {"status", 200}, {"json", {{"groups", json::array()}}}, {"delay", 3}});
  // The reply is held back for 3 seconds while this client waits only 300 ms, so the timeout comes
  // first.
  const NetworkError stalled = expectThrow<NetworkError>([&] {
    await(client(service.baseURL(), service.secret(), std::chrono::milliseconds(300))
              ->request("GET", "/endpoints", std::nullopt, "t", true));
  });
  EXPECT_TRUE(stalled.isTimeout()) << stalled.what();
}

// The last argument of the request limits the reply's length, here to 1000 bytes. Exactly 1000
// passes and 1001 fails, whether or not the length was announced.
TEST_F(APIClientE2E, RepliesPastTheirBoundsAreRefusedAsNetworkErrors) {
  struct Row {
    const char* name;
    const char* path;
    json hostile;
    int status;
    std::optional<qsizetype> accepted;  // the body length returned, else a NetworkError
  };
  // Each row on a path of its own, scripted for a resent request too: a row never takes the
  // previous row's connection or script, whatever Qt does with the connections it aborted.
  const Row rows[] = {
      {"a body exactly at the bound", "/bound/at", {{"zeros", 1000}}, 200, 1000},
      {"a declared body one byte over", "/bound/declared", {{"zeros", 1001}}, 200, std::nullopt},
      {"an undeclared body one byte over",
       "/bound/undeclared",
       {{"zeros", 1001}, {"chunked", true}},
       200,
       std::nullopt},
      {"an error reply over the bound", "/bound/error", {{"zeros", 1001}}, 500, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    service.script({{"path", row.path}, {"status", row.status}, {"hostile", row.hostile}, {"times", 2}});
    const auto call = [&] {
      return await(client()->request("GET", QString::fromLatin1(row.path), std::nullopt, "t", false, 1000));
    };
    if (row.accepted) {
      EXPECT_EQ(call().size(), *row.accepted);
    } else {
      const NetworkError error = expectThrow<NetworkError>(call);
      EXPECT_EQ(error.code(), QNetworkReply::UnknownContentError) << error.what();
    }
  }

  // A reply that keeps trickling ends at the call's total deadline, long before its 60 s without
  // progress could pass.
  service.script({{"path", "/invite"}, {"status", 200}, {"hostile", {{"dribble", 0.1}, {"size", 64}}}});
  // Takes over the configuration and the default transfer timeout and shortens only the total
  // deadline to 800 ms. Arriving bytes keep the transfer active, so this deadline is what must
  // stop the call.
  const auto impatient = std::make_shared<APIClient>(client()->config(), m_session, APIClient::defaultTransferTimeout,
                                                     std::chrono::milliseconds(800));
  QElapsedTimer elapsed;
  elapsed.start();
  const NetworkError overdue =
      expectThrow<NetworkError>([&] { await(impatient->request("GET", "/invite", std::nullopt, "t", false)); });
  EXPECT_TRUE(overdue.isTimeout()) << overdue.what();
  // Five seconds leaves a slow machine ample room over 800 ms while still proving that the call
  // did not wait for the transfer timeout.
  EXPECT_LT(elapsed.elapsed(), 5000);
}

// Needs a service of its own, started under /api, because the fixture's service runs without a
// prefix. The settings come from the environment override instead of a bundle file.
TEST(APIClientPrefix, SignedCallUnderAPathPrefixSignsThePrefix) {
  FakeService service({QStringLiteral("--prefix"), QStringLiteral("/api")});
  const APIClient client(AppConfig{BundleConfiguration(QString()),
                                   APIEnvironmentOverride{"local", service.baseURL() + "/api", service.secret()}},
                         APIClient::sharedSession());
  const json login = {{"email", "user@example.com"},
                      {"pwd", "correct horse"},
                      {"cnl", "macstore"},
                      {"device", {{"did", "D"}, {"name", "N"}, {"platform", "macos"}}}};
  const auto token =
      json::parse(await(client.request("POST", "/auth/email/login", login, std::nullopt, false)).toStdString());
  // The caller gives a path without the prefix and with the query attached; the service below sees
  // "/api/me" and "fields=all" separately.
  const QByteArray me =
      await(client.request("GET", "/me?fields=all", std::nullopt, QString::fromStdString(token.at("token")), true));
  // The same uid in both replies shows that the signed call reached the account that logged in.
  EXPECT_EQ(json::parse(me.toStdString()).at("uid"), token.at("uid"));
  const json seen = service.lastRequest();
  EXPECT_EQ(seen.at("path"), "/api/me");
  EXPECT_EQ(seen.at("query"), "fields=all");
  EXPECT_EQ(seen.at("signature_ok"), true);
}
