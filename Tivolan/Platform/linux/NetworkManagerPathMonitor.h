#pragma once

#include "Platform/NetworkPathMonitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

// The network path as NetworkManager sees it, read from its `State` and `PrimaryConnectionType`
// properties over the given bus and followed through its change signals. Every call is asynchronous,
// so the GUI thread never waits for the service or the bus. Signals count only when they come from
// the connection that owns NetworkManager's name: any other client of the bus may send a signal
// with the same path and interface.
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
  void onPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated,
                           const QDBusMessage& message);
  void onStateChanged(quint32 state, const QDBusMessage& message);
  void onNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner,
                          const QDBusMessage& message);

 private:
  struct Subscription {
    QString path;
    QString interface;
    QString name;
    const char* slot;
  };
  static const std::array<Subscription, 3>& subscriptions();
  void readOwner();
  void readAll();
  bool fromOwner(const QDBusMessage& message) const;
  void apply(const QVariantMap& properties);
  void report();

  QDBusConnection m_bus;
  Handler m_handler;
  quint64 m_generation = 0;  // replies to the calls of an earlier start are dropped
  QString m_owner;           // NetworkManager's unique name on the bus, once known
  bool m_read = false;       // the full read from m_owner arrived; signals before it are older than it
  quint32 m_state = 0;
  QString m_primaryConnectionType;
  std::optional<NetworkPath> m_reported;
};
