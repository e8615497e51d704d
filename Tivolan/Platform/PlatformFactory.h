#pragma once

#include <QString>

#include <memory>

class CommandRunner;
class DesktopUrlOpening;
class MemoryRelease;
class DisplayBacklog;
class NetworkInterfaceList;
class NetworkPathMonitor;
class PortListenerCheck;
class SharePicking;
class RedirectReceiver;
class SystemProxy;
class SystemProxySettingsReader;
class SystemTray;
class TrafficCounters;

// The one place that picks an implementation per OS for the connection's platform concerns.
// Only the composition root (and tests that want the real machine) calls it.
namespace PlatformFactory {

std::unique_ptr<CommandRunner> makeCommandRunner();
// TIVOLAN_PROXY_FILE set: the file-backed proxy at that path (tests, demo). Otherwise
// networksetup on macOS, GNOME settings elsewhere.
std::unique_ptr<SystemProxy> makeSystemProxy(CommandRunner& runner);
std::unique_ptr<PortListenerCheck> makePortListenerCheck(CommandRunner& runner);
std::unique_ptr<TrafficCounters> makeTrafficCounters(CommandRunner& runner);
std::unique_ptr<NetworkPathMonitor> makeNetworkPathMonitor();
std::unique_ptr<NetworkInterfaceList> makeNetworkInterfaceList();
std::unique_ptr<SystemProxySettingsReader> makeSystemProxySettingsReader(CommandRunner& runner);
std::unique_ptr<DesktopUrlOpening> makeDesktopUrlOpener(CommandRunner& runner);
// The desktop portal's chooser where a portal runs, else opening the file with its program.
std::unique_ptr<SharePicking> makeSharePicker(DesktopUrlOpening& opener);
// The browser sign-in session: the default browser plus the opened-URL return on every desktop.
std::shared_ptr<RedirectReceiver> makeWebAuthSessionRunner(DesktopUrlOpening& opener);
// The desktop tray (over the session bus) and notifications.
std::unique_ptr<SystemTray> makeSystemTray();
// Handing unused memory back to the OS; shared, as the release runs on a pool thread.
std::shared_ptr<MemoryRelease> makeMemoryRelease();
// Whether the display server is still taking in the app's last frame (the application object's
// own display connection; made after it).
std::unique_ptr<DisplayBacklog> makeDisplayBacklog();

}  // namespace PlatformFactory
