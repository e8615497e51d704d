/*
 * Turns an ID token's payload into typed claims and checks them against what the sign-in expects.
 * decode only reads, so a caller has to run validate on the result before relying on it.
 */
#include "SignIn/IDTokenClaims.h"

#include "SignIn/JWTPayload.h"
#include "SignIn/ThirdPartyAuthError.h"

#include <cmath>

namespace {

template <typename T>
T required(const std::optional<T>& value, const char* name) {
  if (!value) throw ThirdPartyAuthError::idTokenInvalid(QStringLiteral("缺少 ") + QLatin1String(name));
  return *value;
}

}  // namespace

IDTokenClaims IDTokenClaims::decode(const QString& jwt) {
  const nlohmann::json claims = JWTPayload::decode(jwt, QString());
  IDTokenClaims result;
  // These four must be present, and a missing one is named in the error; the optional claims that
  // follow stay empty when absent.
  result.iss = required(JWTPayload::text(claims, "iss"), "iss");
  result.aud = required(JWTPayload::text(claims, "aud"), "aud");
  result.sub = required(JWTPayload::text(claims, "sub"), "sub");
  result.exp = required(JWTPayload::seconds(claims, "exp"), "exp");
  result.iat = JWTPayload::seconds(claims, "iat");
  result.nonce = JWTPayload::text(claims, "nonce");
  result.email = JWTPayload::text(claims, "email");
  result.name = JWTPayload::text(claims, "name");
  return result;
}

void IDTokenClaims::validate(const QStringList& validIssuers, const QString& expectedAudience,
                             const std::optional<QString>& expectedNonce, const QDateTime& now,
                             double tolerance) const {
  if (!validIssuers.contains(iss)) throw ThirdPartyAuthError::idTokenInvalid(QStringLiteral("iss 非法: ") + iss);
  if (aud != expectedAudience) {
    throw ThirdPartyAuthError::idTokenInvalid(QStringLiteral("aud 与本 App 的 Client ID 不一致"));
  }
  // With exp 1000 and a tolerance of 60, the token is accepted at 1059.999 seconds and refused
  // from 1060 on.
  if (static_cast<double>(now.toMSecsSinceEpoch()) / 1000.0 >= exp + tolerance) {
    throw ThirdPartyAuthError::idTokenInvalid(
        QStringLiteral("已过期 (exp=%1)").arg(static_cast<qint64>(std::floor(exp))));
  }
  // When a nonce is expected, a token without one fails as well, since an empty optional differs
  // from any text.
  if (expectedNonce && nonce != expectedNonce) {
    throw ThirdPartyAuthError::idTokenInvalid(QStringLiteral("nonce 不匹配"));
  }
}
