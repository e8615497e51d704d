#pragma once

#include "Connection/VPNStatus.h"
#include "Platform/SystemTray.h"

#include <QObject>

#include <functional>

// Closing the window does not quit the app: a connection and the system proxy stay up. This keeps
// that visible. Where the desktop has a tray, its icon shows the connection state, and its menu asks
// to open the window or to quit (the app's normal quit: core stopped, proxy restored). Where it has
// none, closing the window while a connection is up tells the user once by notification.
class TrayPresence final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(TrayPresence)

 public:
  // `status` reads the connection's state.
  TrayPresence(SystemTray& tray, std::function<VPNStatus()> status, QObject* parent = nullptr);

  // The icon goes in where the desktop has a tray.
  void start();
  // The connection state or the language changed.
  void refresh();
  void windowClosed();

 signals:
  // The tray menu's items.
  void openRequested();
  void quitRequested();

 private:
  SystemTray::Texts texts() const;

  SystemTray& m_tray;
  std::function<VPNStatus()> m_status;
  bool m_inTray = false;
};
