/*
 * Holds the chosen language in memory for QML and writes each assignment to the settings. The
 * starting value comes from those settings and the system's language list.
 */
#include "API/SettingsViewModel.h"

#include "API/AppSettings.h"
#include "API/AppVersion.h"

SettingsViewModel::SettingsViewModel(AppSettings& settings, QObject* parent)
    : SettingsViewModel(settings, AppLanguage::preferredSystemLanguages(), parent) {}

SettingsViewModel::SettingsViewModel(AppSettings& settings, const QStringList& systemLanguages, QObject* parent)
    : QObject(parent),
      m_settings(settings),
      m_currentLanguage(AppLanguage::current(settings, systemLanguages)),
      m_appVersion(AppVersion::shortVersion()) {}

void SettingsViewModel::setCurrentLanguage(AppLanguage::Value language) {
  // Compared before the member is overwritten; afterwards the two would be equal and no signal
  // would go out.
  const bool changed = language != m_currentLanguage.value();
  m_currentLanguage = language;
  m_settings.setText(AppSettings::Key::appLanguage, m_currentLanguage.rawValue());
  if (changed) emit currentLanguageChanged();
}

QVariantList SettingsViewModel::supportedLanguages() const {
  QVariantList list;
  for (const auto language : AppLanguage::allCases) list.append(static_cast<int>(language.value()));
  return list;
}
