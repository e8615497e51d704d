/*
 * Keeps keychain items in a hash keyed by service and account. The coroutine methods only forward
 * to plain methods, which take the mutex, look for an injected failure and then work on the hash,
 * so a forced failure never changes the stored items. The public fields let a test seed items,
 * force statuses and read the counters.
 */
#pragma once

#include "API/KeychainBackend.h"

#include <QHash>
#include <QPair>

#include <mutex>
#include <optional>

// Keychain back end in memory for tests. Each operation can be made to fail with a status. Calls
// answer at once: their tasks are ready when they return.
class InMemoryKeychainBackend final : public KeychainBackend {
 public:
  using ItemKey = QPair<QString, QString>;  // service, account

  QCoro::Task<ReadResult> read(QString service, QString account) override { co_return readBlocking(service, account); }

  QCoro::Task<std::int32_t> write(QString service, QString account, QByteArray data) override {
    co_return writeNow(service, account, data);
  }

  QCoro::Task<std::int32_t> remove(QString service, QString account) override { co_return removeNow(service, account); }

  ReadResult readBlocking(const QString& service, const QString& account) override {
    std::lock_guard lock(m_mutex);
    // Counted before the failure check, so failed reads count too; writes do the same.
    ++readCount;
    if (failReads) return {*failReads, {}};
    const auto it = items.constFind({service, account});
    if (it == items.cend()) return {KeychainStatus::itemNotFound, {}};
    return {KeychainStatus::success, *it};
  }

  std::int32_t writeNow(const QString& service, const QString& account, const QByteArray& data) {
    std::lock_guard lock(m_mutex);
    ++writeCount;
    if (failWrites) return *failWrites;
    // Replaces the data already stored under the same key.
    items.insert({service, account}, data);
    return KeychainStatus::success;
  }

  std::int32_t removeNow(const QString& service, const QString& account) {
    std::lock_guard lock(m_mutex);
    if (failRemoves) return *failRemoves;
    // QHash::remove returns how many entries went, so removing an absent item reports
    // itemNotFound.
    return items.remove({service, account}) > 0 ? KeychainStatus::success : KeychainStatus::itemNotFound;
  }

  QHash<ItemKey, QByteArray> items;
  // While set, every read returns this status, even for an item that exists; resetting it restores
  // normal answers. The two below do the same for writes and removals.
  std::optional<std::int32_t> failReads;
  std::optional<std::int32_t> failWrites;
  std::optional<std::int32_t> failRemoves;
  int readCount = 0;
  int writeCount = 0;

 private:
  // Held only inside the methods. Code that touches the public fields directly does so without the
  // lock.
  std::mutex m_mutex;
};
