#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The Google redirect back to the application: the authorization code, or the reason there is
// none (ThirdPartyAuthError). The state is compared only when one is expected.
namespace OAuthCallbackParser {

QString parse(const QUrl& url, const std::optional<QString>& expectedState);

}  // namespace OAuthCallbackParser
