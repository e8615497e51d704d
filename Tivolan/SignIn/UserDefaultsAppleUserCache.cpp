/*
 * Keeps Apple's raw user text in one settings entry, stored as JSON with its account's `sub`.
 * There is a single slot, so saving for a second account replaces the first one's entry.
 */
#include "SignIn/UserDefaultsAppleUserCache.h"

#include "API/AppSettings.h"

#include "API/JsonFields.h"

std::optional<QString> UserDefaultsAppleUserCache::loadRawUser(const QString& sub) {
  const auto stored = m_defaults.text(AppSettings::Key::thirdPartyAppleUser);
  if (!stored || stored->isEmpty()) return std::nullopt;
  // An entry without its account (or unreadable) cannot be matched to anyone.
  const auto entry = JsonFields::parseObject(stored->toUtf8());
  // A missing `sub` reads as no value, which differs even from an empty argument.
  if (!entry || JsonFields::text(*entry, "sub") != sub) return std::nullopt;
  const QString user = JsonFields::text(*entry, "user").value_or(QString());
  if (user.isEmpty()) return std::nullopt;
  return user;
}

void UserDefaultsAppleUserCache::saveRawUser(const QString& rawUser, const QString& sub) {
  const nlohmann::json entry{{"sub", sub.toStdString()}, {"user", rawUser.toStdString()}};
  m_defaults.setText(AppSettings::Key::thirdPartyAppleUser, QString::fromUtf8(JsonFields::compactText(entry)));
}
