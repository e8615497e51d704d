#pragma once

#include <qcoro/qcorotask.h>
#include <QFuture>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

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
  // Never holds the calling thread: the readings run in the thread pool and are awaited. The
  // interface check gives up after about one second.
  virtual QCoro::Task<std::optional<ProxyConflictResult>> detectConflict() = 0;
};

class ProxyConflictDetector final : public ProxyConflictDetecting {
 public:
  // The interface names that count as a VPN: macOS tunnels, plus Linux's tun/tap/WireGuard ones
  // where the app runs on Linux.
  static QString defaultVpnInterfacePattern();

  // The readers may block (they run the system's tools); they are called on pool threads.
  ProxyConflictDetector(std::shared_ptr<SystemProxySettingsReader> settings,
                        std::shared_ptr<NetworkInterfaceList> interfaces,
                        std::chrono::milliseconds interfaceWait = std::chrono::seconds(1),
                        const QString& vpnInterfacePattern = defaultVpnInterfacePattern());

  QCoro::Task<std::optional<ProxyConflictResult>> detectConflict() override;
  QCoro::Task<std::optional<QString>> detectSystemProxy();
  QCoro::Task<std::optional<QString>> detectThirdPartyVPN();

 private:
  std::shared_ptr<SystemProxySettingsReader> m_settings;
  std::shared_ptr<NetworkInterfaceList> m_interfaces;
  // The interface listing out now, if any: one at a time, whatever comes of it.
  QFuture<QStringList> m_listing;
  std::chrono::milliseconds m_interfaceWait;
  QRegularExpression m_vpnInterfaceRegex;
};
