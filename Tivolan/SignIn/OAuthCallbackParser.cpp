/*
 * Takes the authorization code out of a redirect URL, checking for a reported error, then the
 * state, then the code.
 */
#include "SignIn/OAuthCallbackParser.h"

#include "Common/QueryItems.h"
#include "SignIn/ThirdPartyAuthError.h"

QString OAuthCallbackParser::parse(const QUrl& url, const std::optional<QString>& expectedState) {
  if (!url.isValid()) throw ThirdPartyAuthError::callbackMalformed(QStringLiteral("URL 无法解析"));
  // Read before the state, so a refusal is reported even if the redirect carries none.
  if (const auto error = QueryItems::value(url, QStringLiteral("error"))) {
    if (*error == u"access_denied") throw ThirdPartyAuthError::userCancelled();
    throw ThirdPartyAuthError::authorizationDenied(*error, QueryItems::value(url, QStringLiteral("error_description")));
  }
  const auto state = QueryItems::value(url, QStringLiteral("state"));
  // Required even when no state is expected; only the comparison is optional.
  if (!state) throw ThirdPartyAuthError::callbackMalformed(QStringLiteral("缺少 state"));
  if (expectedState && *expectedState != *state) throw ThirdPartyAuthError::stateMismatch();
  const auto code = QueryItems::value(url, QStringLiteral("code"));
  if (!code || code->isEmpty()) throw ThirdPartyAuthError::callbackMalformed(QStringLiteral("缺少 code"));
  return *code;
}
