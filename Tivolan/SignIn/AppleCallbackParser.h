#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The relay page's return "zelvo://oauth/apple?…", parsed. The code itself is not kept.
struct AppleCallback {
  QString identityToken;  // never empty
  std::optional<QString> rawUser;
  std::optional<int> codeLength;
};

namespace AppleCallbackParser {

// Scheme and host compared without case, the path exactly ("/apple", one trailing "/" allowed).
bool matches(const QUrl& url);
// Throws ThirdPartyAuthError; the error is looked at before the state, which is compared only
// when one is expected.
AppleCallback parse(const QUrl& url, const std::optional<QString>& expectedState);

}  // namespace AppleCallbackParser
