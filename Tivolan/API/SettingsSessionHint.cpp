#include "API/SettingsSessionHint.h"

#include "API/AppSettings.h"

SettingsSessionHint::SettingsSessionHint(std::shared_ptr<AppSettings> settings) : m_settings(std::move(settings)) {}

std::optional<bool> SettingsSessionHint::holdsSession() const {
  return m_settings->optionalBool(AppSettings::Key::authKeychainHoldsSession);
}

void SettingsSessionHint::setHoldsSession(bool value) {
  m_settings->setBool(AppSettings::Key::authKeychainHoldsSession, value);
  // "May hold" is on disk before the token is written, so a crash in between cannot hide a stored
  // session. A lost "none" only costs one read, so it waits for the settings' own write and keeps
  // the file write off a start that found nothing.
  if (value) m_settings->sync();
}

bool SettingsSessionHint::privacyAgreed() const { return m_settings->boolValue(AppSettings::Key::hasAgreedPrivacy); }
