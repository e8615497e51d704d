#pragma once

// The connection, node list and network notice view models on the shared fakes (the node-list
// service and the latency measurer), with node entries and a fixture that builds them on a real
// VPNManager with fake parts, connected to each other as the app connects them.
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
#include "support/FakeMeasurer.h"
#include "support/FakeNodeService.h"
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

inline EndpointInfo endpoint(std::int64_t displayId, const char* icao, const char* ip, std::int64_t port,
                             std::int64_t latency = 9999) {
  EndpointInfo info;
  info.displayId = displayId;
  info.icao = icao;
  info.ip = ip;
  info.port = port;
  info.latencyMs = latency;
  return info;
}

inline Server addressed(const QString& name, const QString& ip, std::int64_t port,
                        PingStatus status = PingStatus::idle()) {
  Server s;
  s.id = QUuid::createUuid();
  s.name = name;
  s.ip = ip;
  s.port = port;
  s.pingStatus = status;
  return s;
}

struct HomeFixture : VPNManagerRig {
  explicit HomeFixture(bool build = true) {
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
    const auto english = [] { return AppLanguage(AppLanguage::english); };
    nodes = std::make_unique<NodeListViewModel>(NodeListViewModel::Dependencies{
        .nodeService = nodeService,
        .pingService = nullptr,
        .latencyMeasurer = measurer,
        .latencyStore = nullptr,
        .defaults = settings,
        .clock = clock,
        .language = english,
    });
    network = std::make_unique<NetworkNoticeViewModel>(std::move(path), clock);
    vm = std::make_unique<VPNViewModel>(VPNViewModel::Dependencies{
        .manager = manager, .nodes = *nodes, .defaults = settings, .clock = clock, .language = english});
    // Connected to each other and to the manager as the app connects them.
    AppWiring::connectConnectionParts(manager, *vm, *nodes, *network);
    drainMainQueue();
  }

  void dropViewModels() {
    vm.reset();
    network.reset();
    nodes.reset();
  }

  // Lists one group of nodes in the view model through a load.
  void load(std::vector<EndpointInfo> endpoints, const char* group = "JP") {
    nodeService->reply.groups = {EndpointGroup{group, std::move(endpoints)}};
    await(nodes->loadNodes(QStringLiteral("tok"), true));
  }
  void reachConnecting(const Server& node) { manager.connect(node); }
  void reachConnected(const Server& node) {
    connectAndVerify(node);
    drainMainQueue();
  }

  QTemporaryDir dir;
  AppSettings settings{dir.filePath(QStringLiteral("settings.ini"))};
  std::shared_ptr<FakeNodeService> nodeService = std::make_shared<FakeNodeService>();
  std::shared_ptr<FakeMeasurer> measurer = std::make_shared<FakeMeasurer>();
  FakeNetworkPathMonitor* networkPath = nullptr;
  std::unique_ptr<NodeListViewModel> nodes;
  std::unique_ptr<NetworkNoticeViewModel> network;
  std::unique_ptr<VPNViewModel> vm;
};
