#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

// What ends at an entitlement deadline. The raw value is what the deadline's JSON form carries.
enum class EntitlementExpiryKind { member };

QString rawValue(EntitlementExpiryKind kind);
std::optional<EntitlementExpiryKind> entitlementExpiryKind(const QString& rawValue);

// The moment an entitlement ends (an absolute instant, kept in UTC) and what ends then.
struct EntitlementDeadline {
  Q_GADGET
  Q_PROPERTY(QDateTime expireAt MEMBER expireAt CONSTANT)

 public:
  QDateTime expireAt;
  EntitlementExpiryKind kind = EntitlementExpiryKind::member;

  bool operator==(const EntitlementDeadline& other) const { return expireAt == other.expireAt && kind == other.kind; }

  // {"expireAt": ISO 8601 UTC with milliseconds, "kind": raw value}.
  QJsonObject toJson() const;
  // Nothing when a key is missing, the date does not parse or the kind is unknown.
  static std::optional<EntitlementDeadline> fromJson(const QJsonObject& object);
};

Q_DECLARE_METATYPE(EntitlementDeadline)
