#include "SignIn/UserDefaultsAppleUserCache.h"

#include "API/AppSettings.h"

#include <QJsonDocument>
#include <QJsonObject>

std::optional<QString> UserDefaultsAppleUserCache::loadRawUser(const QString& sub) {
  const auto stored = m_defaults.text(AppSettings::Key::thirdPartyAppleUser);
  if (!stored || stored->isEmpty()) return std::nullopt;
  // An entry without its account (or unreadable) cannot be matched to anyone.
  const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8());
  if (!document.isObject()) return std::nullopt;
  const QJsonObject entry = document.object();
  if (!entry.value(QLatin1String("sub")).isString() || entry.value(QLatin1String("sub")).toString() != sub)
    return std::nullopt;
  const QString user = entry.value(QLatin1String("user")).toString();
  if (user.isEmpty()) return std::nullopt;
  return user;
}

void UserDefaultsAppleUserCache::saveRawUser(const QString& rawUser, const QString& sub) {
  const QJsonObject entry{{QStringLiteral("sub"), sub}, {QStringLiteral("user"), rawUser}};
  m_defaults.setText(AppSettings::Key::thirdPartyAppleUser,
                     QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact)));
}
