#pragma once

#include "SignIn/AppleUserCacheStoring.h"

class AppSettings;

// The cache in "thirdParty.apple.user" as {"sub": …, "user": …}. Logout keeps it.
class UserDefaultsAppleUserCache final : public AppleUserCacheStoring {
 public:
  explicit UserDefaultsAppleUserCache(AppSettings& defaults) : m_defaults(defaults) {}

  std::optional<QString> loadRawUser(const QString& sub) override;
  void saveRawUser(const QString& rawUser, const QString& sub) override;

 private:
  AppSettings& m_defaults;
};
