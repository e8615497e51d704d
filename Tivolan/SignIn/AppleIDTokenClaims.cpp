/*
 * Turns an Apple identity token into a claims struct, then compares it with what the caller
 * expected. Decoding throws when iss, aud, sub or exp is missing and leaves the other claims
 * empty. Validation is a second, separate call: until it has run, nothing has compared the issuer,
 * audience, expiry or nonce.
 */
#include "SignIn/AppleIDTokenClaims.h"

#include "SignIn/JWTPayload.h"
#include "SignIn/ThirdPartyAuthError.h"

#include <cmath>

namespace {

template <typename T>
T required(const std::optional<T>& value, const char* name) {
  if (!value) throw ThirdPartyAuthError::idTokenInvalid(QStringLiteral("Apple JWT 缺少 ") + QLatin1String(name));
  return *value;
}

// For ["a", "b"] this gives "a". An empty list, or one whose first element is not a string, gives
// none, which decode() reports as a missing aud.
std::optional<QString> audience(const nlohmann::json& claims) {
  if (const auto text = JWTPayload::text(claims, "aud")) return text;
  const auto it = claims.find("aud");
  if (it != claims.end() && it->is_array() && !it->empty() && it->front().is_string())
    return QString::fromStdString(it->front().get<std::string>());
  return std::nullopt;
}

// Accepts true, 1 and "true" alike. Anything else, such as "TRUE" or null, gives none rather than
// false, so "not stated" stays distinct from "no".
std::optional<bool> truth(const nlohmann::json& claims, const char* name) {
  const auto it = claims.find(name);
  if (it == claims.end()) return std::nullopt;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  if (it->is_string()) {
    if (*it == "true") return true;
    if (*it == "false") return false;
  }
  return std::nullopt;
}

}  // namespace

AppleIDTokenClaims AppleIDTokenClaims::decode(const QString& jwt) {
  const nlohmann::json claims = JWTPayload::decode(jwt, QStringLiteral("Apple "));
  AppleIDTokenClaims result;
  result.iss = required(JWTPayload::text(claims, "iss"), "iss");
  result.aud = required(audience(claims), "aud");
  result.sub = required(JWTPayload::text(claims, "sub"), "sub");
  result.exp = required(JWTPayload::seconds(claims, "exp"), "exp");
  result.iat = JWTPayload::seconds(claims, "iat");
  result.nonce = JWTPayload::text(claims, "nonce");
  result.email = JWTPayload::text(claims, "email");
  result.emailVerified = truth(claims, "email_verified");
  result.isPrivateEmail = truth(claims, "is_private_email");
  return result;
}

void AppleIDTokenClaims::validate(const QString& expectedIssuer, const QString& expectedAudience,
                                  const std::optional<QString>& expectedNonce, const QDateTime& now,
                                  double tolerance) const {
  if (iss != expectedIssuer) throw ThirdPartyAuthError::idTokenInvalid(QStringLiteral("Apple iss 非法: ") + iss);
  if (aud != expectedAudience) {
    throw ThirdPartyAuthError::idTokenInvalid(QStringLiteral("Apple aud 与 Services ID 不一致 (aud=") + aud +
                                              QStringLiteral(", 期望 ") + expectedAudience + u')');
  }
  // Both sides are in seconds. With exp 1000 and tolerance 60, a clock at 1059.999 passes and 1060
  // is rejected.
  if (static_cast<double>(now.toMSecsSinceEpoch()) / 1000.0 >= exp + tolerance) {
    throw ThirdPartyAuthError::idTokenInvalid(
        QStringLiteral("Apple id_token 已过期 (exp=%1)").arg(static_cast<qint64>(std::floor(exp))));
  }
  // Without an expected nonce the check is skipped. With one, a token that has no nonce fails too,
  // because an empty optional never equals a filled one.
  if (expectedNonce && nonce != expectedNonce) {
    throw ThirdPartyAuthError::idTokenInvalid(QStringLiteral("Apple id_token 的 nonce 与本次请求不一致"));
  }
}
