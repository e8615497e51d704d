#pragma once

// The app's toast fed by the sign-in view model, as the app's wiring feeds it.
#include "Controls/ToastChannel.h"
#include "SignIn/AuthViewModel.h"

#include <QObject>

inline void feedToasts(AuthViewModel& auth, ToastChannel& toasts) {
  QObject::connect(&auth, &AuthViewModel::toastRequested, &toasts,
                   qOverload<const QString&, ToastType>(&ToastChannel::show));
  QObject::connect(&auth, &AuthViewModel::clearToastRequested, &toasts, &ToastChannel::clear);
}
