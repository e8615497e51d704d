#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QString>

#include <cstdint>

// Status codes in the keychain's vocabulary: 0 is success, the missing item has its own code,
// anything else is a back-end failure code.
namespace KeychainStatus {
inline constexpr std::int32_t success = 0;
inline constexpr std::int32_t itemNotFound = -25300;
// The keychain queue stopped (the application is quitting) before the call was answered.
inline constexpr std::int32_t queueStopped = -25291;
}  // namespace KeychainStatus

// The secret storage under the keychain store: generic-password items addressed by service and account.
// Calls are awaited; none of them runs the caller's event loop.
class KeychainBackend {
 public:
  struct ReadResult {
    std::int32_t status = KeychainStatus::success;
    QByteArray data;
  };

  virtual ~KeychainBackend() = default;

  virtual QCoro::Task<ReadResult> read(QString service, QString account) = 0;
  // Creates or replaces the item in one step: when the write fails, the previous item is untouched.
  virtual QCoro::Task<std::int32_t> write(QString service, QString account, QByteArray data) = 0;
  // Removing a missing item reports itemNotFound.
  virtual QCoro::Task<std::int32_t> remove(QString service, QString account) = 0;
  // The one synchronous read: done elsewhere while the calling thread waits without running
  // its event loop.
  virtual ReadResult readBlocking(const QString& service, const QString& account) = 0;
};
