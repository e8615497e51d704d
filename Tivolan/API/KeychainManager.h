#pragma once

#include "API/KeychainBackend.h"
#include "API/KeychainManaging.h"
#include "API/KeychainSessionHint.h"

#include <QString>

#include <memory>

class KeychainQueue;

// Generic-password items under one service name. No cache: every call goes to the backend, except
// that with a session hint the token item is read only when the hint says one may be stored. Every
// write and erase of the token keeps that hint, so all stores given the same hint agree.
class KeychainManager final : public KeychainManaging {
 public:
  static constexpr auto defaultService = "com.tivolan.app";

  KeychainManager(QString service, std::shared_ptr<KeychainBackend> backend,
                  std::shared_ptr<KeychainSessionHint> sessionHint = nullptr);

  const QString& service() const { return m_service; }
  const QString& sessionIDAccount() const { return m_sessionIDAccount; }
  const QString& deviceIDAccount() const { return m_deviceIDAccount; }

  QCoro::Task<QString> load(Key key) override;
  QCoro::Task<> save(Key key, QString value) override;
  QCoro::Task<std::optional<std::uint32_t>> loadSessionID() override;
  QCoro::Task<> saveSessionID(std::uint32_t sessionID) override;
  QCoro::Task<> clear() override;
  QString loadBlocking(Key key) override;

  // Empty when there is no item.
  QCoro::Task<std::optional<QString>> loadDeviceID();
  QCoro::Task<> saveDeviceID(QString deviceID);

  // The serial queue ("com.tivolan.keychain") on which every platform keychain call runs, so
  // sign-in writes and logout erasing run one after another and off the main thread.
  static KeychainQueue& keychainQueue();

  // Decimal session-id text as stored: optional sign, digits only, 0...4294967295, "-" only with zero.
  static std::optional<std::uint32_t> parseSessionID(const QString& text);

 private:
  QCoro::Task<KeychainBackend::ReadResult> read(QString account);
  QCoro::Task<> replace(QString account, QString value, bool logWrite);
  QCoro::Task<std::int32_t> remove(QString account);
  // What a read of `key` does: every item but the token, and every item without a hint, is read
  // from the backend; the token as the hint says.
  KeychainSessionHint::TokenRead readPlan(Key key) const;
  // Records what a read found, unless the hint was recorded meanwhile (a sign-in or logout then
  // knows better than a read queued before it).
  void recordFound(const KeychainSessionHint::TokenRead& plan, std::int32_t status);

  QString m_service;
  QString m_sessionIDAccount = QStringLiteral("session_id");
  QString m_deviceIDAccount = QStringLiteral("device_did");
  std::shared_ptr<KeychainBackend> m_backend;
  std::shared_ptr<KeychainSessionHint> m_sessionHint;
};
