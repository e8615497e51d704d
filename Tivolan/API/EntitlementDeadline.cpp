/*
 * Stores an entitlement deadline as a JSON object and reads it back. The two kind functions must
 * mirror each other, or a written deadline would not load again.
 */
#include "API/EntitlementDeadline.h"

QString rawValue(EntitlementExpiryKind kind) {
  switch (kind) {
    case EntitlementExpiryKind::member: return QStringLiteral("member");
  }
  return {};
}

std::optional<EntitlementExpiryKind> entitlementExpiryKind(const QString& rawValue) {
  if (rawValue == u"member") return EntitlementExpiryKind::member;
  return std::nullopt;
}

QJsonObject EntitlementDeadline::toJson() const {
  return {{QStringLiteral("expireAt"), expireAt.toUTC().toString(Qt::ISODateWithMs)},
          {QStringLiteral("kind"), rawValue(kind)}};
}

std::optional<EntitlementDeadline> EntitlementDeadline::fromJson(const QJsonObject& object) {
  const auto date = object.value(QStringLiteral("expireAt"));
  const auto kindText = object.value(QStringLiteral("kind"));
  if (!date.isString() || !kindText.isString()) return std::nullopt;
  const QDateTime expireAt = QDateTime::fromString(date.toString(), Qt::ISODateWithMs);
  const auto kind = entitlementExpiryKind(kindText.toString());
  // Either part failing rejects the whole object, so no half-filled deadline gets out.
  if (!expireAt.isValid() || !kind) return std::nullopt;
  // A time of 12:00 at +02:00 comes back as 10:00 UTC.
  return EntitlementDeadline{expireAt.toUTC(), *kind};
}
