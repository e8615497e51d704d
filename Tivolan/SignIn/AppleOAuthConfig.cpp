/*
 * Builds the Apple sign-in settings from bundle values and derives the authorize request's query
 * from them. Each value is checked in turn, and the first bad one throws with a message naming its
 * key, so a returned config is complete. The query builder does no checks of its own and relies on
 * that.
 */
#include "SignIn/AppleOAuthConfig.h"

#include "SignIn/GoogleOAuthConfig.h"
#include "SignIn/ThirdPartyAuthError.h"

namespace {
const QString appleScheme = QStringLiteral("zelvo");
}  // namespace

AppleOAuthConfig AppleOAuthConfig::make(const QVariantMap& info, const OAuthEndpoints& endpoints) {
  const auto serviceID = GoogleOAuthConfig::bundleText(info, QStringLiteral("AppleServiceID"));
  if (!serviceID) throw ThirdPartyAuthError::configMissing(QStringLiteral("Info.plist 缺少 AppleServiceID"));
  if (serviceID->contains(QStringLiteral("://"))) {
    throw ThirdPartyAuthError::configMissing(
        QStringLiteral("AppleServiceID 应是 Services ID (如 com.rindle.computer), 不是 URL"));
  }
  const auto redirectURI = GoogleOAuthConfig::bundleText(info, QStringLiteral("AppleRedirectURI"));
  if (!redirectURI) throw ThirdPartyAuthError::configMissing(QStringLiteral("Info.plist 缺少 AppleRedirectURI"));
  // Lower-casing is for the comparison only; the configured text is kept as written, since it goes
  // into the request unchanged.
  if (!redirectURI->toLower().startsWith(QStringLiteral("https://"))) {
    throw ThirdPartyAuthError::configMissing(QStringLiteral("AppleRedirectURI 必须是 https (当前 ") + *redirectURI +
                                             u')');
  }
  const auto authorizeText = GoogleOAuthConfig::bundleText(info, QStringLiteral("AppleAuthorizeURL"));
  const QUrl authorizeURL(authorizeText.value_or(QString()), QUrl::StrictMode);
  // The host must be the one in the endpoints, so another https host is refused. Scheme and host
  // ignore case, as URLs do; the path is not compared.
  if (!authorizeText || !authorizeURL.isValid() || authorizeURL.scheme().compare(u"https", Qt::CaseInsensitive) != 0 ||
      authorizeURL.host().isEmpty() || authorizeURL.host().compare(endpoints.appleHost, Qt::CaseInsensitive) != 0) {
    throw ThirdPartyAuthError::configMissing(QStringLiteral("Info.plist 缺少或非法 AppleAuthorizeURL (应为 ") +
                                             endpoints.appleAuthorizeURL + u')');
  }
  const QStringList schemes = GoogleOAuthConfig::urlSchemes(info);
  // The match is exact: a bundle that registers "Zelvo" is rejected here, before any sign-in
  // starts.
  if (!schemes.contains(appleScheme, Qt::CaseSensitive)) {
    throw ThirdPartyAuthError::configMissing(QStringLiteral("CFBundleURLTypes 里没有 zelvo (当前: ") +
                                             schemes.join(u',') + u')');
  }
  return {*serviceID, *redirectURI, appleScheme, authorizeURL, {QStringLiteral("name"), QStringLiteral("email")}};
}

QList<QPair<QString, QString>> AppleAuthorizeURLBuilder::queryItems(const AppleOAuthConfig& config,
                                                                    const QString& state, const QString& nonce) {
  // Values are plain text, not percent-encoded: the scopes become "name email" with a real space.
  // Apple requires form_post when scopes are requested, so its answer is posted to redirectURI.
  return {{QStringLiteral("client_id"), config.serviceID},
          {QStringLiteral("redirect_uri"), config.redirectURI},
          {QStringLiteral("response_type"), QStringLiteral("code id_token")},
          {QStringLiteral("response_mode"), QStringLiteral("form_post")},
          {QStringLiteral("scope"), config.scopes.join(u' ')},
          {QStringLiteral("state"), state},
          {QStringLiteral("nonce"), nonce}};
}
