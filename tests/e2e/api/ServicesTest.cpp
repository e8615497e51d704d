/*
 * Drives the sign-in, user and node services through one shared APIClient against a FakeService,
 * and checks both sides of an exchange: what the service recorded of the request, and what the
 * caller got back or had thrown. A typical test signs in for a bearer token, may script a reply
 * for one path, makes the call through await(), then reads lastRequest(). That record holds just
 * the latest request, so it has to be read before another call goes out.
 */
#include "API/APIClient.h"
#include "API/APIError.h"
#include "API/AuthService.h"
#include "API/DecodingError.h"
#include "API/DeviceIdentity.h"
#include "API/KeychainManager.h"
#include "API/NetworkError.h"
#include "API/NodeService.h"
#include "API/UserService.h"
#include "API/fake/InMemoryKeychainBackend.h"
#include "TestAwait.h"
#include "support/APIErrorPrinter.h"
#include "support/FakeService.h"

#include <gtest/gtest.h>
#include <QNetworkAccessManager>

using nlohmann::json;

namespace {

// The id is put into the in-memory backend before the manager is built on it, so DeviceIdentity
// finds a stored id and requests carry a known value such as "DEV-1". The name callback captures
// by value because it outlives this function's argument.
std::shared_ptr<DeviceIdentity> deviceIdentity(const QString& did, const QString& name) {
  auto backend = std::make_shared<InMemoryKeychainBackend>();
  backend->items.insert({KeychainManager::defaultService, QStringLiteral("device_did")}, did.toUtf8());
  auto keychain = std::make_shared<KeychainManager>(KeychainManager::defaultService, backend);
  return std::make_shared<DeviceIdentity>(keychain, [name] { return name; });
}

// The three services on one client, as the composition root wires them, against the fake service.
class ServicesE2E : public ::testing::Test {
 protected:
  // The initializers depend on the order of the members below: baseURL() and secret() are called
  // on a service that is already constructed, and the client exists before the three services take
  // it. The five seconds are the request timeout; SlowReplyTimesOutAsANetworkError builds a client
  // with a shorter one.
  ServicesE2E()
      : client(
            std::make_shared<APIClient>(AppConfig{BundleConfiguration(QString()),
                                                  APIEnvironmentOverride{"test", service.baseURL(), service.secret()}},
                                        network, std::chrono::seconds(5))),
        auth(client, deviceIdentity("DEV-1", "Test Mac")),
        users(client),
        nodes(client) {}

  // json::parse throws on an empty body, so a request without one, such as logout, has to be
  // checked through FakeService::body() instead.
  json lastBody() { return json::parse(FakeService::body(service.lastRequest()).toStdString()); }

  // This is a full login request, so it replaces lastRequest(). Call it before the request under
  // test, not between that request and its checks.
  QString token() { return QString::fromStdString(await(auth.login("user@example.com", "correct horse")).token); }

  // Members are destroyed in reverse order: the services and the client pointer go before the
  // network manager the client refers to, and the fake service goes last.
  FakeService service;
  QNetworkAccessManager network;
  std::shared_ptr<APIClient> client;
  AuthService auth;
  UserService users;
  NodeService nodes;
};

}  // namespace

TEST_F(ServicesE2E, LoginSendsCredentialsChannelAndDeviceRecord) {
  const TokenResponse reply = await(auth.login("user@example.com", "correct horse"));
  EXPECT_FALSE(reply.token.empty());
  EXPECT_FALSE(reply.sessionKey.empty());
  EXPECT_EQ(reply.haspwd, true);
  EXPECT_FALSE(reply.kicked);
  // The whole object is compared, so an extra or missing field fails as well as a wrong value. The
  // order of the keys does not matter.
  EXPECT_EQ(lastBody(), (json{{"email", "user@example.com"},
                              {"pwd", "correct horse"},
                              {"cnl", "macstore"},
                              {"device", {{"did", "DEV-1"}, {"name", "Test Mac"}, {"platform", "macos"}}}}));

  const APIError wrong = expectThrow<APIError>([&] { await(auth.login("user@example.com", "")); });
  EXPECT_EQ(wrong.error, "bad_credentials");
  EXPECT_EQ(wrong.statusCode, 401);
  EXPECT_EQ(lastBody().at("pwd"), "");  // sent as given
}

TEST_F(ServicesE2E, SigningInOnAnotherDeviceReportsTheKickedOne) {
  await(auth.login("user@example.com", "correct horse"));
  // The second AuthService shares the client and account, so the device record is the one thing
  // that differs between the two logins.
  AuthService otherMac(client, deviceIdentity("DEV-2", "Other Mac"));
  const TokenResponse reply = await(otherMac.login("user@example.com", "correct horse"));
  // The reply describes the device that lost its session, "Test Mac", not the one now signing in.
  EXPECT_EQ(reply.kicked, (KickedDevice{"Test Mac", "macos"}));
}

TEST_F(ServicesE2E, CodeRegistrationAndPasswordReset) {
  await(auth.sendLoginCode("new@example.com", "en-US", "macstore"));
  EXPECT_EQ(lastBody(), (json{{"email", "new@example.com"}, {"lang", "en-US"}, {"cnl", "macstore"}}));
  const QString code = QString::fromStdString(service.mailbox().at("new@example.com"));
  // The wrong code is tried first, so the sign-in after it also shows that one failed attempt does
  // not use up the mailed code.
  EXPECT_EQ(expectThrow<APIError>([&] { await(auth.loginWithCode("new@example.com", "000000x", "macstore")); }).error,
            "bad_code");
  const TokenResponse registered = await(auth.loginWithCode("new@example.com", code, "macstore"));
  // Signing in by code creates the account without a password; the reset below is what gives it
  // one.
  EXPECT_EQ(registered.newreg, true);
  EXPECT_EQ(registered.haspwd, false);
  EXPECT_EQ(lastBody().at("device").at("did"), "DEV-1");

  await(auth.resetPassword("new@example.com", "zh-CN", "macstore"));
  // The mailbox is read again after the reset request, since the entry for this address now holds
  // the code that confirmResetPassword needs.
  const QString resetCode = QString::fromStdString(service.mailbox().at("new@example.com"));
  await(auth.confirmResetPassword("new@example.com", resetCode, "fresh pass"));
  EXPECT_EQ(lastBody(), (json{{"email", "new@example.com"}, {"code", resetCode.toStdString()}, {"pwd", "fresh pass"}}));
  // An equal uid shows that the reset set the password on the registered account and did not
  // create another.
  EXPECT_EQ(await(auth.login("new@example.com", "fresh pass")).uid, registered.uid);
}

TEST_F(ServicesE2E, SocialSignInSendsUserOnlyWhenGiven) {
  const TokenResponse google = await(auth.loginWithGoogle("valid-g1", "n1"));
  EXPECT_FALSE(google.token.empty());
  EXPECT_EQ(lastBody().at("id_token"), "valid-g1");
  EXPECT_EQ(lastBody().at("cnl"), "macstore");

  await(auth.loginWithApple("valid-a1", "n2", std::nullopt));
  // With nullopt the key is left out altogether. A null value would still make contains() true.
  EXPECT_FALSE(lastBody().contains("user"));
  await(auth.loginWithApple("valid-a1", "n3", QStringLiteral(R"({"name":{"firstName":"Ada"}})")));
  // The user details travel as one JSON string, not as a nested object, so they are compared as
  // text.
  EXPECT_EQ(lastBody().at("user"), R"({"name":{"firstName":"Ada"}})");

  EXPECT_EQ(expectThrow<APIError>([&] { await(auth.loginWithApple("forged", "n", std::nullopt)); }).error,
            "oauth_token_invalid");
}

TEST_F(ServicesE2E, TicketAndLogoutCarryTheBearerToken) {
  const QString session = token();
  for (const auto scene : {TicketScene::delete_, TicketScene::purchase}) {
    const TicketResponse ticket = await(auth.getTicket(session, "zelvo://account/delete/result", scene));
    EXPECT_EQ(ticket.expiresIn, 300);
    // The redirect address has to carry the ticket itself; find() gives npos when it does not.
    EXPECT_NE(ticket.redirectURL.find(ticket.ticket), std::string::npos);
    EXPECT_EQ(lastBody(), (json{{"return_scheme", "zelvo://account/delete/result"}, {"scene", wireName(scene)}}));
  }

  await(auth.logout(session));
  // Copied here because the getMe call below replaces the last request.
  const json seen = service.lastRequest();
  EXPECT_TRUE(FakeService::body(seen).isEmpty());
  EXPECT_EQ(FakeService::header(seen, "Authorization"), "Bearer " + session.toStdString());
  const APIError afterLogout = expectThrow<APIError>([&] { await(users.getMe(session)); });
  EXPECT_EQ(afterLogout.error, "token_invalid");
  EXPECT_EQ(afterLogout.statusCode, 401);
}

TEST_F(ServicesE2E, OkReplyWithoutOkIsADecodingError) {
  service.script({{"path", "/auth/email/code/send"}, {"status", 200}, {"json", {{"accepted", true}}}});
  expectThrow<DecodingError>([&] { await(auth.sendLoginCode("a@example.com", "en-US", "macstore")); });
  // Logout accepts a 200 reply whatever its "ok" says, unlike the code request above. The token()
  // call in the next statement logs in first, but the scripted reply is bound to the logout path,
  // so that login is unaffected.
  service.script({{"path", "/auth/logout"}, {"status", 200}, {"json", {{"ok", false}}}});
  EXPECT_NO_THROW(await(auth.logout(token())));
}

TEST_F(ServicesE2E, ProfileAndMembership) {
  const QString session = token();
  const UserResponse me = await(users.getMe(session));
  EXPECT_EQ(me.status, 0);
  EXPECT_EQ(me.nickname, "user");
  EXPECT_EQ(me.did, "DEV-1");
  EXPECT_EQ(service.lastRequest().at("signature_ok"), true);

  const BenefitResponse benefit = await(users.getBenefit(session));
  EXPECT_TRUE(benefit.vip);
  EXPECT_EQ(benefit.vipEndsAt, "2031-12-31");
  // The time is compared as text: the half second and the +08:00 offset must come through
  // unconverted.
  EXPECT_EQ(benefit.expiresAt, "2031-12-31T23:59:59.500+08:00");
}

TEST_F(ServicesE2E, ProfileSuccessBodiesThatAreNoProfile) {
  struct Row {
    const char* name;
    json script;
    APIError expected;
  };
  // For the error object, the code and detail come from the body but the status stays the HTTP
  // one, 200, not the 401 inside it. The other rows become "decode_failed" with the raw reply text
  // as detail, which is why the last one has a space after the colon.
  const Row rows[] = {
      {"error object",
       {{"json", {{"error", "token_invalid"}, {"detail", "gone"}, {"statusCode", 401}}}},
       APIError("token_invalid", std::nullopt, "gone", 200)},
      {"plain text", {{"text", "upstream says hi"}}, APIError("decode_failed", std::nullopt, "upstream says hi", 200)},
      {"empty body", {{"text", ""}}, APIError("decode_failed", std::nullopt, "", 200)},
      {"profile without status",
       {{"json", {{"uid", "u1"}}}},
       APIError("decode_failed", std::nullopt, R"({"uid": "u1"})", 200)},
  };
  const QString session = token();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    json script = row.script;
    script["path"] = "/me";
    script["status"] = 200;
    service.script(script);
    EXPECT_EQ(expectThrow<APIError>([&] { await(users.getMe(session)); }), row.expected);
  }
  // A benefit reply without "vip" surfaces as a DecodingError, whereas an unusable profile above
  // becomes an APIError.
  service.script({{"path", "/me/benefit"}, {"status", 200}, {"json", {{"vip_ends_at", "2031-12-31"}}}});
  expectThrow<DecodingError>([&] { await(users.getBenefit(session)); });
}

TEST_F(ServicesE2E, ChangePasswordTravelsEncrypted) {
  const QString session = token();
  const APIError withoutOld =
      expectThrow<APIError>([&] { await(users.changePassword(session, std::nullopt, "new pass")); });
  EXPECT_EQ(withoutOld.error, "bad_credentials");
  EXPECT_EQ(withoutOld.statusCode, 403);
  json seen = service.lastRequest();
  EXPECT_EQ(seen.at("signature_ok"), true);
  // "plaintext" is the request as the fake decrypted it, while body() is what crossed the wire.
  // Without an old password the "old_pwd" key is absent, not null.
  EXPECT_EQ(json::parse(seen.at("plaintext").get<std::string>()), (json{{"new_pwd", "new pass"}}));
  EXPECT_EQ(FakeService::body(seen).indexOf("new pass"), -1);

  await(users.changePassword(session, QStringLiteral("correct horse"), "new pass"));
  seen = service.lastRequest();
  EXPECT_EQ(json::parse(seen.at("plaintext").get<std::string>()),
            (json{{"old_pwd", "correct horse"}, {"new_pwd", "new pass"}}));
  // The new password opens the same account, and the session from before the change still works.
  EXPECT_EQ(await(auth.login("user@example.com", "new pass")).uid, await(users.getMe(session)).uid);
}

TEST_F(ServicesE2E, NodeListHasGroupsWithIPv4AndIPv6Nodes) {
  const EndpointsResponse list = await(nodes.getEndpoints(token()));
  EXPECT_EQ(service.lastRequest().at("signature_ok"), true);
  // The size is asserted because the lines below index into the groups.
  ASSERT_EQ(list.groups.size(), 3u);
  EXPECT_EQ(list.groups[0].groupId, "HK");
  EXPECT_EQ(list.groups[0].endpoints[0], (EndpointInfo{1, "VHHH", "203.0.113.10", 443, 38, 42}));
  EXPECT_EQ(list.groups[0].endpoints[2].ip, "2001:db8:10::3");
  // A null latency becomes the noLatency marker, so the node stays in the list.
  EXPECT_EQ(list.groups[1].endpoints[1].latencyMs, EndpointInfo::noLatency);  // null latency
  EXPECT_EQ(list.groups[2].endpoints[0].icao, "");                            // missing airport code
  EXPECT_EQ(list.groups[2].endpoints[0].loadPct, 88);
}

TEST_F(ServicesE2E, ScriptedFailuresReachTheCallerAsTheyCame) {
  const QString session = token();
  struct Row {
    const char* name;
    json script;
    std::optional<APIError> apiError;  // none: decoding error
  };
  // The error code comes from the JSON body; a body that is plain text gives "http_" plus the
  // status, here "http_500", with the text as detail. Retry-After "30" arrives as the number 30. A
  // 200 reply that holds no node list is a decoding error, even when it carries an "error" field.
  const Row rows[] = {
      {"401",
       {{"status", 401}, {"json", {{"error", "token_invalid"}}}},
       APIError("token_invalid", std::nullopt, std::nullopt, 401)},
      {"403",
       {{"status", 403}, {"json", {{"error", "account_disabled"}}}},
       APIError("account_disabled", std::nullopt, std::nullopt, 403)},
      {"429 with Retry-After",
       {{"status", 429}, {"json", {{"error", "too_many_requests"}}}, {"headers", {{"Retry-After", "30"}}}},
       APIError("too_many_requests", std::nullopt, std::nullopt, 429, 30)},
      {"500", {{"status", 500}, {"text", "boom"}}, APIError("http_500", std::nullopt, "boom", 500)},
      {"error body with status 200", {{"status", 200}, {"json", {{"error", "internal_error"}}}}, std::nullopt},
      {"malformed JSON", {{"status", 200}, {"text", "{\"groups\": ["}}, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    json script = row.script;
    script["path"] = "/endpoints";
    service.script(script);
    if (row.apiError) {
      EXPECT_EQ(expectThrow<APIError>([&] { await(nodes.getEndpoints(session)); }), *row.apiError);
    } else {
      expectThrow<DecodingError>([&] { await(nodes.getEndpoints(session)); });
    }
  }
}

TEST_F(ServicesE2E, SlowReplyTimesOutAsANetworkError) {
  const QString session = token();
  // The login above used the patient client, so the 400 ms limit applies to the benefit call
  // alone. Configuration and network manager are shared with it.
  const auto impatient = std::make_shared<APIClient>(client->config(), network, std::chrono::milliseconds(400));
  service.script({{"path", "/me/benefit"}, {"status", 200}, {"json", {{"vip", true}}}, {"delay", 3}});
  const NetworkError error = expectThrow<NetworkError>([&] { await(UserService(impatient).getBenefit(session)); });
  EXPECT_TRUE(error.isTimeout()) << error.code() << " " << error.what();
}
