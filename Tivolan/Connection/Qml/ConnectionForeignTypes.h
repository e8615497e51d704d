#pragma once

#include "Connection/ConnectionSessionStats.h"
#include "Connection/NetworkMonitor.h"
#include "Connection/NetworkNoticeViewModel.h"
#include "Connection/VPNStatus.h"
#include "Nodes/Server.h"

#include <QtQml/qqml.h>

// Makes the connection state's types known to QML by name: views compare `VPNStatus.connected`
// and read the connected node and the session figures as typed values.
// Registered like a namespace: QML only needs its enum, and a gadget's name must be lower case.
namespace VPNStatusForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(VPNStatus)
QML_NAMED_ELEMENT(VPNStatus)
}  // namespace VPNStatusForeign

struct ServerForeign {
  Q_GADGET
  QML_FOREIGN(Server)
  QML_VALUE_TYPE(server)
};

struct ConnectionSessionStatsForeign {
  Q_GADGET
  QML_FOREIGN(ConnectionSessionStats)
  QML_VALUE_TYPE(connectionSessionStats)
};

struct SessionNodeSnapshotForeign {
  Q_GADGET
  QML_FOREIGN(SessionNodeSnapshot)
  QML_VALUE_TYPE(sessionNodeSnapshot)
};

// The network kind by name (`NetworkState.Disconnected`), and the monitor that publishes it.
namespace NetworkStateForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(NetworkState)
QML_NAMED_ELEMENT(NetworkState)
}  // namespace NetworkStateForeign

struct NetworkMonitorForeign {
  Q_GADGET
  QML_FOREIGN(NetworkMonitor)
  QML_NAMED_ELEMENT(NetworkMonitor)
  QML_UNCREATABLE("made by the network notices")
};

// The network notices, known to QML by name; made by the composition root only.
struct NetworkNoticeViewModelForeign {
  Q_GADGET
  QML_FOREIGN(NetworkNoticeViewModel)
  QML_NAMED_ELEMENT(NetworkNoticeViewModel)
  QML_UNCREATABLE("made once by the composition root")
};
