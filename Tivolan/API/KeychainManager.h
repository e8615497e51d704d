#pragma once

#include "API/KeychainBackend.h"
#include "API/KeychainManaging.h"

#include <QString>

#include <memory>

class QThreadPool;

// Generic-password items under one service name. No cache: every call goes to the backend.
class KeychainManager final : public KeychainManaging {
 public:
  static constexpr auto defaultService = "com.tivolan.app";

  KeychainManager(QString service, std::shared_ptr<KeychainBackend> backend);

  const QString& service() const { return m_service; }
  const QString& sessionIDAccount() const { return m_sessionIDAccount; }
  const QString& deviceIDAccount() const { return m_deviceIDAccount; }

  QString load(Key key) override;
  void save(Key key, const QString& value) override;
  std::optional<std::uint32_t> loadSessionID() override;
  void saveSessionID(std::uint32_t sessionID) override;
  void clear() override;

  // Empty when there is no item.
  std::optional<QString> loadDeviceID();
  void saveDeviceID(const QString& deviceID);

  // The serial queue ("com.tivolan.keychain") on which sign-in writes and logout erasing run.
  static QThreadPool& keychainQueue();

  // Decimal session-id text as stored: optional sign, digits only, 0...4294967295, "-" only with zero.
  static std::optional<std::uint32_t> parseSessionID(const QString& text);

 private:
  KeychainBackend::ReadResult read(const QString& account);
  void replace(const QString& account, const QString& value, bool logWrite);
  std::int32_t remove(const QString& account);

  QString m_service;
  QString m_sessionIDAccount = QStringLiteral("session_id");
  QString m_deviceIDAccount = QStringLiteral("device_did");
  std::shared_ptr<KeychainBackend> m_backend;
};
