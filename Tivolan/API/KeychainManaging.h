#pragma once

#include "API/KeychainError.h"

#include <QString>

#include <cstdint>
#include <optional>

// The session part of the keychain store, as view models and the connection state machine hold it.
// Every operation is synchronous and throws KeychainError on failure.
class KeychainManaging {
 public:
  // Accounts of the session items; the account text is the case name.
  enum class Key { token, uid, sessionKey };

  virtual ~KeychainManaging() = default;

  // Throws itemNotFound when there is no item.
  virtual QString load(Key key) = 0;
  virtual void save(Key key, const QString& value) = 0;
  // Empty when there is no item.
  virtual std::optional<std::uint32_t> loadSessionID() = 0;
  virtual void saveSessionID(std::uint32_t sessionID) = 0;
  // Erases token, uid, session key and session id (never the device id). Throws when an item
  // could not be removed, so a logout never reports success while secrets remain.
  virtual void clear() = 0;
};

QString accountName(KeychainManaging::Key key);
