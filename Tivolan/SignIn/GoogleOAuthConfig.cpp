/*
 * Builds the Google sign-in settings from the bundle's property map and refuses a set that doesn't
 * fit together. make reads the client id and redirect URI, derives the callback scheme from the
 * client id, then checks that the bundle registers that scheme and that the redirect URI uses it.
 * The first check that fails ends it with configMissing.
 */
#include "SignIn/GoogleOAuthConfig.h"

#include "SignIn/ThirdPartyAuthError.h"

namespace {

// The fixed suffix of Google's client ids for installed applications.
const QString clientIDDomain = QStringLiteral("apps.googleusercontent.com");

QString reversedLabels(const QString& domain) {
  QStringList labels = domain.split(u'.');
  std::reverse(labels.begin(), labels.end());
  return labels.join(u'.');
}

}  // namespace

std::optional<QString> GoogleOAuthConfig::bundleText(const QVariantMap& info, const QString& key) {
  const QVariant value = info.value(key);
  // The type is tested before conversion because QVariant would turn a number or boolean into
  // text.
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  const QString text = value.toString().trimmed();
  if (text.isEmpty()) return std::nullopt;
  return text;
}

QStringList GoogleOAuthConfig::urlSchemes(const QVariantMap& info) {
  QStringList schemes;
  const QVariant types = info.value(QStringLiteral("CFBundleURLTypes"));
  if (types.typeId() != QMetaType::QVariantList) return schemes;
  for (const QVariant& entry : types.toList()) {
    if (entry.typeId() != QMetaType::QVariantMap) continue;
    const QVariant list = entry.toMap().value(QStringLiteral("CFBundleURLSchemes"));
    // The schemes may come as a string list or as a list of variants. A variant list with one
    // non-text element is skipped whole, while the other entries still count.
    if (list.typeId() == QMetaType::QStringList) {
      schemes.append(list.toStringList());
      continue;
    }
    if (list.typeId() != QMetaType::QVariantList) continue;
    const QVariantList values = list.toList();
    if (!std::all_of(values.begin(), values.end(), [](const QVariant& v) { return v.typeId() == QMetaType::QString; }))
      continue;
    for (const QVariant& scheme : values) schemes.append(scheme.toString());
  }
  return schemes;
}

QString GoogleOAuthConfig::expectedCallbackScheme(const QString& clientID) {
  QString id = clientID;
  // "123-abc.apps.googleusercontent.com" is cut to "123-abc" and put behind the reversed domain:
  // "com.googleusercontent.apps.123-abc". An id without the suffix is used as it is.
  id.remove(QStringLiteral(".") + clientIDDomain);
  return reversedLabels(clientIDDomain) + u'.' + id;
}

GoogleOAuthConfig GoogleOAuthConfig::make(const QVariantMap& info) {
  const auto clientID = bundleText(info, QStringLiteral("GoogleOAuthClientID"));
  if (!clientID) throw ThirdPartyAuthError::configMissing(QStringLiteral("Info.plist 缺少 GoogleOAuthClientID"));
  const auto redirectURI = bundleText(info, QStringLiteral("GoogleOAuthRedirectURI"));
  if (!redirectURI) throw ThirdPartyAuthError::configMissing(QStringLiteral("Info.plist 缺少 GoogleOAuthRedirectURI"));
  const QString expected = expectedCallbackScheme(*clientID);
  const QStringList schemes = urlSchemes(info);
  if (!schemes.contains(expected, Qt::CaseSensitive)) {
    throw ThirdPartyAuthError::configMissing(QStringLiteral("CFBundleURLTypes 里没有 ") + expected +
                                             QStringLiteral(" (当前: ") + schemes.join(u',') + u')');
  }
  // The colon belongs to the comparison: without it a scheme ending in "1234" would pass where
  // "123" is expected.
  if (!redirectURI->startsWith(expected + u':')) {
    throw ThirdPartyAuthError::configMissing(QStringLiteral("GoogleOAuthRedirectURI 必须以回调 scheme 开头 (") +
                                             expected + QStringLiteral(":/oauth2redirect)"));
  }
  return {*clientID,
          expected,
          *redirectURI,
          {QStringLiteral("openid"), QStringLiteral("email"), QStringLiteral("profile")}};
}
