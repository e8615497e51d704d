#include "Platform/linux/NetworkManagerPathMonitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// NMState values.
enum : quint32 {
  nmAsleep = 10,
  nmDisconnected = 20,
  nmDisconnecting = 30,
  nmConnectedLocal = 50,
};

}  // namespace

NetworkManagerPathMonitor::NetworkManagerPathMonitor(QDBusConnection bus) : m_bus(std::move(bus)) {}

NetworkManagerPathMonitor::~NetworkManagerPathMonitor() { cancel(); }

NetworkPath NetworkManagerPathMonitor::pathFor(quint32 state, const QString& primaryConnectionType) {
  NetworkPath path;
  // Only a state that says there is no way out counts as no network; unknown, connecting and any
  // state this code does not know are no evidence of that.
  path.satisfied =
      state != nmAsleep && state != nmDisconnected && state != nmDisconnecting && state != nmConnectedLocal;
  path.usesWifi = primaryConnectionType == QLatin1String("802-11-wireless");
  path.usesCellular = primaryConnectionType == QLatin1String("gsm") || primaryConnectionType == QLatin1String("cdma");
  return path;
}

void NetworkManagerPathMonitor::start(Handler handler) {
  m_handler = std::move(handler);
  m_read = false;
  m_reported.reset();
  // Subscribed before the first read, so no change between the two is missed.
  m_subscribed = m_bus.connect(serviceName, objectPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                               SLOT(onPropertiesChanged(QString, QVariantMap, QStringList))) &&
                 m_bus.connect(serviceName, objectPath, serviceName, QStringLiteral("StateChanged"), this,
                               SLOT(onStateChanged(quint32)));
  auto request = QDBusMessage::createMethodCall(serviceName, objectPath, kProperties, QStringLiteral("GetAll"));
  request << serviceName;
  auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(request), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
    call->deleteLater();
    const QDBusPendingReply<QVariantMap> reply = *call;
    if (!m_handler || reply.isError()) return;
    m_read = true;
    apply(reply.value());
  });
}

void NetworkManagerPathMonitor::cancel() {
  m_handler = nullptr;
  if (m_subscribed) {
    m_bus.disconnect(serviceName, objectPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                     SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    m_bus.disconnect(serviceName, objectPath, serviceName, QStringLiteral("StateChanged"), this,
                     SLOT(onStateChanged(quint32)));
    m_subscribed = false;
  }
  // A read still on its way finds no handler and reports nothing.
}

void NetworkManagerPathMonitor::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                    const QStringList&) {
  if (interface == serviceName && m_read) apply(changed);
}

void NetworkManagerPathMonitor::onStateChanged(quint32 state) {
  if (!m_read) return;
  m_state = state;
  report();
}

void NetworkManagerPathMonitor::apply(const QVariantMap& properties) {
  if (const auto state = properties.find(QStringLiteral("State")); state != properties.end()) {
    bool ok = false;
    const quint32 value = state->toUInt(&ok);
    if (ok) m_state = value;
  }
  if (const auto type = properties.find(QStringLiteral("PrimaryConnectionType")); type != properties.end()) {
    m_primaryConnectionType = type->toString();
  }
  report();
}

void NetworkManagerPathMonitor::report() {
  if (!m_handler) return;
  const NetworkPath path = pathFor(m_state, m_primaryConnectionType);
  if (m_reported == path) return;
  m_reported = path;
  m_handler(path);
}
