#pragma once

// The real state machine over a process manager, with the session the test node serves in a fake
// keychain: where the end-to-end connection tests start.
#include "Connection/VPNManager.h"
#include "Nodes/Server.h"
#include "Platform/Clock.h"
#include "support/ConnectionFakes.h"

#include "NodeProcess.h"

#include <QUuid>

struct ManagerOnTestNode {
  // The app's readiness delay: the one probe has to find the core listening on a loaded machine too.
  explicit ManagerOnTestNode(VeskManaging& vesk) : manager(keychain, vesk, 30, 3, analytics, detector, clock) {
    keychain.storeSession(0x1234abcd,
                          QStringLiteral("a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babbbcbdbebf"));
  }

  // The node entry of a running test node.
  static Server nodeServer(const vesk::testing::NodeProcess& node) {
    Server server;
    server.id = QUuid::createUuid();
    server.name = "TST 1";
    server.ip = QString::fromStdString(node.host());
    server.port = node.port();
    return server;
  }

  InMemoryKeychain keychain;
  RecordingAnalytics analytics;
  FakeConflictDetector detector;
  SystemClock clock;
  VPNManager manager;
};
