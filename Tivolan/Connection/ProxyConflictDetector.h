#pragma once

#include <QRegularExpression>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class NetworkInterfaceList;
class SystemProxySettingsReader;

// Something else that already redirects this machine's traffic.
struct ProxyConflictResult {
  QString conflictType;  // "system_proxy", "pac_proxy", or VPN-like interface names joined by ","
  bool operator==(const ProxyConflictResult&) const = default;
};

class ProxyConflictDetecting {
 public:
  virtual ~ProxyConflictDetecting() = default;
  // Blocks the caller for at most about one second.
  virtual std::optional<ProxyConflictResult> detectConflict() = 0;
};

class ProxyConflictDetector final : public ProxyConflictDetecting {
 public:
  // The interface names that count as a VPN: macOS tunnels, plus Linux's tun/tap/WireGuard ones
  // where the app runs on Linux.
  static QString defaultVpnInterfacePattern();

  ProxyConflictDetector(std::shared_ptr<SystemProxySettingsReader> settings,
                        std::shared_ptr<NetworkInterfaceList> interfaces,
                        std::chrono::milliseconds interfaceWait = std::chrono::seconds(1),
                        const QString& vpnInterfacePattern = defaultVpnInterfacePattern());

  // The machine's own proxy settings and interfaces, through the platform's tools.
  static std::unique_ptr<ProxyConflictDetector> makeSystemDetector();

  std::optional<ProxyConflictResult> detectConflict() override;
  std::optional<QString> detectSystemProxy();
  std::optional<QString> detectThirdPartyVPN();

 private:
  std::shared_ptr<void> m_keepAlive;  // what the readers lean on (the tools' runner)
  std::shared_ptr<SystemProxySettingsReader> m_settings;
  std::shared_ptr<NetworkInterfaceList> m_interfaces;
  std::chrono::milliseconds m_interfaceWait;
  QRegularExpression m_vpnInterfaceRegex;
};
