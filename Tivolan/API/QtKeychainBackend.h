#pragma once

#include "API/KeychainBackend.h"

// The platform keychain through QtKeychain (macOS Keychain, the Secret Service on Linux).
// Never falls back to plain-text storage. Every job is created, run and finished on the keychain
// queue's thread (QtKeychain's job executor and its D-Bus calls then stay on one thread with an
// event loop of its own); callers await the result or, for readBlocking, wait for it.
class QtKeychainBackend final : public KeychainBackend {
 public:
  QCoro::Task<ReadResult> read(QString service, QString account) override;
  QCoro::Task<std::int32_t> write(QString service, QString account, QByteArray data) override;
  QCoro::Task<std::int32_t> remove(QString service, QString account) override;
  ReadResult readBlocking(const QString& service, const QString& account) override;
};
