/*
 * Checks how the Google and Apple settings are read from an Info.plist-like map, and the PKCE and
 * form helpers used for the requests. The config tests start from a map that passes, spoil one
 * entry in a copy and compare the reason of the error thrown. Where two entries are wrong at once,
 * the reason shows which check comes first. The remaining tests compare helper output with known
 * values, lengths and alphabets.
 */
#include "SignIn/AppleOAuthConfig.h"
#include "SignIn/GoogleOAuthClient.h"
#include "SignIn/GoogleOAuthConfig.h"
#include "SignIn/PKCE.h"
#include "SignIn/ThirdPartyAuthError.h"
#include "SignInTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Takes the map by value, so the caller's copy stays as it was. The schemes sit two levels deep: a
// list of URL types, each with its own list of schemes.
QVariantMap withSchemes(QVariantMap info, const QStringList& schemes) {
  info["CFBundleURLTypes"] = QVariantList{QVariantMap{{"CFBundleURLSchemes", QVariant(schemes)}}};
  return info;
}

// Runs the callable and returns "ok" or the reason of a ThirdPartyAuthError. Any other exception
// passes through and fails the test.
template <typename Make>
QString configOutcome(Make make) {
  try {
    make();
    return "ok";
  } catch (const ThirdPartyAuthError& error) {
    return error.reason();
  }
}

TEST(GoogleOAuthConfigTest, ChecksKeysSchemeAndRedirectInOrder) {
  const QVariantMap good =
      withSchemes({{"GoogleOAuthClientID", "123-abc.apps.googleusercontent.com"},
                   {"GoogleOAuthRedirectURI", "  com.googleusercontent.apps.123-abc:/oauth2redirect\n"}},
                  {"zelvo", "com.googleusercontent.apps.123-abc"});
  const GoogleOAuthConfig config = GoogleOAuthConfig::make(good);
  // The redirect above has blanks in front and a newline at its end, so being equal to the clean
  // config shows that values are trimmed.
  EXPECT_EQ(config, testGoogleConfig());
  const auto outcome = [](const QVariantMap& info) { return configOutcome([&] { GoogleOAuthConfig::make(info); }); };
  QVariantMap info = good;
  info.remove("GoogleOAuthClientID");
  EXPECT_EQ(outcome(info), "Info.plist 缺少 GoogleOAuthClientID");
  info = good;
  // A number could be converted to the text "42", but a value that is not a string must count as
  // missing.
  info["GoogleOAuthRedirectURI"] = 42;
  EXPECT_EQ(outcome(info), "Info.plist 缺少 GoogleOAuthRedirectURI");
  // Schemes are compared with case, so the capital COM is no match. The message lists the schemes
  // found.
  info = withSchemes(good, {"zelvo", "COM.googleusercontent.apps.123-abc"});
  EXPECT_EQ(
      outcome(info),
      "CFBundleURLTypes 里没有 com.googleusercontent.apps.123-abc (当前: zelvo,COM.googleusercontent.apps.123-abc)");
  info = good;
  info["GoogleOAuthRedirectURI"] = "https://example.test/cb";
  EXPECT_EQ(outcome(info),
            "GoogleOAuthRedirectURI 必须以回调 scheme 开头 (com.googleusercontent.apps.123-abc:/oauth2redirect)");
  // An ID without the ".apps.googleusercontent.com" ending just gets the prefix; with it, the
  // ending is dropped first, so 123-abc.apps.googleusercontent.com becomes
  // com.googleusercontent.apps.123-abc.
  EXPECT_EQ(GoogleOAuthConfig::expectedCallbackScheme("plain-id"), "com.googleusercontent.apps.plain-id");
}

TEST(AppleOAuthConfigTest, ChecksServicesIDRelayAuthorizeURLAndScheme) {
  const OAuthEndpoints endpoints = testEndpoints();
  const QVariantMap good = withSchemes({{"AppleServiceID", "com.tivolan.signin"},
                                        {"AppleRedirectURI", "HTTPS://relay.test/apple"},
                                        {"AppleAuthorizeURL", "https://127.0.0.1/auth/authorize"}},
                                       {"zelvo"});
  // The redirect in this map starts with "HTTPS", so its scheme is accepted in capitals too.
  EXPECT_EQ(AppleOAuthConfig::make(good, endpoints).callbackScheme, "zelvo");
  const auto outcome = [&](const QVariantMap& info) {
    return configOutcome([&] { AppleOAuthConfig::make(info, endpoints); });
  };
  QVariantMap info = good;
  info["AppleServiceID"] = "https://svc";
  info.remove("AppleRedirectURI");  // the Services ID is judged first
  EXPECT_EQ(outcome(info), "AppleServiceID 应是 Services ID (如 com.rindle.computer), 不是 URL");
  info = good;
  info["AppleRedirectURI"] = "http://relay.test";
  EXPECT_EQ(outcome(info), "AppleRedirectURI 必须是 https (当前 http://relay.test)");
  // A foreign host, plain http and text that is no URL all give the same message as a missing
  // entry; it names the address that is expected.
  for (const char* bad : {"https://evil.test/auth/authorize", "http://127.0.0.1/auth/authorize", "not a url"}) {
    info = good;
    info["AppleAuthorizeURL"] = bad;
    EXPECT_EQ(outcome(info), "Info.plist 缺少或非法 AppleAuthorizeURL (应为 https://127.0.0.1/auth/authorize)") << bad;
  }
  EXPECT_EQ(outcome(withSchemes(good, {"Zelvo"})), "CFBundleURLTypes 里没有 zelvo (当前: Zelvo)");
  const QStringList names = [&] {
    QStringList out;
    // Name and value are joined so that one comparison covers order and content. The values are
    // still unencoded here, as the space in "code id_token" shows.
    for (const auto& item : AppleAuthorizeURLBuilder::queryItems(testAppleConfig(), "S", "N"))
      out.append(item.first + "=" + item.second);
    return out;
  }();
  EXPECT_EQ(names, (QStringList{"client_id=com.tivolan.signin", "redirect_uri=https://relay.test/apple",
                                "response_type=code id_token", "response_mode=form_post", "scope=name email", "state=S",
                                "nonce=N"}));
}

TEST(PKCETest, S256ChallengeAndLengths) {
  // Known answer from Python: urlsafe_b64encode(sha256(verifier)) without padding.
  EXPECT_EQ(PKCE::challenge("dBjftJeZ4CVP-mJ92K9F3dh1aqHi7d3KDP0mr6qXEBc"),
            "LA3raTW7n3fUw4VqJJWf_90uCFtC1LW85lQe9jQLiyY");
  // The argument counts random bytes, not characters: 64 bytes are 512 bits, and at 6 bits a
  // character that takes 86; 32 bytes take 43.
  EXPECT_EQ(PKCE::makeVerifier(64).size(), 86);
  EXPECT_EQ(PKCE::makeVerifier(32).size(), 43);
  EXPECT_NE(PKCE::makeVerifier(32), PKCE::makeVerifier(32));
  // The alphabet is that of base64url, so "+", "/" and the padding "=" must not appear.
  EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9_-]{86}$").match(PKCE::makeVerifier(64)).hasMatch());
}

TEST(GoogleFormTest, EncodesLikeTheTokenEndpointExpectsAndRedactsSecrets) {
  // A space becomes %20 and not "+", and a real "+" is escaped, so the two can't be confused.
  // Letters outside ASCII stay as they are.
  EXPECT_EQ(GoogleOAuthClient::formEncode({{"a b", "x+y/z"}, {"名", "é~.-_"}}), QByteArray("a%20b=x%2By%2Fz&名=é~.-_"));
  // Only the values of code and code_verifier are replaced; names, order and the other values stay
  // readable in a log.
  EXPECT_EQ(GoogleOAuthClient::redactedFormBody(QByteArray("grant_type=authorization_code&code=SECRET1&client_id=c&"
                                                           "code_verifier=SECRET2")),
            "grant_type=authorization_code&code=<redacted>&client_id=c&code_verifier=<redacted>");
  EXPECT_EQ(GoogleOAuthClient::redactedFormBody(std::nullopt), "-");
  // Bytes that are not valid UTF-8 give the same "-" as a missing body.
  EXPECT_EQ(GoogleOAuthClient::redactedFormBody(QByteArray("\xff\xfe")), "-");
}

}  // namespace
