#pragma once

#include "API/AppLanguage.h"

#include <QMetaType>
#include <QObject>
#include <QString>

// A country calling code ("86", no "+") and its ISO 3166 region ("CN").
struct PhoneAreaCode {
  Q_GADGET
  Q_PROPERTY(QString code MEMBER code CONSTANT)
  Q_PROPERTY(QString country MEMBER country CONSTANT)

 public:
  QString code;
  QString country;

  const QString& id() const { return code; }
  // "area.XX" in the language's texts, else the platform's name of the region in that language.
  QString countryName(AppLanguage language) const;
  Q_INVOKABLE QString countryName(int language) const;

  bool operator==(const PhoneAreaCode&) const = default;
};

Q_DECLARE_METATYPE(PhoneAreaCode)
