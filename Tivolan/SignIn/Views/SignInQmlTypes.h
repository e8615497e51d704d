#pragma once

#include "SignIn/AuthViewModel.h"

#include <QtQml/qqml.h>

// The sign-in view model by name, so the sheet's pages declare it and compare its steps by name
// (`AuthViewModel.EmailLogin`); the composition root makes the one instance.
struct AuthViewModelForeign {
  Q_GADGET
  QML_FOREIGN(AuthViewModel)
  QML_NAMED_ELEMENT(AuthViewModel)
  QML_UNCREATABLE("created by the app")
};
