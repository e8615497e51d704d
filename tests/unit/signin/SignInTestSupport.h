/*
 * Gives the sign-in tests fixed endpoints and provider settings, plus a made-up redirect for an
 * Apple sign-in. The pieces depend on one another: the issuer, audience and redirect scheme used
 * in the redirect repeat values from the endpoint and Apple settings, so a change to one has to be
 * made in the other. A redirect is derived from the URL that opened the session, whose state and
 * nonce are copied back into it, so the session must be started first.
 */
#pragma once

#include "API/AppSettings.h"
#include "Platform/fake/FakeClock.h"
#include "Platform/fake/FakeRedirectReceiver.h"
#include "SignIn/AppleOAuthConfig.h"
#include "SignIn/GoogleOAuthConfig.h"
#include "SignIn/OAuthEndpoints.h"
#include "SignIn/ThirdPartySignInCoordinator.h"
#include "SignIn/UserDefaultsAppleUserCache.h"
#include "TestJWT.h"
#include "support/DrainMainQueue.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <ostream>

// Readable failures for texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* out) {
  *out << "[" << list.join(" | ").toStdString() << "]";
}

inline OAuthEndpoints testEndpoints() {
  return {QUrl(QStringLiteral("http://127.0.0.1:9/o/oauth2/v2/auth")),
          QUrl(QStringLiteral("http://127.0.0.1:9/token")),
          {QStringLiteral("issuer.test"), QStringLiteral("https://issuer.test")},
          QStringLiteral("127.0.0.1"),
          QStringLiteral("https://apple.test"),
          QStringLiteral("https://127.0.0.1/auth/authorize")};
}

// The scheme is the client id with its dotted parts reversed, and the redirect is that scheme plus
// a path, so the three strings change together.
inline GoogleOAuthConfig testGoogleConfig() {
  return {QStringLiteral("123-abc.apps.googleusercontent.com"),
          QStringLiteral("com.googleusercontent.apps.123-abc"),
          QStringLiteral("com.googleusercontent.apps.123-abc:/oauth2redirect"),
          {QStringLiteral("openid"), QStringLiteral("email"), QStringLiteral("profile")}};
}

inline AppleOAuthConfig testAppleConfig() {
  return {QStringLiteral("com.tivolan.signin"),
          QStringLiteral("https://relay.test/apple"),
          QStringLiteral("zelvo"),
          QUrl(QStringLiteral("https://127.0.0.1/auth/authorize")),
          {QStringLiteral("name"), QStringLiteral("email")}};
}

// Gives an empty string when the query has no such name.
inline QString queryValue(const QUrl& url, const QString& name) { return QUrlQuery(url).queryItemValue(name); }

// The relay's return for the Apple session opened with `start`, with a token for it.
inline QUrl appleReturn(const QUrl& start, const QDateTime& now, const QString& sub = "apple-sub-1",
                        const QString& user = {}) {
  // The issuer and audience repeat testEndpoints and testAppleConfig. The expiry lies 600 seconds
  // after now, so pass the time the code under test goes by.
  QJsonObject claims{{"iss", "https://apple.test"},
                     {"aud", "com.tivolan.signin"},
                     {"sub", sub},
                     {"exp", static_cast<double>(now.toSecsSinceEpoch() + 600)},
                     {"nonce", queryValue(start, "nonce")},
                     {"email", "person@privaterelay.test"}};
  QUrlQuery query;
  query.addQueryItem("state", queryValue(start, "state"));
  query.addQueryItem("code", "apple-auth-code-secret");
  query.addQueryItem("identity_token", makeTestJWT(claims));
  // Encoded beforehand so that percent signs and delimiters in the text survive as data. An empty
  // user leaves the parameter out.
  if (!user.isEmpty()) query.addQueryItem("user", QString::fromLatin1(QUrl::toPercentEncoding(user)));
  QUrl url(QStringLiteral("zelvo://oauth/apple"));
  url.setQuery(query);
  return url;
}

// The same for the session the runner was last asked to open.
inline QUrl appleReturn(const FakeRedirectReceiver& runner, const QDateTime& now, const QString& sub = "apple-sub-1",
                        const QString& user = {}) {
  // The runner must have recorded a start already, since last() needs a non-empty list.
  return appleReturn(runner.starts.last().authorizationURL, now, sub, user);
}
