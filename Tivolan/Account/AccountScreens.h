#pragma once

#include "API/AppLanguage.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class AnalyticsServiceProtocol;
class AppSettings;
class AreaCodeStore;
class Clock;
class DeviceIdentity;
class KeychainManaging;
class PasswordSettingModel;
class PhoneBindServiceProtocol;
class PhoneBindViewModel;
class ProfileViewModel;

// Makes the models of the screens the profile page pushes, one per shown screen and owned by it:
// the password screen and the phone binding screen. The composition root creates one.
class AccountScreens final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(AccountScreens)

 public:
  using PhoneBindServiceFactory = std::function<std::shared_ptr<PhoneBindServiceProtocol>()>;

  AccountScreens(ProfileViewModel& profile, AppSettings& settings, Clock& clock, AnalyticsServiceProtocol& analytics,
                 std::shared_ptr<KeychainManaging> keychain, PhoneBindServiceFactory phoneBindService,
                 std::function<AppLanguage()> languageProvider, QObject* parent = nullptr);
  ~AccountScreens() override;

  // The phone binding screen's own service: an API client of its own, channel "app".
  static std::shared_ptr<PhoneBindServiceProtocol> defaultPhoneBindService(std::shared_ptr<DeviceIdentity> device);

  // Mode from "auth.hasPassword" at this moment.
  Q_INVOKABLE PasswordSettingModel* makePasswordModel(QObject* owner);
  // A successful bind stores the number under "phoneBind.boundPhone" (it belongs to the device).
  Q_INVOKABLE PhoneBindViewModel* makePhoneBindModel(QObject* owner);
  // The number stored at the last successful bind on this device, "" when none.
  Q_INVOKABLE QString storedBoundPhone() const;

 private:
  ProfileViewModel& m_profile;
  AppSettings& m_settings;
  Clock& m_clock;
  AnalyticsServiceProtocol& m_analytics;
  std::shared_ptr<KeychainManaging> m_keychain;
  PhoneBindServiceFactory m_phoneBindService;
  std::function<AppLanguage()> m_languageProvider;
  std::unique_ptr<AreaCodeStore> m_areaCodes;
};
