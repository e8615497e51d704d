#pragma once

// Fakes of the connection view model's collaborators: the node-list service and the latency
// measurer, plus a fixture that builds the view model on a real VPNManager with fake parts.
#include "API/AppSettings.h"
#include "API/KeychainManager.h"
#include "API/NodeServiceProtocol.h"
#include "API/fake/InMemoryKeychainBackend.h"
#include "Connection/VPNManager.h"
#include "Home/VPNViewModel.h"
#include "Nodes/NodeLatencyMeasuring.h"
#include "Nodes/NodeLatencyStore.h"
#include "Platform/fake/FakeClock.h"
#include "Platform/fake/FakeNetworkPathMonitor.h"

#include "support/VPNManagerRig.h"

#include "support/AwaitTask.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <qcoro/qcorosignal.h>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

class FakeNodeService final : public NodeServiceProtocol {
 public:
  QCoro::Task<EndpointsResponse> getEndpoints(QString token) override {
    tokens << token;
    if (fail) throw std::runtime_error("no route to the service");
    co_return reply;
  }
  EndpointsResponse reply;
  bool fail = false;
  QStringList tokens;
};

// Answers from a table (keys not in it come back unavailable), on the caller's thread like the
// real measurer; can hold every measurement until the test opens the gate, so tests see the state
// while probes run.
class FakeMeasurer final : public NodeLatencyMeasuring {
 public:
  QCoro::Task<std::map<QString, LatencyOutcome>> measure(std::vector<LatencyTarget> targets, ResultCallback onResult,
                                                          std::stop_token) override {
    calls.push_back(targets);
    while (!m_open) co_await qCoro(&m_gate, &QTimer::timeout);
    std::map<QString, LatencyOutcome> results;
    for (const LatencyTarget& target : targets) {
      if (results.count(target.key())) continue;
      const auto it = outcomes.find(target.key());
      const LatencyOutcome outcome = it == outcomes.end() ? LatencyOutcome::unavailable() : it->second;
      results.emplace(target.key(), outcome);
      onResult(target.key(), outcome);
    }
    ++m_finished;
    co_return results;
  }
  void hold() { m_open = false; }
  void open() {
    m_open = true;
    m_gate.setSingleShot(true);
    m_gate.start(0);  // waiting measurements resume on the next pass of the event loop
  }
  int callCount() const { return static_cast<int>(calls.size()); }
  int finished() const { return m_finished; }
  std::vector<LatencyTarget> call(int i) const { return calls.at(i); }

  std::map<QString, LatencyOutcome> outcomes;

 private:
  std::vector<std::vector<LatencyTarget>> calls;
  QTimer m_gate;
  bool m_open = true;
  int m_finished = 0;
};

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

inline Server addressed(const QString& name, const QString& ip, std::int64_t port, PingStatus status = PingStatus::idle()) {
  Server s;
  s.id = QUuid::createUuid();
  s.name = name;
  s.ip = ip;
  s.port = port;
  s.pingStatus = status;
  return s;
}

// Delivers everything queued for the main thread (the status mirror, measurement results).
inline void drainMainQueue() {
  for (int i = 0; i < 5; ++i) QCoreApplication::sendPostedEvents();
}

struct HomeFixture : VPNManagerRig {
  explicit HomeFixture(bool build = true) {
    if (build) makeViewModel();
  }
  ~HomeFixture() {
    measurer->open();
    vm.reset();
    vesk.release();
  }

  void makeViewModel() {
    vm.reset();
    auto path = std::make_unique<FakeNetworkPathMonitor>();
    networkPath = path.get();
    vm = std::make_unique<VPNViewModel>(VPNViewModel::Dependencies{
        .manager = manager,
        .nodeService = nodeService,
        .pingService = nullptr,
        .latencyMeasurer = measurer,
        .latencyStore = nullptr,
        .defaults = settings,
        .clock = clock,
        .networkPath = std::move(path),
        .language = [] { return AppLanguage(AppLanguage::english); },
    });
    drainMainQueue();
  }

  // Lists one group of nodes in the view model through a load.
  void load(std::vector<EndpointInfo> endpoints, const char* group = "JP") {
    nodeService->reply.groups = {EndpointGroup{group, std::move(endpoints)}};
    await(vm->loadNodes(QStringLiteral("tok"), true));
  }
  void reachConnecting(const Server& node) {
    manager.connect(node);
  }
  void reachConnected(const Server& node) {
    connectAndVerify(node);
    drainMainQueue();
  }

  QTemporaryDir dir;
  AppSettings settings{dir.filePath(QStringLiteral("settings.ini"))};
  std::shared_ptr<FakeNodeService> nodeService = std::make_shared<FakeNodeService>();
  std::shared_ptr<FakeMeasurer> measurer = std::make_shared<FakeMeasurer>();
  FakeNetworkPathMonitor* networkPath = nullptr;
  std::unique_ptr<VPNViewModel> vm;
};
