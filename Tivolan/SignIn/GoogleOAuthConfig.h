#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

// Sign-in with Google as the bundle configures it. `make` throws ThirdPartyAuthError::configMissing.
struct GoogleOAuthConfig {
  QString clientID;
  QString callbackScheme;  // the reversed client id, registered in the bundle's URL types
  QString redirectURI;     // starts with callbackScheme + ":"
  QStringList scopes;      // openid, email, profile

  static GoogleOAuthConfig make(const QVariantMap& info);
  // Every URL scheme the bundle registers, in order.
  static QStringList urlSchemes(const QVariantMap& info);
  // The scheme Google redirects an installed application's client id to.
  static QString expectedCallbackScheme(const QString& clientID);
  // A text value of the bundle, trimmed; none when missing, not text or empty.
  static std::optional<QString> bundleText(const QVariantMap& info, const QString& key);

  bool operator==(const GoogleOAuthConfig&) const = default;
};
