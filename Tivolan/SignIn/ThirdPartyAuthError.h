#pragma once

#include <QString>

#include <exception>
#include <optional>

// Every way a browser sign-in can fail. `localizationKey` is what the toast shows (none for a
// cancellation, which ends silently); `detail` is for diagnostic lines and never holds a secret.
class ThirdPartyAuthError : public std::exception {
 public:
  enum class Kind {
    configMissing,
    callbackMalformed,
    authorizationDenied,
    tokenExchangeFailed,
    network,
    decodingFailed,
    idTokenInvalid,
    appleAuthorizationFailed,
    appleCallbackMalformed,
    userCancelled,
    stateMismatch,
    timeout,
    appleStateMismatch,
  };

  static ThirdPartyAuthError configMissing(QString reason) { return {Kind::configMissing, std::move(reason)}; }
  static ThirdPartyAuthError callbackMalformed(QString reason) { return {Kind::callbackMalformed, std::move(reason)}; }
  static ThirdPartyAuthError authorizationDenied(QString code, std::optional<QString> description);
  static ThirdPartyAuthError tokenExchangeFailed(int status, std::optional<QString> code,
                                                 std::optional<QString> description);
  static ThirdPartyAuthError network(int code, QString message);
  static ThirdPartyAuthError decodingFailed(QString reason) { return {Kind::decodingFailed, std::move(reason)}; }
  static ThirdPartyAuthError idTokenInvalid(QString reason) { return {Kind::idTokenInvalid, std::move(reason)}; }
  static ThirdPartyAuthError appleAuthorizationFailed(QString code, std::optional<QString> description);
  static ThirdPartyAuthError appleCallbackMalformed(QString reason) {
    return {Kind::appleCallbackMalformed, std::move(reason)};
  }
  static ThirdPartyAuthError userCancelled() { return {Kind::userCancelled, {}}; }
  static ThirdPartyAuthError stateMismatch() { return {Kind::stateMismatch, {}}; }
  static ThirdPartyAuthError timeout() { return {Kind::timeout, {}}; }
  static ThirdPartyAuthError appleStateMismatch() { return {Kind::appleStateMismatch, {}}; }

  Kind kind() const { return m_kind; }
  // The text payload: reason, or the provider's error code.
  const QString& reason() const { return m_text; }
  const QString& code() const { return m_text; }
  const std::optional<QString>& description() const { return m_description; }
  std::optional<QString> optionalCode() const { return m_optionalCode; }
  int status() const { return m_number; }
  int networkCode() const { return m_number; }
  const QString& message() const { return m_text; }

  std::optional<QString> localizationKey() const;
  QString detail() const;
  // "key — detail", "silent" standing in for a missing key, as the failure lines print it.
  QString logText() const;
  const char* what() const noexcept override;

  bool operator==(const ThirdPartyAuthError& other) const;

 private:
  ThirdPartyAuthError(Kind kind, QString text) : m_kind(kind), m_text(std::move(text)) {}

  Kind m_kind;
  QString m_text;
  std::optional<QString> m_description;
  std::optional<QString> m_optionalCode;
  int m_number = 0;
  mutable QByteArray m_what;
};
