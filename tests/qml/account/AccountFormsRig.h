#pragma once

#include "API/AppSettings.h"
#include "Account/AccountScreens.h"
#include "Account/PasswordSettingModel.h"
#include "Account/PhoneBindViewModel.h"
#include "Account/ProfileViewModel.h"
#include "Platform/fake/FakeClock.h"

#include "support/FakeUserService.h"
#include "support/InMemoryKeychain.h"
#include "support/RecordingAnalytics.h"

#include <QObject>
#include <QTemporaryDir>

#include <memory>

// The account screens' real models, made as the profile page makes them (AccountScreens), over
// fake services; reached from QML as `rig`.
class AccountFormsRig : public QObject {
  Q_OBJECT

 public:
  // The password screen in change mode (a password is set) or set mode.
  Q_INVOKABLE PasswordSettingModel* passwordModel(bool changeMode) {
    m_settings.setBool(AppSettings::Key::authHasPassword, changeMode);
    return m_screens.makePasswordModel(nullptr);
  }
  Q_INVOKABLE PhoneBindViewModel* phoneBindModel() { return m_screens.makePhoneBindModel(nullptr); }

 private:
  QTemporaryDir m_dir;
  AppSettings m_settings{m_dir.filePath(QStringLiteral("settings.ini"))};
  FakeClock m_clock;
  FakeUserService m_users;
  RecordingAnalytics m_analytics;
  std::shared_ptr<InMemoryKeychain> m_keychain = std::make_shared<InMemoryKeychain>();
  ProfileViewModel m_profile{&m_users, m_keychain, nullptr, m_analytics, m_settings, m_clock};
  AccountScreens m_screens{m_profile,
                           m_settings,
                           m_clock,
                           m_analytics,
                           m_keychain,
                           nullptr,
                           [] { return AppLanguage(AppLanguage::english); }};
};
