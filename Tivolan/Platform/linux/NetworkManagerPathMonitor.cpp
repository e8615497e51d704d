/*
 * Follows NetworkManager over D-Bus and turns its state number and connection type into a
 * NetworkPath. After start, control runs from readOwner to readAll to apply; from then on signals
 * update the two cached values, and report calls the handler only when the resulting path has
 * changed. Three members keep stale data out: m_generation drops replies to calls made before the
 * last cancel, m_owner ties replies and signals to one bus connection, and m_read holds back
 * property and state signals until the full read has arrived.
 */
#include "Platform/linux/NetworkManagerPathMonitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");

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

// The type flags do not depend on the state: 70 with "gsm" gives satisfied and usesCellular, while
// 30 with "802-11-wireless" gives usesWifi without satisfied.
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

// Shared by start and cancel, because a disconnect must name the same path, interface, signal and
// slot as its connect. The trailing QDBusMessage in each slot makes QtDBus pass the message
// itself, from which the slots learn the sender.
const std::array<NetworkManagerPathMonitor::Subscription, 3>& NetworkManagerPathMonitor::subscriptions() {
  static const std::array<Subscription, 3> signals_{{
      {objectPath, kProperties, QStringLiteral("PropertiesChanged"),
       SLOT(onPropertiesChanged(QString, QVariantMap, QStringList, QDBusMessage))},
      {objectPath, serviceName, QStringLiteral("StateChanged"), SLOT(onStateChanged(quint32, QDBusMessage))},
      {kBusPath, kBusService, QStringLiteral("NameOwnerChanged"),
       SLOT(onNameOwnerChanged(QString, QString, QString, QDBusMessage))},
  }};
  return signals_;
}

void NetworkManagerPathMonitor::start(Handler handler) {
  cancel();
  m_handler = std::move(handler);
  // Subscribed before the first read, so no change between the two is missed. No sender is named
  // in the match: naming one makes QtDBus look up its owner with a call that blocks this thread.
  // The sender is checked against the owner in each slot instead.
  for (const Subscription& signal : subscriptions()) {
    m_bus.connect(QString(), signal.path, signal.interface, signal.name, this, signal.slot);
  }
  readOwner();
}

void NetworkManagerPathMonitor::cancel() {
  m_handler = nullptr;
  // Replies still under way captured the old number and will be ignored when they arrive.
  ++m_generation;
  m_owner.clear();
  m_read = false;
  m_reported.reset();
  for (const Subscription& signal : subscriptions()) {
    m_bus.disconnect(QString(), signal.path, signal.interface, signal.name, this, signal.slot);
  }
}

// If nobody owns the name the bus answers with an error, and nothing is read until
// NameOwnerChanged announces an owner.
void NetworkManagerPathMonitor::readOwner() {
  auto request = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService, QStringLiteral("GetNameOwner"));
  request << serviceName;
  auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(request), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, generation = m_generation](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            const QDBusPendingReply<QString> reply = *call;
            // NameOwnerChanged may have set m_owner while this call was out. That value is kept
            // and its read is already under way, so this reply is dropped.
            if (generation != m_generation || reply.isError() || !m_owner.isEmpty()) return;
            m_owner = reply.value();
            readAll();
          });
}

void NetworkManagerPathMonitor::readAll() {
  m_read = false;
  // Addressed to the unique name, so only the connection found to be the owner can answer, even if
  // the service name changes hands meanwhile.
  auto request = QDBusMessage::createMethodCall(m_owner, objectPath, kProperties, QStringLiteral("GetAll"));
  // GetAll expects an interface name here; NetworkManager's main interface is spelled the same as
  // its service.
  request << serviceName;
  auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(request), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, generation = m_generation, owner = m_owner](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            const QDBusPendingReply<QVariantMap> reply = *call;
            // A restart of the service changes the owner but not the generation, so both are
            // compared.
            if (generation != m_generation || owner != m_owner || reply.isError()) return;
            m_read = true;
            apply(reply.value());
          });
}

bool NetworkManagerPathMonitor::fromOwner(const QDBusMessage& message) const {
  // A signal carries its sender's unique name, which is why m_owner holds that and not the service
  // name.
  return m_read && !m_owner.isEmpty() && message.service() == m_owner;
}

void NetworkManagerPathMonitor::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                    const QStringList&, const QDBusMessage& message) {
  if (interface == serviceName && fromOwner(message)) apply(changed);
}

void NetworkManagerPathMonitor::onStateChanged(quint32 state, const QDBusMessage& message) {
  if (!fromOwner(message)) return;
  // This signal brings only the state; the connection type stays as last read.
  m_state = state;
  report();
}

void NetworkManagerPathMonitor::onNameOwnerChanged(const QString& name, const QString&, const QString& newOwner,
                                                   const QDBusMessage& message) {
  // Only the bus itself speaks for its names.
  if (name != serviceName || message.service() != kBusService) return;
  // A restarted NetworkManager is read afresh; while none runs, the last reading stands.
  m_owner = newOwner;
  // Signals from the new owner have to wait for its own full read.
  m_read = false;
  if (!m_owner.isEmpty()) readAll();
}

// Takes a full or a partial set of properties: a missing key, or a state that does not convert to
// a number, leaves the cached value as it was.
void NetworkManagerPathMonitor::apply(const QVariantMap& properties) {
  if (const auto state = properties.find(QStringLiteral("State")); state != properties.end()) {
    bool ok = false;
    const quint32 value = state->toUInt(&ok);
    if (ok) m_state = value;
  }
  if (const auto type = properties.find(QStringLiteral("PrimaryConnectionType")); type != properties.end()) {
    m_primaryConnectionType = type->toString();
  }
  // Reported once after both values are stored, so a map holding both never yields a half-updated
  // path.
  report();
}

void NetworkManagerPathMonitor::report() {
  if (!m_handler) return;
  const NetworkPath path = pathFor(m_state, m_primaryConnectionType);
  // An empty m_reported differs from any path, so the first one after start is always passed on.
  if (m_reported == path) return;
  m_reported = path;
  m_handler(path);
}
