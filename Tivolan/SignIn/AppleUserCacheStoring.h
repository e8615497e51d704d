#pragma once

#include <QString>

#include <optional>

// Apple sends the person's name only on the first authorization; it is kept so later sign-ins
// can send it again. Each entry belongs to one Apple account (the token's `sub`): a name is never
// handed out for another account.
class AppleUserCacheStoring {
 public:
  virtual ~AppleUserCacheStoring() = default;
  // The stored text when it was stored for `sub`; none when missing, empty or another account's.
  virtual std::optional<QString> loadRawUser(const QString& sub) = 0;
  virtual void saveRawUser(const QString& rawUser, const QString& sub) = 0;
};
