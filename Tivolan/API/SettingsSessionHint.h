#pragma once

#include "API/KeychainSessionHint.h"

#include <memory>

class AppSettings;

// The hint in the application's settings. Shares the store, since keychain stores (and the
// keychain tasks they start) may outlive the object that made them.
class SettingsSessionHint final : public KeychainSessionHint {
 public:
  explicit SettingsSessionHint(std::shared_ptr<AppSettings> settings);

  std::optional<bool> holdsSession() const override;
  void setHoldsSession(bool value) override;
  bool privacyAgreed() const override;

 private:
  std::shared_ptr<AppSettings> m_settings;
};
