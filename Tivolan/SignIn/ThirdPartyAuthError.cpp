/*
 * Builds the sign-in errors and turns them into a toast key, a diagnostic text and a log line. An
 * error is a kind plus a few shared slots (text, description, optional code, number), and the kind
 * decides what a slot means. The factories fill the slots, and the two switches read them back by
 * kind, so a new kind needs a case in both.
 */
#include "SignIn/ThirdPartyAuthError.h"

#include "API/TextTrim.h"

namespace {

const QString separator = QStringLiteral(" \u2014 ");

QString withDescription(QString text, const std::optional<QString>& description) {
  // A description that is present but empty still adds the separator; only an absent one leaves
  // the text as it was.
  if (description) text += separator + *description;
  return text;
}

}  // namespace

ThirdPartyAuthError ThirdPartyAuthError::authorizationDenied(QString code, std::optional<QString> description) {
  ThirdPartyAuthError error{Kind::authorizationDenied, std::move(code)};
  error.m_description = std::move(description);
  return error;
}

ThirdPartyAuthError ThirdPartyAuthError::appleAuthorizationFailed(QString code, std::optional<QString> description) {
  ThirdPartyAuthError error{Kind::appleAuthorizationFailed, std::move(code)};
  error.m_description = std::move(description);
  return error;
}

// The provider's code goes into the optional slot, so a reply without one stays distinct from an
// empty one. The text slot is left empty, and code() therefore returns nothing useful for this
// kind; optionalCode() has it.
ThirdPartyAuthError ThirdPartyAuthError::tokenExchangeFailed(int status, std::optional<QString> code,
                                                             std::optional<QString> description) {
  ThirdPartyAuthError error{Kind::tokenExchangeFailed, {}};
  error.m_number = status;
  error.m_optionalCode = std::move(code);
  error.m_description = std::move(description);
  return error;
}

// The number slot holds the network code here and the HTTP status in tokenExchangeFailed, so read
// it only after looking at the kind.
ThirdPartyAuthError ThirdPartyAuthError::network(int code, QString message) {
  ThirdPartyAuthError error{Kind::network, std::move(message)};
  error.m_number = code;
  return error;
}

// Several kinds share a key: a timeout reads as a network error, and Apple's variants reuse the
// general texts. Only userCancelled maps to no key.
std::optional<QString> ThirdPartyAuthError::localizationKey() const {
  switch (m_kind) {
    case Kind::configMissing: return QStringLiteral("thirdParty.configMissing");
    case Kind::callbackMalformed:
    case Kind::appleCallbackMalformed: return QStringLiteral("thirdParty.callbackMalformed");
    case Kind::authorizationDenied:
    case Kind::appleAuthorizationFailed: return QStringLiteral("thirdParty.authorizationDenied");
    case Kind::tokenExchangeFailed: return QStringLiteral("thirdParty.tokenExchangeFailed");
    case Kind::network:
    case Kind::timeout: return QStringLiteral("authVM.networkError");
    case Kind::decodingFailed: return QStringLiteral("thirdParty.unexpected");
    case Kind::idTokenInvalid: return QStringLiteral("thirdParty.idTokenInvalid");
    case Kind::userCancelled: return std::nullopt;
    case Kind::stateMismatch:
    case Kind::appleStateMismatch: return QStringLiteral("thirdParty.stateMismatch");
  }
  return std::nullopt;
}

QString ThirdPartyAuthError::detail() const {
  switch (m_kind) {
    case Kind::configMissing: return QStringLiteral("config missing: ") + m_text;
    case Kind::callbackMalformed: return QStringLiteral("callback malformed: ") + m_text;
    case Kind::authorizationDenied:
      return withDescription(QStringLiteral("authorization denied: ") + m_text, m_description);
    case Kind::tokenExchangeFailed:
      // Status 400 with code "invalid_grant" gives "token exchange failed: HTTP 400
      // invalid_grant"; without a code a dash takes its place.
      return withDescription(QStringLiteral("token exchange failed: HTTP %1 %2")
                                 .arg(m_number)
                                 .arg(m_optionalCode.value_or(QStringLiteral("-"))),
                             m_description);
    // The message is appended after the number is filled in, so a percent sign in it is not taken
    // for a placeholder.
    case Kind::network: return QStringLiteral("network error: %1 ").arg(m_number) + m_text;
    case Kind::decodingFailed: return QStringLiteral("decoding failed: ") + m_text;
    case Kind::idTokenInvalid: return QStringLiteral("id token invalid: ") + m_text;
    case Kind::appleAuthorizationFailed:
      return withDescription(QStringLiteral("apple authorization denied: ") + m_text, m_description);
    case Kind::appleCallbackMalformed: return QStringLiteral("apple callback malformed: ") + m_text;
    case Kind::userCancelled: return QStringLiteral("user cancelled");
    case Kind::stateMismatch: return QStringLiteral("state mismatch");
    case Kind::timeout: return QStringLiteral("timeout");
    case Kind::appleStateMismatch: return QStringLiteral("apple state mismatch");
  }
  return {};
}

// The detail carries what the provider sent (an error code and its description from the return
// URL or a reply), so it is escaped and cut before it becomes a log line.
QString ThirdPartyAuthError::logText() const {
  // A cancellation, having no key, prints as "silent — user cancelled".
  return localizationKey().value_or(QStringLiteral("silent")) + separator + TextTrim::forLog(detail());
}

// The bytes are kept in a member because the returned pointer must outlive this call. It holds
// until the next what() on this object or the object's end.
const char* ThirdPartyAuthError::what() const noexcept {
  m_what = detail().toUtf8();
  return m_what.constData();
}

// The buffer behind what() is left out, so having called it does not make equal errors differ.
bool ThirdPartyAuthError::operator==(const ThirdPartyAuthError& other) const {
  return m_kind == other.m_kind && m_text == other.m_text && m_description == other.m_description &&
         m_optionalCode == other.m_optionalCode && m_number == other.m_number;
}
