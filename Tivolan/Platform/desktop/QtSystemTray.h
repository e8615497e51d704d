#pragma once

#include "Platform/SystemTray.h"

#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

// QSystemTrayIcon (the desktop's StatusNotifierItem host, else the X11 tray) with a menu of the
// state, "open" and "quit". Notifications go to the desktop's notification service over D-Bus, so
// they work without a tray too. Needs a QApplication: tray menus are widgets.
class QtSystemTray final : public SystemTray {
 public:
  QtSystemTray();
  ~QtSystemTray() override;

  bool isAvailable() const override;
  void show(const Texts& texts, Actions actions) override;
  void update(const Texts& texts) override;
  bool notify(const QString& title, const QString& body) override;

 private:
  Actions m_actions;
  std::unique_ptr<QMenu> m_menu;
  std::unique_ptr<QSystemTrayIcon> m_icon;
  QAction* m_status = nullptr;
  QAction* m_open = nullptr;
  QAction* m_quit = nullptr;
};
