#pragma once

#include "Platform/NetworkPathMonitor.h"

#include <QDBusConnection>
#include <QFutureWatcher>
#include <QObject>

#include <functional>
#include <memory>

// Linux: NetworkManager's reading when it runs on the system bus (it knows Wi-Fi and cellular),
// otherwise the kernel's default routes. Neither loads Qt's network-information plug-ins, whose GLib
// back end would bring GIO and its worker thread into the process for the same answer.
class LinuxNetworkPathMonitor final : public QObject, public NetworkPathMonitor {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(LinuxNetworkPathMonitor)

 public:
  // `connectBus` is called on a pool thread; tests hand in a private bus.
  explicit LinuxNetworkPathMonitor(std::function<QDBusConnection()> connectBus = &QDBusConnection::systemBus);
  ~LinuxNetworkPathMonitor() override;
  void start(Handler handler) override;
  void cancel() override;

 private:
  void choose(const QDBusConnection& bus);
  void use(std::unique_ptr<NetworkPathMonitor> monitor);

  std::function<QDBusConnection()> m_connectBus;
  Handler m_handler;
  std::unique_ptr<QFutureWatcher<QDBusConnection>> m_connecting;
  std::unique_ptr<NetworkPathMonitor> m_chosen;
};
