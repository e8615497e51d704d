#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class KeychainManager;

// The stable device id (kept in the keychain) and the machine's display name, sent with sign-in
// and phone-binding requests.
class DeviceIdentity {
 public:
  using DeviceNameProvider = std::function<QString()>;

  explicit DeviceIdentity(std::shared_ptr<KeychainManager> keychain,
                          DeviceNameProvider deviceNameProvider = defaultDeviceName);

  // Created on first need and stored. While the keychain fails, one id is kept for the
  // process instead of minting a new one per call; an unreadable stored id is never overwritten.
  // Main thread: calls that overlap agree on the id they mint.
  QCoro::Task<QString> did();
  QString deviceName() const { return m_deviceNameProvider(); }

  // The machine's pretty name when the system has one, else its host name.
  static QString defaultDeviceName();

 private:
  std::shared_ptr<KeychainManager> m_keychain;
  DeviceNameProvider m_deviceNameProvider;
  std::optional<QString> m_unsavedID;
};
