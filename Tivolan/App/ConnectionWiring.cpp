#include "App/AppWiring.h"

#include "Connection/NetworkMonitor.h"
#include "Connection/NetworkNoticeViewModel.h"
#include "Connection/VPNManager.h"
#include "Home/VPNViewModel.h"
#include "Nodes/NodeListViewModel.h"

#include <QPointer>

void AppWiring::connectConnectionParts(VPNManager& manager, VPNViewModel& vpn, NodeListViewModel& nodes,
                                       NetworkNoticeViewModel& network) {
  // A time-out is reported with the network the notices watch.
  manager.networkTypeProvider = [watched = QPointer(&network)] {
    return watched ? NetworkMonitor::analyticsName(watched->networkMonitor()->state()) : QStringLiteral("unknown");
  };
  // A connection the system authorized goes to the node list's automatic route.
  manager.resolveServerOnAuthorization = [watched = QPointer(&nodes)]() -> std::optional<Server> {
    return watched ? watched->autoRouteServer() : std::nullopt;
  };

  // --- The connection's own status changed: no latency probe runs while a connection is being set
  // up, is up or is being taken down.
  nodes.setConnectionActive(manager.status().isActive());
  QObject::connect(&manager, &VPNManager::statusChanged, &nodes,
                   [&nodes, &manager] { nodes.setConnectionActive(manager.status().isActive()); });

  // --- Nothing to connect to: the connection view model says so in the network notice.
  QObject::connect(&vpn, &VPNViewModel::noticeRequested, &network, &NetworkNoticeViewModel::showNetworkToast);

  // --- The network changed: offline, a prefetch marks every node unavailable instead of probing.
  // Lost, every node is unavailable at once; back, the nodes are measured again, fresh or not.
  const NetworkMonitor& monitor = *network.networkMonitor();
  nodes.setOffline(monitor.state() == NetworkState::disconnected);
  QObject::connect(&monitor, &NetworkMonitor::stateChanged, &nodes,
                   [&nodes, &monitor] { nodes.setOffline(monitor.state() == NetworkState::disconnected); });
  QObject::connect(&network, &NetworkNoticeViewModel::networkLost, &nodes,
                   &NodeListViewModel::markAllLatencyUnavailable);
  QObject::connect(&network, &NetworkNoticeViewModel::networkRestored, &nodes,
                   [&nodes] { nodes.prefetchLatency(true); });
}
