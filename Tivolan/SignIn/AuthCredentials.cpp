/*
 * Checks the password-reset form locally; length is counted in graphemes, so a combined emoji
 * counts once.
 */
#include "SignIn/AuthCredentials.h"

#include "API/Graphemes.h"
#include "API/TextTrim.h"

bool ForgotPasswordCredentials::isValid() const {
  if (TextTrim::spacesAndTabs(email).isEmpty()) return false;
  if (verificationCode.isEmpty()) return false;
  const qsizetype length = Graphemes::count(newPassword);
  if (length < 6 || length > 20) return false;
  return confirmPassword == newPassword;
}
