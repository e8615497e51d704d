#pragma once

#include "API/AppLanguage.h"
#include "API/SettingsViewModel.h"
#include "Account/TicketViewModel.h"
#include "App/ShellScreens.h"
#include "SignIn/AuthViewModel.h"

#include <QtQml/qqml.h>

// Makes the types the window and its root view take known to QML by name, without changing the
// libraries that hold them.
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

struct AuthViewModelForeign {
  Q_GADGET
  QML_FOREIGN(AuthViewModel)
  QML_NAMED_ELEMENT(AuthViewModel)
  QML_UNCREATABLE("created by the app")
};

struct ShellScreensForeign {
  Q_GADGET
  QML_FOREIGN(ShellScreens)
  QML_NAMED_ELEMENT(ShellScreens)
  QML_UNCREATABLE("created by the app")
};

struct TicketViewModelForeign {
  Q_GADGET
  QML_FOREIGN(TicketViewModel)
  QML_NAMED_ELEMENT(TicketViewModel)
  QML_UNCREATABLE("created by the app on first use")
};
