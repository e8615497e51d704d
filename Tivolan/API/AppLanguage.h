#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class AppSettings;

// The language the application speaks, independent of the system's.
class AppLanguage {
  Q_GADGET

 public:
  // Raw values are the languages' own names; they are what "appLanguage" stores.
  enum Value {
    simplifiedChinese,   // zh-Hans
    traditionalChinese,  // zh-Hant
    english,             // en
    // As QML names them: QML reads only enum keys that begin with a capital.
    SimplifiedChinese = simplifiedChinese,
    TraditionalChinese = traditionalChinese,
    English = english,
  };
  Q_ENUM(Value)

  constexpr AppLanguage(Value value) : m_value(value) {}  // NOLINT: implicit like an enum case

  static const std::array<AppLanguage, 3> allCases;

  // The case whose raw value equals `rawValue` exactly.
  static std::optional<AppLanguage> fromRawValue(const QString& rawValue);
  // The stored choice when it is a raw value, else the best match among the system languages.
  static AppLanguage current(const AppSettings& settings);
  static AppLanguage current(const AppSettings& settings, const QStringList& systemLanguages);
  // First identifier that names one of the languages (case-sensitive; "_" read as "-"), else English.
  static AppLanguage from(const QStringList& systemLanguages);
  // The system's preferred languages, most preferred first.
  static QStringList preferredSystemLanguages();

  Value value() const { return m_value; }
  QString rawValue() const;
  // "zh-Hans", "zh-Hant" or "en".
  QString resourceDirectory() const;
  // The compiled translation resource of the language, or empty when it is not in the program.
  QString bundle() const;
  // The locale used for number and date formats in this language.
  QString localeName() const;
  // "zh-CN", "zh-TW" or "en": the language tag the service's pages and calls take.
  QString serviceTag() const;

  constexpr bool operator==(const AppLanguage&) const = default;

 private:
  Value m_value;
};
