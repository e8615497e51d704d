#pragma once

#include <optional>

// Whether the keychain may hold a session token, kept beside the settings so that a start without a
// stored session never opens the secret store (on Linux that loads libsecret and GIO and may ask
// to unlock the login keyring). Not a secret: it only says whether to look.
class KeychainSessionHint {
 public:
  virtual ~KeychainSessionHint() = default;

  // Empty when never recorded: builds before the hint stored sessions without it.
  virtual std::optional<bool> holdsSession() const = 0;
  virtual void setHoldsSession(bool value) = 0;
  // Signing in is reachable only after the privacy consent, so without it no session was stored.
  virtual bool privacyAgreed() const = 0;

  // What a read of the token item does.
  struct TokenRead {
    bool touchBackend;  // ask the keychain; otherwise the answer is "no item"
    bool record;        // write what was found as the hint (only while it is still unrecorded)
  };
  static TokenRead tokenRead(std::optional<bool> holdsSession, bool privacyAgreed) {
    if (holdsSession) return {.touchBackend = *holdsSession, .record = false};
    // Unrecorded: a first launch has nothing to find; otherwise an earlier build may have stored one.
    return {.touchBackend = privacyAgreed, .record = true};
  }
};
