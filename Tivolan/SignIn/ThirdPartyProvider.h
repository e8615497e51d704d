#pragma once

#include <QString>

// Who signs the user in through the browser.
enum class ThirdPartyProvider { google, apple };

// "google" / "apple".
inline QString rawValue(ThirdPartyProvider provider) {
  return provider == ThirdPartyProvider::google ? QStringLiteral("google") : QStringLiteral("apple");
}
// "Google" / "Apple", as diagnostic lines name them.
inline QString displayName(ThirdPartyProvider provider) {
  return provider == ThirdPartyProvider::google ? QStringLiteral("Google") : QStringLiteral("Apple");
}
