#pragma once

#include "Platform/SystemProxy.h"

#include <QList>
#include <QString>

#include <functional>

// A service that a restore could not confirm back: it still points at us, or it could not be read.
struct ProxyRestoreFailure {
  QString service;
  QString reason;  // for the log, in English
  bool operator==(const ProxyRestoreFailure&) const = default;
};

// Puts back, key by key, what a change of ours set, and reads each service back. A key at one of
// `ourPorts`' values (server "localhost", one of the ports, the switch on) is ours to put back, and so
// is one already at its recorded value; a service whose server or port someone else has set since is
// theirs and left alone (one log line). Keys that cannot be read are put back along with the ones
// that are ours; a service none of whose keys can be read is not judged at all. Returns the services
// that still point at us afterwards or could not be judged, in recorded order.
QList<ProxyRestoreFailure> restoreOwnedProxies(SystemProxy& proxy, const QList<ProxyServiceState>& recorded,
                                               const QList<int>& ourPorts,
                                               const std::function<void(const QString&)>& log);

// Whether a live reading points the service at us on every key: server "localhost", `port`, switched on.
bool pointsAtUs(const SystemProxy& proxy, const ProxyServiceState& live, int port);
