#include "API/APIErrorMessageMapper.h"

#include <QCoreApplication>

namespace APIErrorMessageMapper {

const std::map<std::string, const char*>& codeKeyMap() {
  static const std::map<std::string, const char*> map{
      //% "Incorrect e-mail or password."
      {"bad_credentials", QT_TRID_NOOP("apiError.bad_credentials")},
      //% "The sign-in could not be verified. Please try again."
      {"oauth_token_invalid", QT_TRID_NOOP("apiError.oauth_token_invalid")},
      //% "Your session has expired. Please sign in again."
      {"token_invalid", QT_TRID_NOOP("apiError.token_invalid")},
      //% "Please sign in first."
      {"unauthorized", QT_TRID_NOOP("apiError.unauthorized")},
      //% "You are not allowed to do this."
      {"forbidden", QT_TRID_NOOP("apiError.forbidden")},
      //% "The verification code is wrong or has expired."
      {"bad_code", QT_TRID_NOOP("apiError.bad_code")},
      //% "The sign-in request has expired. Please try again."
      {"bad_nonce", QT_TRID_NOOP("apiError.bad_nonce")},
      //% "This account already exists."
      {"duplicate", QT_TRID_NOOP("apiError.duplicate")},
      //% "This is your only sign-in method and cannot be removed."
      {"last_login", QT_TRID_NOOP("apiError.last_login")},
      //% "The password reset link has expired. Please request a new code."
      {"reset_token_invalid", QT_TRID_NOOP("apiError.reset_token_invalid")},
      //% "This kind of request is not supported."
      {"bad_type", QT_TRID_NOOP("apiError.bad_type")},
      //% "This account has been disabled."
      {"account_disabled", QT_TRID_NOOP("apiError.account_disabled")},
      //% "Not found."
      {"not_found", QT_TRID_NOOP("apiError.not_found")},
      //% "This action is not allowed."
      {"bad_action", QT_TRID_NOOP("apiError.bad_action")},
      //% "The request could not be read by the server. Please update the app."
      {"decrypt_failed", QT_TRID_NOOP("apiError.decrypt_failed")},
      //% "The request was not signed. Please update the app."
      {"missing_signature", QT_TRID_NOOP("apiError.missing_signature")},
      //% "The request signature is invalid. Please update the app."
      {"bad_signature", QT_TRID_NOOP("apiError.bad_signature")},
      //% "Your computer's clock is off. Please set the correct time and try again."
      {"expired_timestamp", QT_TRID_NOOP("apiError.expired_timestamp")},
      //% "Please check what you entered."
      {"validation_error", QT_TRID_NOOP("apiError.validation_error")},
      //% "The service has a problem. Please try again later."
      {"internal_error", QT_TRID_NOOP("apiError.internal_error")},
      //% "Too many attempts. Please wait a moment and try again."
      {"too_many_requests", QT_TRID_NOOP("apiError.too_many_requests")},
  };
  return map;
}

std::optional<QString> localized(const APIError& error) {
  const auto& map = codeKeyMap();
  const auto it = map.find(error.error);
  if (it == map.end()) return std::nullopt;
  const QString text = qtTrId(it->second);
  if (text.isEmpty() || text == QLatin1String(it->second)) return std::nullopt;
  return text;
}

}  // namespace APIErrorMessageMapper
