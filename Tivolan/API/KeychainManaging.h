#pragma once

#include "API/KeychainError.h"

#include <qcoro/qcorotask.h>
#include <QString>

#include <cstdint>
#include <optional>

// The session part of the keychain store, as view models and the connection state machine hold it.
// Reads and writes are tasks that throw KeychainError on failure; awaiting them never runs a nested
// event loop. A caller that awaits one re-checks afterwards that what it serves is still current.
class KeychainManaging {
 public:
  // Accounts of the session items; the account text is the case name.
  enum class Key { token, uid, sessionKey };

  virtual ~KeychainManaging() = default;

  // Throws itemNotFound when there is no item.
  virtual QCoro::Task<QString> load(Key key) = 0;
  virtual QCoro::Task<> save(Key key, QString value) = 0;
  // Empty when there is no item.
  virtual QCoro::Task<std::optional<std::uint32_t>> loadSessionID() = 0;
  virtual QCoro::Task<> saveSessionID(std::uint32_t sessionID) = 0;
  // Erases token, uid, session key and session id (never the device id). Throws when an item
  // could not be removed, so a logout never reports success while secrets remain.
  virtual QCoro::Task<> clear() = 0;

  // load() for the one caller that must have the answer before it returns (restoring the session
  // at start-up): the read runs on the keychain queue while this thread waits without running its
  // event loop. Throws like load().
  virtual QString loadBlocking(Key key) = 0;
};

QString accountName(KeychainManaging::Key key);
