#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The payload of Apple's identity token. `decode` and `validate` throw ThirdPartyAuthError::idTokenInvalid.
struct AppleIDTokenClaims {
  QString iss;
  QString aud;  // a list's first element when Apple sends a list
  QString sub;
  double exp = 0;
  std::optional<double> iat;
  std::optional<QString> nonce;
  std::optional<QString> email;
  std::optional<bool> emailVerified;
  std::optional<bool> isPrivateEmail;

  static AppleIDTokenClaims decode(const QString& jwt);
  void validate(const QString& expectedIssuer, const QString& expectedAudience,
                const std::optional<QString>& expectedNonce, const QDateTime& now, double tolerance) const;
};
