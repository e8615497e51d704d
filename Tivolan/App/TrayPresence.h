#pragma once

#include "Connection/VPNStatus.h"
#include "Platform/SystemTray.h"

#include <functional>

// Closing the window does not quit the app: a connection and the system proxy stay up. This keeps
// that visible. Where the desktop has a tray, its icon shows the connection state, opens the window
// and quits through the app's normal quit (core stopped, proxy restored). Where it has none,
// closing the window while a connection is up tells the user once by notification.
class TrayPresence {
 public:
  TrayPresence(SystemTray& tray, std::function<VPNStatus()> status, SystemTray::Actions actions);

  void start();
  // The connection state or the language changed.
  void refresh();
  void windowClosed();

 private:
  SystemTray::Texts texts() const;

  SystemTray& m_tray;
  std::function<VPNStatus()> m_status;
  SystemTray::Actions m_actions;
  bool m_inTray = false;
};
