#pragma once

#include "API/AppLanguage.h"
#include "API/ToastMessage.h"

#include <QtQml/qqml.h>

// The foundation's types as every screen names them: `AppLanguage.English`, `ToastMessage.Error`,
// and toast messages as typed values.
namespace AppLanguageForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(AppLanguage)
QML_NAMED_ELEMENT(AppLanguage)
}  // namespace AppLanguageForeign

// Registered like a namespace for its enum: a gadget's own name must be lower case.
namespace ToastMessageForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(ToastMessage)
QML_NAMED_ELEMENT(ToastMessage)
}  // namespace ToastMessageForeign

struct ToastMessageValueForeign {
  Q_GADGET
  QML_FOREIGN(ToastMessage)
  QML_VALUE_TYPE(toastMessage)
};
