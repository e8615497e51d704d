#pragma once

#include "API/SettingsViewModel.h"
#include "Account/TicketViewModel.h"
#include "App/ShellScreens.h"

#include <QtQml/qqml.h>

// Makes the types the window and its root view take known to QML by name, without changing the
// libraries that hold them.
struct SettingsViewModelForeign {
  Q_GADGET
  QML_FOREIGN(SettingsViewModel)
  QML_NAMED_ELEMENT(SettingsViewModel)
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
