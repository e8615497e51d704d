#pragma once

#include "API/AppLanguage.h"
#include "API/SettingsViewModel.h"

#include <QtQml/qqml.h>

// Makes the foundation types known to QML by name, without changing the library that holds them.
struct SettingsViewModelForeign {
  Q_GADGET
  QML_FOREIGN(SettingsViewModel)
  QML_NAMED_ELEMENT(SettingsViewModel)
  QML_UNCREATABLE("created by the app")
};

namespace AppLanguageForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(AppLanguage)
QML_NAMED_ELEMENT(AppLanguage)
}  // namespace AppLanguageForeign
