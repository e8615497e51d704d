#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// The providers' fixed addresses, as this build was configured (the providers' published values
// by default). Tests hand in loopback addresses instead.
struct OAuthEndpoints {
  QUrl googleAuthorizationEndpoint;
  QUrl googleTokenEndpoint;
  QStringList googleIssuers;  // the bare issuer host and the same with https://
  QString appleHost;          // the only host an Apple authorization URL may name
  QString appleIssuer;
  QString appleAuthorizeURL;  // quoted when the configured one is unusable

  static OAuthEndpoints build();
};
