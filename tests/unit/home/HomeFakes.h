#pragma once

// The connection, node list and network notice view models on the shared fakes (the node-list
// service and the latency measurer), with a fixture that builds them on a real VPNManager with fake
// parts, connected to each other as the app connects them.
#include "API/AppSettings.h"
#include "API/KeychainManager.h"
#include "API/NodeServiceProtocol.h"
#include "API/fake/InMemoryKeychainBackend.h"
#include "App/AppWiring.h"
#include "Connection/NetworkNoticeViewModel.h"
#include "Connection/VPNManager.h"
#include "Home/VPNViewModel.h"
#include "Nodes/NodeLatencyMeasuring.h"
#include "Nodes/NodeLatencyStore.h"
#include "Nodes/NodeListViewModel.h"
#include "Platform/fake/FakeClock.h"
#include "Platform/fake/FakeNetworkPathMonitor.h"

#include "support/DrainMainQueue.h"
#include "support/NodeListFixture.h"
#include "support/VPNManagerRig.h"

#include "support/AwaitTask.h"

#include <qcoro/qcorosignal.h>
#include <QCoreApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

struct HomeFixture : VPNManagerRig, NodeListFixture {
  explicit HomeFixture(bool build = true) : NodeListFixture(clock) {
    if (build) makeViewModel();
  }
  ~HomeFixture() {
    measurer->open();
    dropViewModels();
    vesk.release();
  }

  void makeViewModel() {
    dropViewModels();
    auto path = std::make_unique<FakeNetworkPathMonitor>();
    networkPath = path.get();
    makeNodes();
    network = std::make_unique<NetworkNoticeViewModel>(std::move(path), clock);
    vm = std::make_unique<VPNViewModel>(VPNViewModel::Dependencies{
        .manager = manager, .nodes = *nodes, .defaults = settings, .clock = clock, .language = [] {
          return AppLanguage(AppLanguage::english);
        }});
    // Connected to each other and to the manager as the app connects them.
    AppWiring::connectConnectionParts(manager, *vm, *nodes, *network);
    drainMainQueue();
  }

  void dropViewModels() {
    vm.reset();
    network.reset();
    nodes.reset();
  }

  void reachConnecting(const Server& node) { manager.connect(node); }
  void reachConnected(const Server& node) {
    connectAndVerify(node);
    drainMainQueue();
  }

  FakeNetworkPathMonitor* networkPath = nullptr;
  std::unique_ptr<NetworkNoticeViewModel> network;
  std::unique_ptr<VPNViewModel> vm;
};
