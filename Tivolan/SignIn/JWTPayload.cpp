#include "SignIn/JWTPayload.h"

#include "SignIn/ThirdPartyAuthError.h"

#include <QJsonDocument>

QJsonObject JWTPayload::decode(const QString& jwt, const QString& prefix) {
  const QStringList parts = jwt.split(u'.', Qt::KeepEmptyParts);
  if (parts.size() != 3) {
    throw ThirdPartyAuthError::idTokenInvalid(prefix + QStringLiteral("JWT 不是三段结构 (%1 段)").arg(parts.size()));
  }
  QString middle = parts[1];
  middle.replace(u'-', u'+').replace(u'_', u'/');
  while (middle.size() % 4 != 0) middle.append(u'=');
  const auto decoded = QByteArray::fromBase64Encoding(middle.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) {
    throw ThirdPartyAuthError::idTokenInvalid(prefix + QStringLiteral("payload 不是合法 base64url"));
  }
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(*decoded, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    throw ThirdPartyAuthError::idTokenInvalid(prefix + QStringLiteral("payload 不是合法 JSON"));
  }
  return document.object();
}

std::optional<QString> JWTPayload::text(const QJsonObject& claims, const char* name) {
  const QJsonValue value = claims.value(QLatin1String(name));
  if (!value.isString()) return std::nullopt;
  return value.toString();
}

std::optional<double> JWTPayload::seconds(const QJsonObject& claims, const char* name) {
  const QJsonValue value = claims.value(QLatin1String(name));
  if (!value.isDouble()) return std::nullopt;
  return value.toDouble();
}
