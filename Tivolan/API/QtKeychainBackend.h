#pragma once

#include "API/KeychainBackend.h"

// The platform keychain through QtKeychain (macOS Keychain, the Secret Service on Linux).
// Never falls back to plain-text storage. Each call waits for its job in a local event loop on the
// application thread (calls from other threads are handed over there and wait), so it is synchronous
// like the platform keychain.
class QtKeychainBackend final : public KeychainBackend {
 public:
  ReadResult read(const QString& service, const QString& account) override;
  std::int32_t write(const QString& service, const QString& account, const QByteArray& data) override;
  std::int32_t remove(const QString& service, const QString& account) override;
};
