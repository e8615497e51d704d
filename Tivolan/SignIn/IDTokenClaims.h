#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The payload of Google's ID token. `decode` and `validate` throw ThirdPartyAuthError::idTokenInvalid.
struct IDTokenClaims {
  QString iss;
  QString aud;
  QString sub;
  double exp = 0;  // seconds since 1970
  std::optional<double> iat;
  std::optional<QString> nonce;
  std::optional<QString> email;
  std::optional<QString> name;

  static IDTokenClaims decode(const QString& jwt);
  // Issuer among `validIssuers`, audience, expiry (with `tolerance` seconds) and, when one is
  // expected, the nonce. iat, sub, email and name are not checked.
  void validate(const QStringList& validIssuers, const QString& expectedAudience,
                const std::optional<QString>& expectedNonce, const QDateTime& now, double tolerance) const;
};
