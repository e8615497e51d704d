/*
 * Assembles the provider addresses from build-time macros, deriving Apple's issuer and authorize
 * URL from one host.
 */
#include "SignIn/OAuthEndpoints.h"

#include "SignIn/SignInBuildSettings.h"

OAuthEndpoints OAuthEndpoints::build() {
  const QString googleIssuer = QStringLiteral(TIVOLAN_GOOGLE_ISSUER_HOST);
  const QString appleHost = QStringLiteral(TIVOLAN_APPLE_SIGNIN_HOST);
  // The values match the struct's fields by position, so both orders must change together.
  return {QUrl(QStringLiteral(TIVOLAN_GOOGLE_AUTHORIZATION_ENDPOINT)),
          QUrl(QStringLiteral(TIVOLAN_GOOGLE_TOKEN_ENDPOINT)),
          {googleIssuer, QStringLiteral("https://") + googleIssuer},
          appleHost,
          QStringLiteral("https://") + appleHost,
          QStringLiteral("https://") + appleHost + QStringLiteral("/auth/authorize")};
}
