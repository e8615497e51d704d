#include "API/SettingsSessionHint.h"

#include "API/AppSettings.h"

SettingsSessionHint::SettingsSessionHint(std::shared_ptr<AppSettings> settings) : m_settings(std::move(settings)) {}

std::optional<bool> SettingsSessionHint::holdsSession() const {
  return m_settings->optionalBool(AppSettings::Key::authKeychainHoldsSession);
}

void SettingsSessionHint::setHoldsSession(bool value) {
  m_settings->setBool(AppSettings::Key::authKeychainHoldsSession, value);
  // On disk before the keychain changes, so a crash in between cannot leave the hint behind the token.
  m_settings->sync();
}

bool SettingsSessionHint::privacyAgreed() const { return m_settings->boolValue(AppSettings::Key::hasAgreedPrivacy); }
