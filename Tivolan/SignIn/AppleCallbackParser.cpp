/*
 * Recognises the sign-in return link and takes the identity token out of it. The route is checked
 * first, then a reported error, then the state and last the token, and the first check that fails
 * throws. Nothing is kept between calls.
 */
#include "SignIn/AppleCallbackParser.h"

#include "Common/QueryItems.h"
#include "SignIn/ThirdPartyAuthError.h"

namespace {

const QString returnRoute = QStringLiteral("zelvo://oauth/apple");

QString routePath(const QUrl& url) {
  // Compared in decoded form. One trailing slash is dropped, so "/apple/" becomes "/apple", while
  // "/apple//" becomes "/apple/" and does not match; a lone "/" stays.
  QString path = url.path(QUrl::FullyDecoded);
  if (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  return path;
}

}  // namespace

bool AppleCallbackParser::matches(const QUrl& url) {
  if (url.scheme().isEmpty() || url.host().isEmpty()) return false;
  return url.scheme().toLower() == u"zelvo" && url.host().toLower() == u"oauth" && routePath(url) == u"/apple";
}

AppleCallback AppleCallbackParser::parse(const QUrl& url, const std::optional<QString>& expectedState) {
  // The same route test as in matches(), split into three steps so that each error can name the
  // part that was wrong; "-" stands for an empty one.
  if (url.scheme().toLower() != u"zelvo") {
    throw ThirdPartyAuthError::appleCallbackMalformed(QStringLiteral("回跳 scheme 不是 zelvo (实际 ") +
                                                      (url.scheme().isEmpty() ? QStringLiteral("-") : url.scheme()) +
                                                      u')');
  }
  if (url.host().toLower() != u"oauth") {
    throw ThirdPartyAuthError::appleCallbackMalformed(QStringLiteral("回跳路由不是 ") + returnRoute +
                                                      QStringLiteral(" (host=") +
                                                      (url.host().isEmpty() ? QStringLiteral("-") : url.host()) + u')');
  }
  if (routePath(url) != u"/apple") {
    const QString path = url.path(QUrl::FullyDecoded);
    throw ThirdPartyAuthError::appleCallbackMalformed(QStringLiteral("回跳路由不是 ") + returnRoute +
                                                      QStringLiteral(" (path=") +
                                                      (path.isEmpty() ? QStringLiteral("-") : path) + u')');
  }
  const auto value = [&](const char* name) { return QueryItems::value(url, QLatin1String(name)); };
  if (const auto error = value("error"); error && !error->isEmpty()) {
    // A cancel gets its own error, so callers can tell it from a failed authorization.
    if (*error == u"user_cancelled") throw ThirdPartyAuthError::userCancelled();
    throw ThirdPartyAuthError::appleAuthorizationFailed(*error, value("error_description"));
  }
  const auto state = value("state");
  // A missing or empty state is refused even when the caller expects none.
  if (!state || state->isEmpty()) throw ThirdPartyAuthError::appleCallbackMalformed(QStringLiteral("缺少 state"));
  if (expectedState && *expectedState != *state) throw ThirdPartyAuthError::appleStateMismatch();
  std::optional<QString> token = value("identity_token");
  // The second name is tried only when the first is absent; an identity_token that is present but
  // empty ends in the error below.
  if (!token) token = value("id_token");
  if (!token || token->isEmpty()) {
    throw ThirdPartyAuthError::appleCallbackMalformed(QStringLiteral("缺少 identity_token"));
  }
  AppleCallback callback{*token, std::nullopt, std::nullopt};
  // Only the length is passed on; it stays unset without a code and is 0 for an empty one.
  if (const auto code = value("code")) callback.codeLength = static_cast<int>(code->size());
  if (const auto user = value("user"); user && !user->isEmpty()) callback.rawUser = *user;
  return callback;
}
