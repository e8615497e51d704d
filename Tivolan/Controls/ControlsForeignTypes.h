#pragma once

#include "API/AppLanguage.h"
#include "API/MembershipState.h"
#include "API/ToastMessage.h"
#include "Controls/ToastChannel.h"

#include <QtQml/qqml.h>

// The foundation's types as every screen names them: `AppLanguage.English`, `ToastMessage.Error`,
// `MembershipState.MemberActive`, toast messages as typed values, and the app's toast channel.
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

// The app's one toast, as the root view's overlay reads it.
struct ToastChannelForeign {
  Q_GADGET
  QML_FOREIGN(ToastChannel)
  QML_NAMED_ELEMENT(ToastChannel)
  QML_UNCREATABLE("made once by the composition root")
};

namespace MembershipStateForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(MembershipState)
QML_NAMED_ELEMENT(MembershipState)
}  // namespace MembershipStateForeign
