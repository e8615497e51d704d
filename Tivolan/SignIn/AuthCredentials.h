#pragma once

#include <QString>

// The three forms of the sign-in sheet. Every field is what the user typed, untrimmed.
struct LoginCredentials {
  QString email;
  QString password;
  QString verificationCode;
  bool operator==(const LoginCredentials&) const = default;
};

struct RegisterCredentials {
  QString email;
  QString verificationCode;
  QString invitationCode;  // optional; bound after the sign-in by the shell
  bool operator==(const RegisterCredentials&) const = default;
};

struct ForgotPasswordCredentials {
  QString email;
  QString verificationCode;
  QString newPassword;
  QString confirmPassword;

  // E-mail (spaces and tabs trimmed) and code present, a new password of 6 to 20 characters as
  // the user sees them, and the same password again.
  bool isValid() const;
  bool operator==(const ForgotPasswordCredentials&) const = default;
};
