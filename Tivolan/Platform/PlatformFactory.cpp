/*
 * Builds the platform objects and hands them back as interfaces, so callers never name a concrete
 * class. Most choices are made at compile time, but along two different lines: the two proxy
 * functions single out macOS and use GNOME elsewhere, while the port check, traffic counters, path
 * monitor and memory release single out Linux. The proxy file and the display backlog are decided
 * at run time. The command runner has to exist before the makers that take it, and the URL opener
 * before the share picker and the sign-in session.
 */
#include "Platform/PlatformFactory.h"

#include "Platform/DisplayBacklog.h"
#include "Platform/MemoryRelease.h"

#include "Platform/ProcessCommandRunner.h"
#include "Platform/QtNetworkInterfaceList.h"
#include "Platform/QtNetworkPathMonitor.h"
#include "Platform/desktop/DesktopUrlOpener.h"
#include "Platform/desktop/StatusNotifierTray.h"
#include "Platform/desktop/WebAuthSessionRunner.h"
#include "Platform/file/FileSystemProxy.h"
#include "Platform/linux/GnomeProxySettingsReader.h"
#include "Platform/linux/GnomeSystemProxy.h"
#include "Platform/linux/PortalSharePicker.h"
#include "Platform/linux/ProcNetPortListenerCheck.h"
#include "Platform/macos/LsofPortListenerCheck.h"
#include "Platform/macos/NettopTrafficCounters.h"
#include "Platform/macos/NetworkSetupProxy.h"
#include "Platform/macos/ScutilProxySettingsReader.h"

#include <QGuiApplication>

#ifdef Q_OS_LINUX
#include "Platform/linux/LinuxMemoryRelease.h"
#include "Platform/linux/LinuxNetworkPathMonitor.h"
#include "Platform/linux/SockDiagTrafficCounters.h"
#include "Platform/linux/X11DisplayBacklog.h"
#endif

namespace PlatformFactory {

std::unique_ptr<CommandRunner> makeCommandRunner() { return std::make_unique<ProcessCommandRunner>(); }

std::unique_ptr<SystemProxy> makeSystemProxy(CommandRunner& runner) {
  const QString file = qEnvironmentVariable("TIVOLAN_PROXY_FILE");
  // An unset variable and an empty one both read as empty and lead to the desktop's proxy. A path
  // wins on every OS, and the runner then goes unused.
  if (!file.isEmpty()) return std::make_unique<FileSystemProxy>(file);
#ifdef Q_OS_MACOS
  return std::make_unique<NetworkSetupProxy>(runner);
#else
  return std::make_unique<GnomeSystemProxy>(runner);
#endif
}

// Only the branch outside Linux uses the runner; the attribute keeps the Linux build free of an
// unused-parameter warning.
std::unique_ptr<PortListenerCheck> makePortListenerCheck([[maybe_unused]] CommandRunner& runner) {
#ifdef Q_OS_LINUX
  return std::make_unique<ProcNetPortListenerCheck>();
#else
  return std::make_unique<LsofPortListenerCheck>(runner);
#endif
}

std::unique_ptr<TrafficCounters> makeTrafficCounters([[maybe_unused]] CommandRunner& runner) {
#ifdef Q_OS_LINUX
  return std::make_unique<SockDiagTrafficCounters>();
#else
  return std::make_unique<NettopTrafficCounters>(runner);
#endif
}

std::unique_ptr<NetworkPathMonitor> makeNetworkPathMonitor() {
#ifdef Q_OS_LINUX
  return std::make_unique<LinuxNetworkPathMonitor>();
#else
  return std::make_unique<QtNetworkPathMonitor>();
#endif
}

std::unique_ptr<NetworkInterfaceList> makeNetworkInterfaceList() { return std::make_unique<QtNetworkInterfaceList>(); }

// Splits on the same macro as makeSystemProxy but does not look at TIVOLAN_PROXY_FILE, so the
// reader stays the desktop's even when the proxy is file-backed.
std::unique_ptr<SystemProxySettingsReader> makeSystemProxySettingsReader(CommandRunner& runner) {
#ifdef Q_OS_MACOS
  return std::make_unique<ScutilProxySettingsReader>(runner);
#else
  return std::make_unique<GnomeProxySettingsReader>(runner);
#endif
}

std::unique_ptr<DesktopUrlOpening> makeDesktopUrlOpener(CommandRunner& runner) {
  return std::make_unique<DesktopUrlOpener>(runner);
}

std::unique_ptr<SharePicking> makeSharePicker(DesktopUrlOpening& opener) {
  return std::make_unique<PortalSharePicker>(opener);
}

std::shared_ptr<RedirectReceiver> makeWebAuthSessionRunner(DesktopUrlOpening& opener) {
  return std::make_shared<WebAuthSessionRunner>(opener);
}

std::unique_ptr<SystemTray> makeSystemTray() { return std::make_unique<StatusNotifierTray>(); }

std::unique_ptr<DisplayBacklog> makeDisplayBacklog() {
#ifdef Q_OS_LINUX
  // Only the X11 platform draws through a backing store that waits on the server. (The offscreen
  // platform answers for X11 too, without a connection.)
  auto* x11 = qGuiApp && QGuiApplication::platformName() == u"xcb"
                  ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                  : nullptr;
  // Without an application object, on another display platform or without a connection, this falls
  // through to the backlog that is never behind.
  if (x11 && x11->connection()) return std::make_unique<X11DisplayBacklog>(x11->connection());
#endif
  return std::make_unique<NoDisplayBacklog>();
}

std::shared_ptr<MemoryRelease> makeMemoryRelease() {
#ifdef Q_OS_LINUX
  // Every branch returns an object, so callers need no null test; outside Linux its calls simply
  // do nothing.
  return std::make_shared<LinuxMemoryRelease>();
#else
  return std::make_shared<NoMemoryRelease>();
#endif
}

}  // namespace PlatformFactory
