/*
 * Reads the middle part of a three-part token as a JSON object and offers typed lookups in it that
 * give nothing when a claim doesn't fit.
 */
#include "SignIn/JWTPayload.h"

#include "API/JsonFields.h"
#include "SignIn/ThirdPartyAuthError.h"

#include <QStringList>

nlohmann::json JWTPayload::decode(const QString& jwt, const QString& prefix) {
  const QStringList parts = jwt.split(u'.', Qt::KeepEmptyParts);
  if (parts.size() != 3) {
    throw ThirdPartyAuthError::idTokenInvalid(prefix + QStringLiteral("JWT 不是三段结构 (%1 段)").arg(parts.size()));
  }
  QString middle = parts[1];
  // Base64url is changed to the standard alphabet and its dropped padding restored: a part of 6
  // characters gets two '='. Decoding then stops at a foreign character instead of skipping it.
  middle.replace(u'-', u'+').replace(u'_', u'/');
  while (middle.size() % 4 != 0) middle.append(u'=');
  const auto decoded = QByteArray::fromBase64Encoding(middle.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) {
    throw ThirdPartyAuthError::idTokenInvalid(prefix + QStringLiteral("payload 不是合法 base64url"));
  }
  auto claims = JsonFields::parseObject(*decoded);
  if (!claims) throw ThirdPartyAuthError::idTokenInvalid(prefix + QStringLiteral("payload 不是合法 JSON"));
  return std::move(*claims);
}

std::optional<QString> JWTPayload::text(const nlohmann::json& claims, const char* name) {
  return JsonFields::text(claims, name);
}

std::optional<double> JWTPayload::seconds(const nlohmann::json& claims, const char* name) {
  const auto it = claims.find(name);
  // A number written as text, such as "1700000000", counts as absent.
  if (it == claims.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}
