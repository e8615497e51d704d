#pragma once

#include "Platform/SystemTray.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class DBusMenuExporter;
class QDBusServiceWatcher;
class StatusNotifierItem;

// The tray icon over the session bus (StatusNotifierItem with a dbusmenu menu), the protocol the
// trays of KDE, GNOME's AppIndicator extension, XFCE, Cinnamon, MATE, LXQt and waybar host. The host
// draws icon and menu, so the app needs no widgets. A desktop with only an X11 tray, or none, gets
// the notification instead. Notifications go to the desktop's notification service over the bus.
class StatusNotifierTray final : public QObject, public SystemTray {
  Q_OBJECT

 public:
  static constexpr auto watcherService = "org.kde.StatusNotifierWatcher";
  static constexpr auto itemPath = "/StatusNotifierItem";
  static constexpr auto menuPath = "/MenuBar";

  // The bus is connected on first use: constructing the tray costs nothing at start-up. The icon is
  // drawn from `iconPath` (an SVG) when a host first asks for it.
  explicit StatusNotifierTray(std::function<QDBusConnection()> connectBus = &QDBusConnection::sessionBus,
                              QString iconPath = QStringLiteral(":/images/logo_about.svg"));
  ~StatusNotifierTray() override;
  Q_DISABLE_COPY_MOVE(StatusNotifierTray)

  bool isAvailable() const override;
  void show(const Texts& texts, Actions actions) override;
  void update(const Texts& texts) override;
  bool notify(const QString& title, const QString& body) override;

  // The item's name on the bus once shown; empty before.
  QString serviceName() const { return m_serviceName; }

 private:
  QDBusConnection bus() const;
  void registerWithWatcher();

  std::function<QDBusConnection()> m_connectBus;
  QString m_iconPath;
  mutable std::unique_ptr<QDBusConnection> m_bus;
  QString m_serviceName;
  std::unique_ptr<DBusMenuExporter> m_menu;
  std::unique_ptr<StatusNotifierItem> m_item;
  std::unique_ptr<QDBusServiceWatcher> m_watcherAppears;
};
