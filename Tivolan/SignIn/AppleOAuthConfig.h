#pragma once

#include "SignIn/OAuthEndpoints.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

// Sign-in with Apple as the bundle configures it. `make` throws ThirdPartyAuthError::configMissing.
struct AppleOAuthConfig {
  QString serviceID;    // client_id of the request, audience of the token
  QString redirectURI;  // the service's relay page (https)
  QString callbackScheme;
  QUrl authorizeURL;
  QStringList scopes;  // name, email

  static AppleOAuthConfig make(const QVariantMap& info, const OAuthEndpoints& endpoints);

  bool operator==(const AppleOAuthConfig&) const = default;
};

namespace AppleAuthorizeURLBuilder {

QList<QPair<QString, QString>> queryItems(const AppleOAuthConfig& config, const QString& state, const QString& nonce);

}  // namespace AppleAuthorizeURLBuilder
