#pragma once

#include "Platform/NetworkPathMonitor.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

// The network path as NetworkManager sees it, read from its `State` and `PrimaryConnectionType`
// properties over the given bus and followed through its change signals. Every call is asynchronous,
// so the GUI thread never waits for the service.
class NetworkManagerPathMonitor final : public QObject, public NetworkPathMonitor {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(NetworkManagerPathMonitor)

 public:
  static inline const QString serviceName = QStringLiteral("org.freedesktop.NetworkManager");
  static inline const QString objectPath = QStringLiteral("/org/freedesktop/NetworkManager");

  explicit NetworkManagerPathMonitor(QDBusConnection bus);
  ~NetworkManagerPathMonitor() override;
  void start(Handler handler) override;
  void cancel() override;

  // NetworkManager's global state (NMState) and the type of its primary connection, as a path.
  static NetworkPath pathFor(quint32 state, const QString& primaryConnectionType);

 private slots:
  void onPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
  void onStateChanged(quint32 state);

 private:
  void apply(const QVariantMap& properties);
  void report();

  QDBusConnection m_bus;
  Handler m_handler;
  bool m_subscribed = false;
  bool m_read = false;  // the first full read arrived; signals before it are older than it
  quint32 m_state = 0;
  QString m_primaryConnectionType;
  std::optional<NetworkPath> m_reported;
};
