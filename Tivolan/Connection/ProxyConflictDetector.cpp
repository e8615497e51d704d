#include "Connection/ProxyConflictDetector.h"

#include "Platform/NetworkInterfaceList.h"
#include "Platform/SystemProxySettingsReader.h"

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>
#include <QFutureWatcher>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <thread>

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

QCoro::Task<std::optional<ProxyConflictResult>> ProxyConflictDetector::detectConflict() {
  if (auto proxy = co_await detectSystemProxy()) co_return ProxyConflictResult{*proxy};
  if (auto vpn = co_await detectThirdPartyVPN()) co_return ProxyConflictResult{*vpn};
  co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> ProxyConflictDetector::detectSystemProxy() {
  // Made before the co_await, not inside it: GCC 12 may destroy a temporary there twice.
  QFuture<std::optional<SystemProxySettings>> reading =
      QtConcurrent::run([reader = m_settings] { return reader->read(); });
  const std::optional<SystemProxySettings> settings = co_await reading;
  if (!settings) co_return std::nullopt;
  if (settings->httpEnabled || settings->httpsEnabled || settings->socksEnabled)
    co_return QStringLiteral("system_proxy");
  if (settings->autoConfigEnabled) co_return QStringLiteral("pac_proxy");
  co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> ProxyConflictDetector::detectThirdPartyVPN() {
  // The listing may block for good (the kernel or a network daemon not answering). It runs on a
  // thread of its own that the exit does not wait for, so it cannot hold a pool thread or the quit;
  // and at most one is out at a time: a check while one still hangs waits on that one.
  if (m_listing.isCanceled() || m_listing.isFinished() || !m_listing.isStarted()) {
    QPromise<QStringList> promise;
    m_listing = promise.future();
    promise.start();
    std::thread([promise = std::move(promise), interfaces = m_interfaces]() mutable {
      promise.addResult(interfaces->availableInterfaceNames());
      promise.finish();
    }).detach();
  }
  QFutureWatcher<QStringList> listing;
  listing.setFuture(m_listing);
  if (!listing.isFinished()) co_await qCoro(&listing, &QFutureWatcherBase::finished, m_interfaceWait);
  if (!listing.isFinished() || listing.future().resultCount() == 0) co_return std::nullopt;
  QStringList matching;
  for (const QString& name : listing.result()) {
    if (m_vpnInterfaceRegex.match(name).hasMatch()) matching << name;
  }
  if (matching.isEmpty()) co_return std::nullopt;
  co_return matching.join(QLatin1Char(','));
}
