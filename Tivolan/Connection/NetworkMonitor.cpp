/*
 * Reduces the system's path reports to one of three states and publishes changes as signals. Each
 * report is mapped in the monitor's callback and queued to this object's thread, where apply()
 * alone changes the fields.
 */
#include "Connection/NetworkMonitor.h"

#include <QPointer>

NetworkMonitor::NetworkMonitor(std::unique_ptr<NetworkPathMonitor> monitor, QObject* parent)
    : QObject(parent), m_monitor(std::move(monitor)) {
  QPointer<NetworkMonitor> self(this);
  m_monitor->start([self](const NetworkPath& path) {
    const NetworkState::Value next = stateFor(path);
    if (!self) return;
    // Path updates may come on any thread; the published fields change on ours, in order.
    QMetaObject::invokeMethod(
        self.data(),
        [self, next] {
          if (self) self->apply(next);
        },
        Qt::QueuedConnection);
  });
}

NetworkMonitor::~NetworkMonitor() { m_monitor->cancel(); }

NetworkState::Value NetworkMonitor::stateFor(const NetworkPath& path) {
  if (!path.satisfied) return NetworkState::disconnected;
  if (path.usesWifi) return NetworkState::wifi;
  if (path.usesCellular) return NetworkState::cellular;
  // A usable path that is neither Wi-Fi nor cellular, such as a wired one, counts as wifi.
  return NetworkState::wifi;
}

QString NetworkMonitor::analyticsName(NetworkState::Value state) {
  switch (state) {
    case NetworkState::wifi: return QStringLiteral("wifi");
    case NetworkState::cellular: return QStringLiteral("cellular");
    case NetworkState::disconnected: return QStringLiteral("disconnected");
  }
  return QStringLiteral("unknown");
}

void NetworkMonitor::apply(NetworkState::Value next) {
  // Repeated reports of the same state emit nothing and keep the previous state intact.
  if (next == m_state) return;
  // The old state is stored and announced first, so a stateChanged() handler reads a matching
  // pair.
  m_previousState = m_state;
  emit previousStateChanged();
  m_state = next;
  emit stateChanged();
}
