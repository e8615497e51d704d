/*
 * Maps the three supported languages to the different spellings used by settings, resources,
 * locales and the service, and picks the one in use. A stored choice wins if it matches a raw
 * value exactly; otherwise the system's list is searched in order of preference, with English as
 * the last resort.
 */
#include "API/AppLanguage.h"

#include "API/AppSettings.h"

#include <QFile>
#include <QLocale>

const std::array<AppLanguage, 3> AppLanguage::allCases{simplifiedChinese, traditionalChinese, english};

QString AppLanguage::rawValue() const {
  switch (m_value) {
    case simplifiedChinese: return QStringLiteral("简体中文");
    case traditionalChinese:
      return QStringLiteral("繁体中文");  // simplified characters on purpose: the stored raw value
    case english: return QStringLiteral("English");
  }
  return {};
}

QString AppLanguage::resourceDirectory() const {
  switch (m_value) {
    case simplifiedChinese: return QStringLiteral("zh-Hans");
    case traditionalChinese: return QStringLiteral("zh-Hant");
    case english: return QStringLiteral("en");
  }
  return {};
}

QString AppLanguage::bundle() const {
  QString name = resourceDirectory();
  // Resource files are named with underscores: "zh-Hant" gives ":/i18n/tivolan_zh_Hant.qm".
  name.replace(u'-', u'_');
  const QString path = QStringLiteral(":/i18n/tivolan_%1.qm").arg(name);
  return QFile::exists(path) ? path : QString();
}

QString AppLanguage::localeName() const {
  switch (m_value) {
    case simplifiedChinese: return QStringLiteral("zh_CN");
    case traditionalChinese: return QStringLiteral("zh_TW");
    case english: return QStringLiteral("en_US");
  }
  return {};
}

QString AppLanguage::serviceTag() const {
  switch (m_value) {
    case simplifiedChinese: return QStringLiteral("zh-CN");
    case traditionalChinese: return QStringLiteral("zh-TW");
    case english: return QStringLiteral("en");
  }
  return QStringLiteral("en");
}

std::optional<AppLanguage> AppLanguage::fromRawValue(const QString& rawValue) {
  // The raw values double as the storage format, so changing one makes choices already saved under
  // it unreadable, and current() then falls back to the system languages.
  for (const auto language : allCases) {
    if (language.rawValue() == rawValue) return language;
  }
  return std::nullopt;
}

AppLanguage AppLanguage::current(const AppSettings& settings) { return current(settings, preferredSystemLanguages()); }

AppLanguage AppLanguage::current(const AppSettings& settings, const QStringList& systemLanguages) {
  if (const auto stored = settings.text(AppSettings::Key::appLanguage)) {
    if (const auto language = fromRawValue(*stored)) return *language;
  }
  return from(systemLanguages);
}

// The user's order decides, not the order of the tests: "fr-FR", "zh_HK", "en-US" skips French and
// gives Traditional Chinese. Script prefixes also cover longer forms such as "zh-Hans-HK", but
// region forms must match whole, so "zh-SG" is passed over for the next entry.
AppLanguage AppLanguage::from(const QStringList& systemLanguages) {
  for (QString identifier : systemLanguages) {
    identifier.replace(u'_', u'-');
    if (identifier.startsWith(u"zh-Hans") || identifier == u"zh-CN" || identifier == u"zh") return simplifiedChinese;
    if (identifier.startsWith(u"zh-Hant") || identifier == u"zh-TW" || identifier == u"zh-HK" ||
        identifier == u"zh-MO") {
      return traditionalChinese;
    }
    if (identifier.startsWith(u"en")) return english;
  }
  return english;
}

QStringList AppLanguage::preferredSystemLanguages() { return QLocale::system().uiLanguages(); }
