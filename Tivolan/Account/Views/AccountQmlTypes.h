#pragma once

#include "Account/AccountScreens.h"
#include "Account/MembershipViewModel.h"
#include "Account/PasswordSettingModel.h"
#include "Account/PhoneAreaCode.h"
#include "Account/PhoneBindViewModel.h"
#include "Account/ProfileMenuViewModel.h"
#include "Account/ProfileState.h"
#include "Account/ProfileViewModel.h"

#include <QtQml/qqml.h>

// The account area's view models and enums as QML knows them; the composition root creates them.
struct ProfileViewModelForeign {
  Q_GADGET
  QML_FOREIGN(ProfileViewModel)
  QML_NAMED_ELEMENT(ProfileViewModel)
  QML_UNCREATABLE("created by the app")
};
struct ProfileMenuViewModelForeign {
  Q_GADGET
  QML_FOREIGN(ProfileMenuViewModel)
  QML_NAMED_ELEMENT(ProfileMenuViewModel)
  QML_UNCREATABLE("created by the app")
};
struct ProfileMenuModelForeign {
  Q_GADGET
  QML_FOREIGN(ProfileMenuModel)
  QML_NAMED_ELEMENT(ProfileMenuModel)
  QML_UNCREATABLE("created by the menu view model")
};
struct MembershipViewModelForeign {
  Q_GADGET
  QML_FOREIGN(MembershipViewModel)
  QML_NAMED_ELEMENT(MembershipViewModel)
  QML_UNCREATABLE("created by the app")
};
struct PasswordSettingModelForeign {
  Q_GADGET
  QML_FOREIGN(PasswordSettingModel)
  QML_NAMED_ELEMENT(PasswordSettingModel)
  QML_UNCREATABLE("made by AccountScreens")
};
struct PhoneBindViewModelForeign {
  Q_GADGET
  QML_FOREIGN(PhoneBindViewModel)
  QML_NAMED_ELEMENT(PhoneBindViewModel)
  QML_UNCREATABLE("made by AccountScreens")
};
struct AccountScreensForeign {
  Q_GADGET
  QML_FOREIGN(AccountScreens)
  QML_NAMED_ELEMENT(AccountScreens)
  QML_UNCREATABLE("created by the app")
};
// The profile state reaches QML as an enumeration only (ProfileState.LoggedInSubscribed): a gadget
// registered under a capitalised name would be a value type, and value type names must begin in
// lower case. MembershipState is named by the shared controls module, below the features.
namespace ProfileStateForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(ProfileState)
QML_NAMED_ELEMENT(ProfileState)
}  // namespace ProfileStateForeign

struct PhoneAreaCodeForeign {
  Q_GADGET
  QML_FOREIGN(PhoneAreaCode)
  QML_VALUE_TYPE(phoneAreaCode)
};
