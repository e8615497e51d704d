#pragma once

// The node list's view model over the shared fakes (the node-list service and the latency
// measurer), a settings file of its own and the given clock, with node entries as the service
// lists them.
#include "API/AppSettings.h"
#include "API/NodeServiceProtocol.h"
#include "Nodes/NodeListViewModel.h"
#include "Platform/Clock.h"

#include "support/AwaitTask.h"
#include "support/FakeMeasurer.h"
#include "support/FakeNodeService.h"

#include <QTemporaryDir>
#include <QUuid>

#include <memory>
#include <vector>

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

struct NodeListFixture {
  explicit NodeListFixture(Clock& clock) : m_clock(clock) {}
  ~NodeListFixture() {
    measurer->open();
    nodes.reset();
  }

  // A fresh view model on the same settings, as the next start of the app makes it.
  void makeNodes() {
    nodes.reset();
    nodes = std::make_unique<NodeListViewModel>(NodeListViewModel::Dependencies{
        .nodeService = nodeService,
        .pingService = nullptr,
        .latencyMeasurer = measurer,
        .latencyStore = nullptr,
        .defaults = settings,
        .clock = m_clock,
        .language = [] { return AppLanguage(AppLanguage::english); },
    });
  }

  // Lists one group of nodes in the view model through a load.
  void load(std::vector<EndpointInfo> endpoints, const char* group = "JP") {
    nodeService->reply.groups = {EndpointGroup{group, std::move(endpoints)}};
    await(nodes->loadNodes(QStringLiteral("tok"), true));
  }

  QTemporaryDir dir;
  AppSettings settings{dir.filePath(QStringLiteral("settings.ini"))};
  std::shared_ptr<FakeNodeService> nodeService = std::make_shared<FakeNodeService>();
  std::shared_ptr<FakeMeasurer> measurer = std::make_shared<FakeMeasurer>();
  std::unique_ptr<NodeListViewModel> nodes;

 private:
  Clock& m_clock;
};
