#pragma once

#include "API/AppLanguage.h"

#include <QObject>
#include <QString>
#include <QVariantList>

class AppSettings;

// The model behind the language page and the About page.
class SettingsViewModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(
      AppLanguage::Value currentLanguage READ currentLanguage WRITE setCurrentLanguage NOTIFY currentLanguageChanged)
  Q_PROPERTY(QString currentLanguageRawValue READ currentLanguageRawValue NOTIFY currentLanguageChanged)
  // "zh-Hans", "zh-Hant" or "en": what views that name regions or pick localized pictures go by.
  Q_PROPERTY(QString currentLanguageTag READ currentLanguageTag NOTIFY currentLanguageChanged)
  Q_PROPERTY(QVariantList supportedLanguages READ supportedLanguages CONSTANT)
  Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
  Q_PROPERTY(QString appDisplayName READ appDisplayName CONSTANT)

 public:
  explicit SettingsViewModel(AppSettings& settings, QObject* parent = nullptr);
  SettingsViewModel(AppSettings& settings, const QStringList& systemLanguages, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(SettingsViewModel)

  AppLanguage::Value currentLanguage() const { return m_currentLanguage.value(); }
  AppLanguage language() const { return m_currentLanguage; }
  // Stores the raw value on every assignment, the unchanged value included.
  void setCurrentLanguage(AppLanguage::Value language);
  QString currentLanguageRawValue() const { return m_currentLanguage.rawValue(); }
  QString currentLanguageTag() const { return m_currentLanguage.resourceDirectory(); }
  QVariantList supportedLanguages() const;
  QString appVersion() const { return m_appVersion; }
  QString appDisplayName() const { return QStringLiteral("Tivolan"); }

  Q_INVOKABLE static QString rawValue(AppLanguage::Value language) { return AppLanguage(language).rawValue(); }

 signals:
  void currentLanguageChanged();

 private:
  AppSettings& m_settings;
  AppLanguage m_currentLanguage;
  QString m_appVersion;
};
