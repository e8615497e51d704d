#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Status codes in the keychain's vocabulary: 0 is success, the missing item has its own code,
// anything else is a back-end failure code.
namespace KeychainStatus {
inline constexpr std::int32_t success = 0;
inline constexpr std::int32_t itemNotFound = -25300;
}  // namespace KeychainStatus

// The secret storage under the keychain store: generic-password items addressed by service and account.
class KeychainBackend {
 public:
  struct ReadResult {
    std::int32_t status = KeychainStatus::success;
    QByteArray data;
  };

  virtual ~KeychainBackend() = default;

  virtual ReadResult read(const QString& service, const QString& account) = 0;
  // Creates or replaces the item in one step: when the write fails, the previous item is untouched.
  virtual std::int32_t write(const QString& service, const QString& account, const QByteArray& data) = 0;
  // Removing a missing item reports itemNotFound.
  virtual std::int32_t remove(const QString& service, const QString& account) = 0;
};
