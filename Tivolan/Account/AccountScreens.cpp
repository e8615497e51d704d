/*
 * Creates the models behind the password and phone binding screens from dependencies shared by all
 * of them. Each call builds a new model for the given owner, while the area code list is loaded
 * once, with this object. A successful phone binding flows back through the model's signal into
 * the settings, from where storedBoundPhone() reads it later.
 */
#include "Account/AccountScreens.h"

#include "API/APIClient.h"
#include "API/AppSettings.h"
#include "API/KeychainTextProvider.h"
#include "Account/AreaCodeStore.h"
#include "Account/PasswordSettingModel.h"
#include "Account/PhoneBindService.h"
#include "Account/PhoneBindViewModel.h"
#include "Account/ProfileViewModel.h"

#include <QPointer>

// Profile, settings, clock and analytics are held by reference and must outlive this object.
AccountScreens::AccountScreens(ProfileViewModel& profile, AppSettings& settings, Clock& clock,
                               AnalyticsServiceProtocol& analytics, std::shared_ptr<KeychainManaging> keychain,
                               PhoneBindServiceFactory phoneBindService, std::function<AppLanguage()> languageProvider,
                               QObject* parent)
    : QObject(parent),
      m_profile(profile),
      m_settings(settings),
      m_clock(clock),
      m_analytics(analytics),
      m_keychain(std::move(keychain)),
      m_phoneBindService(std::move(phoneBindService)),
      m_languageProvider(std::move(languageProvider)),
      m_areaCodes(std::make_unique<AreaCodeStore>(settings)) {}

// Defined here because the header only forward-declares AreaCodeStore, and unique_ptr needs the
// complete type to delete it.
AccountScreens::~AccountScreens() = default;

std::shared_ptr<PhoneBindServiceProtocol> AccountScreens::defaultPhoneBindService(
    std::shared_ptr<DeviceIdentity> device) {
  // The client is new on each call, but it is built on the shared session.
  auto client = std::make_shared<APIClient>(AppConfig{}, APIClient::sharedSession());
  return std::make_shared<PhoneBindService>(std::move(client), std::move(device), QStringLiteral("app"));
}

PasswordSettingModel* AccountScreens::makePasswordModel(QObject* owner) {
  return new PasswordSettingModel(PasswordSettingModel::modeFor(m_settings), m_profile, m_settings, m_clock, owner);
}

PhoneBindViewModel* AccountScreens::makePhoneBindModel(QObject* owner) {
  // An empty factory gives the model a null service instead of calling an empty std::function,
  // which would throw.
  auto* model = new PhoneBindViewModel(m_phoneBindService ? m_phoneBindService() : nullptr, *m_areaCodes, &m_analytics,
                                       m_languageProvider,
                                       keychainTextProvider(m_keychain, KeychainManaging::Key::token), m_clock, owner);
  // The slot captures the settings rather than `this`, so it does not depend on this object still
  // existing. With the model as context, the connection ends with the model.
  AppSettings* settings = &m_settings;
  // The screen's own record of the bound number, shown on its next opening.
  QObject::connect(model, &PhoneBindViewModel::bound, model,
                   [model, settings](PhoneBindViewModel::SubmitOutcome outcome) {
                     if (outcome != PhoneBindViewModel::SubmitOutcome::bound) return;
                     const QString phone = model->e164Phone();
                     // An empty number is not stored, so it cannot wipe the one from an earlier
                     // binding.
                     if (!phone.isEmpty()) settings->setText(AppSettings::Key::phoneBindBoundPhone, phone);
                   });
  return model;
}

QString AccountScreens::storedBoundPhone() const {
  return m_settings.text(AppSettings::Key::phoneBindBoundPhone).value_or(QString());
}
