/*
 * Extracts a display name from Apple's user JSON, giving none at the first level that is missing
 * or malformed.
 */
#include "SignIn/AppleUserName.h"

#include "API/JsonFields.h"

#include <QStringList>

std::optional<QString> AppleUserName::displayName(const std::optional<QString>& rawUser) {
  if (!rawUser) return std::nullopt;
  const auto user = JsonFields::parseObject(rawUser->toUtf8());
  if (!user) return std::nullopt;
  const auto name = user->find("name");
  if (name == user->end() || !name->is_object()) return std::nullopt;
  QStringList parts;
  for (const char* key : {"firstName", "lastName"}) {
    const auto part = JsonFields::text(*name, key);
    // A missing or blank part is skipped, so " Ada " with an empty last name gives "Ada".
    if (!part) continue;
    const QString text = part->trimmed();
    if (!text.isEmpty()) parts.append(text);
  }
  if (parts.isEmpty()) return std::nullopt;
  return parts.join(u' ');
}
