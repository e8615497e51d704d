/*
 * Turns each profile toast into its translated text; a value outside the enum gives an empty
 * string.
 */
#include "Account/ProfileState.h"

QString ProfileToast::text(Value toast) {
  switch (toast) {
    case copyID: return qtTrId("profile.toastCopyID");
    case passwordSet: return qtTrId("profile.toastPasswordSet");
    case passwordChanged: return qtTrId("profile.toastPasswordChanged");
    case inviteLinkUnavailable: return qtTrId("profile.toastInviteLinkUnavailable");
  }
  return {};
}
