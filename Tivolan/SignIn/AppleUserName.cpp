#include "SignIn/AppleUserName.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

std::optional<QString> AppleUserName::displayName(const std::optional<QString>& rawUser) {
  if (!rawUser) return std::nullopt;
  const QJsonDocument document = QJsonDocument::fromJson(rawUser->toUtf8());
  if (!document.isObject()) return std::nullopt;
  const QJsonValue name = document.object().value(QLatin1String("name"));
  if (!name.isObject()) return std::nullopt;
  QStringList parts;
  for (const char* key : {"firstName", "lastName"}) {
    const QJsonValue part = name.toObject().value(QLatin1String(key));
    if (!part.isString()) continue;
    const QString text = part.toString().trimmed();
    if (!text.isEmpty()) parts.append(text);
  }
  if (parts.isEmpty()) return std::nullopt;
  return parts.join(u' ');
}
