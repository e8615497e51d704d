#include "Connection/ProxyConflictDetector.h"

#include "Platform/NetworkInterfaceList.h"
#include "Platform/PlatformFactory.h"
#include "Platform/ProcessCommandRunner.h"
#include "Platform/SystemProxySettingsReader.h"

#include <QThreadPool>

#include <condition_variable>
#include <mutex>

QString ProxyConflictDetector::defaultVpnInterfacePattern() {
#ifdef Q_OS_LINUX
  return QStringLiteral("^(utun|ipsec|ppp|tun|tap|wg)[0-9]+$");
#else
  return QStringLiteral("^(utun|ipsec|ppp)[0-9]+$");
#endif
}

ProxyConflictDetector::ProxyConflictDetector(std::shared_ptr<SystemProxySettingsReader> settings,
                                             std::shared_ptr<NetworkInterfaceList> interfaces,
                                             std::chrono::milliseconds interfaceWait,
                                             const QString& vpnInterfacePattern)
    : m_settings(std::move(settings)),
      m_interfaces(std::move(interfaces)),
      m_interfaceWait(interfaceWait),
      m_vpnInterfaceRegex(vpnInterfacePattern) {}

std::unique_ptr<ProxyConflictDetector> ProxyConflictDetector::makeSystemDetector() {
  // A short limit: the settings read happens on the main thread at every connect request.
  std::shared_ptr<CommandRunner> runner = std::make_shared<ProcessCommandRunner>(std::chrono::seconds(2));
  auto detector = std::make_unique<ProxyConflictDetector>(
      std::shared_ptr<SystemProxySettingsReader>(PlatformFactory::makeSystemProxySettingsReader(*runner)),
      std::shared_ptr<NetworkInterfaceList>(PlatformFactory::makeNetworkInterfaceList()));
  detector->m_keepAlive = runner;
  return detector;
}

std::optional<ProxyConflictResult> ProxyConflictDetector::detectConflict() {
  if (auto proxy = detectSystemProxy()) return ProxyConflictResult{*proxy};
  if (auto vpn = detectThirdPartyVPN()) return ProxyConflictResult{*vpn};
  return std::nullopt;
}

std::optional<QString> ProxyConflictDetector::detectSystemProxy() {
  const auto settings = m_settings->read();
  if (!settings) return std::nullopt;
  if (settings->httpEnabled || settings->httpsEnabled || settings->socksEnabled) return QStringLiteral("system_proxy");
  if (settings->autoConfigEnabled) return QStringLiteral("pac_proxy");
  return std::nullopt;
}

std::optional<QString> ProxyConflictDetector::detectThirdPartyVPN() {
  // The listing may block; it runs as a pool job and whatever it finds after the wait is dropped
  // (the pool is drained before the application object goes).
  struct Cell {
    std::mutex lock;
    std::condition_variable ready;
    bool done = false;
    QString names;
  };
  auto cell = std::make_shared<Cell>();
  QThreadPool::globalInstance()->start([cell, interfaces = m_interfaces, regex = m_vpnInterfaceRegex] {
    QStringList matching;
    for (const QString& name : interfaces->availableInterfaceNames()) {
      if (regex.match(name).hasMatch()) matching << name;
    }
    std::lock_guard guard(cell->lock);
    cell->names = matching.join(QLatin1Char(','));
    cell->done = true;
    cell->ready.notify_all();
  });
  std::unique_lock guard(cell->lock);
  if (!cell->ready.wait_for(guard, m_interfaceWait, [&] { return cell->done; })) return std::nullopt;
  if (cell->names.isEmpty()) return std::nullopt;
  return cell->names;
}
