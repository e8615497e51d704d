#pragma once

#include "SignIn/ThirdPartyProvider.h"

#include <QString>

#include <optional>

// What a finished browser sign-in hands to the service's sign-in call.
struct ThirdPartyCredential {
  ThirdPartyProvider provider = ThirdPartyProvider::google;
  QString nonce;  // sent in this sign-in's authorization request; empty when none was held
  std::optional<QString> googleIDToken;
  std::optional<QString> appleIdentityToken;
  std::optional<QString> appleRawUser;  // Apple's `user` JSON, from this authorization or the cache
  std::optional<QString> accountHint;   // display name or masked e-mail, never the full address

  bool operator==(const ThirdPartyCredential&) const = default;
};
