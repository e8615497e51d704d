#pragma once

// The real connection, node list, network notice and membership view models for QML tests, on the
// same fakes as the unit tests (HomeFixture: a real VPNManager over a fake core, a fake clock, a fake
// node service and measurer). Tests reach the fakes through the invokables; views get `vpn`,
// `nodes`, `network` and `membership` as they get them from the composition root.
#include "API/BenefitResponse.h"
#include "Account/MembershipViewModel.h"
#include "Common/HostPort.h"

#include "HomeFakes.h"

#include <QJsonDocument>
#include <QObject>
#include <QUrl>
#include <QVariantList>

#include <memory>

class VpnViewModelRig : public QObject {
  Q_OBJECT
  Q_PROPERTY(VPNViewModel* vpn READ vpn NOTIFY rebuilt)
  Q_PROPERTY(NodeListViewModel* nodes READ nodes NOTIFY rebuilt)
  Q_PROPERTY(NetworkNoticeViewModel* network READ network NOTIFY rebuilt)
  Q_PROPERTY(MembershipViewModel* membership READ membership NOTIFY rebuilt)

 public:
  ~VpnViewModelRig() override { tearDown(); }

  VPNViewModel* vpn() const { return m_fixture ? m_fixture->vm.get() : nullptr; }
  NodeListViewModel* nodes() const { return m_fixture ? m_fixture->nodes.get() : nullptr; }
  NetworkNoticeViewModel* network() const { return m_fixture ? m_fixture->network.get() : nullptr; }
  MembershipViewModel* membership() const { return m_membership.get(); }

  // Fresh view models whose node list is `groups` (the stored JSON form) as if cached by an
  // earlier run. Measurements wait until openMeasurements(), so a list stays as the test gave it.
  Q_INVOKABLE void reset(const QVariantList& groups) {
    tearDown();
    m_fixture = std::make_unique<HomeFixture>(false);
    m_fixture->settings.setData(AppSettings::Key::nodeListCache,
                                QJsonDocument::fromVariant(groups).toJson(QJsonDocument::Compact));
    m_fixture->measurer->hold();
    m_fixture->makeViewModel();
    connect(m_fixture->vm.get(), &VPNViewModel::externalPageRequested, this, [this] { ++m_openedPages; });
    m_membership = std::make_unique<MembershipViewModel>(nullptr, m_fixture->clock);
    m_openedPages = 0;
    emit rebuilt();
  }

  // The manager's own status, as its hooks would set it; the view model mirrors it on the next pass.
  Q_INVOKABLE void setStatus(VPNStatus::Value status) {
    m_fixture->manager.setStatus(status);
    drainMainQueue();
  }
  // A real connection to the selected node: started, verified, connected, then `seconds` of it.
  Q_INVOKABLE void connectSelected(int seconds) {
    m_fixture->reachConnected(*m_fixture->nodes->selectedServer());
    m_fixture->clock.advance(std::chrono::seconds(seconds));
  }
  // A connect to the selected node that the core manager refuses before it touches the proxy, for
  // `refusal` (a VeskProcessError::Refusal: 1 a full disk, 2 a journal not written, 3 another Tivolan).
  Q_INVOKABLE void refuseConnect(int refusal) {
    m_fixture->vesk.startError =
        VeskProcessError::proxySetupRefused(static_cast<VeskProcessError::Refusal>(refusal), QStringLiteral("refused"));
    m_fixture->manager.connect(*m_fixture->nodes->selectedServer());
    m_fixture->vesk.startError.reset();
    drainMainQueue();
  }
  // Two traffic samples one second apart, `up` and `down` bytes apart.
  Q_INVOKABLE void sampleTraffic(double up, double down) {
    m_fixture->manager.applyTrafficSample(0, 0);
    m_fixture->clock.advance(std::chrono::seconds(1));
    m_fixture->manager.applyTrafficSample(static_cast<std::uint64_t>(up), static_cast<std::uint64_t>(down));
  }
  Q_INVOKABLE void setOnline(bool online) {
    m_fixture->networkPath->deliver(NetworkPath{.satisfied = online, .usesWifi = online});
    drainMainQueue();
  }
  Q_INVOKABLE void advanceSeconds(int seconds) { m_fixture->clock.advance(std::chrono::seconds(seconds)); }

  // Picks the listed node of that name the way the picker does.
  Q_INVOKABLE bool selectServerNamed(const QString& name) {
    for (const Server& server : m_fixture->nodes->servers()) {
      if (server.name == name) {
        m_fixture->nodes->selectServer(server);
        return true;
      }
    }
    return false;
  }
  // A measurement result for one node, as the measurer reports it.
  Q_INVOKABLE void measured(const QString& name, int ms) {
    for (const Server& server : m_fixture->nodes->servers()) {
      if (server.name == name) {
        m_fixture->nodes->applyLatencyResults({{hostPort(server.ip, server.port), LatencyOutcome::valued(ms, ms)}},
                                              ReferenceDate::fromDateTime(m_fixture->clock.now()));
      }
    }
  }
  Q_INVOKABLE void setMeasuredLatency(const QString& name, int ms) {
    for (const Server& server : m_fixture->nodes->servers())
      if (server.name == name)
        m_fixture->measurer->outcomes.insert_or_assign(hostPort(server.ip, server.port),
                                                       LatencyOutcome::valued(ms, ms));
  }
  Q_INVOKABLE void openMeasurements() {
    m_fixture->measurer->open();
    drainMainQueue();
  }
  Q_INVOKABLE int measurements() const { return m_fixture->measurer->callCount(); }

  // Node-list requests so far; with failNodeLoads every one fails.
  Q_INVOKABLE int nodeRequests() const { return static_cast<int>(m_fixture->nodeService->tokens.size()); }
  Q_INVOKABLE void failNodeLoads() {
    m_fixture->nodeService->fail = true;
    await(m_fixture->nodes->loadNodes(QStringLiteral("tok"), true));
  }

  // An active membership ends on a day next year.
  Q_INVOKABLE void setMembership(MembershipState::Kind kind) {
    switch (kind) {
      case MembershipState::Kind::memberActive:
        m_membership->applyBenefit(BenefitResponse{.vip = true, .vipEndsAt = "2025-03-01", .expiresAt = std::nullopt});
        break;
      case MembershipState::Kind::noMembership: m_membership->applyBenefit(BenefitResponse{}); break;
      default: m_membership->resetOnLogout();
    }
  }

  Q_INVOKABLE int analyticsEvents(const QString& name) const {
    return static_cast<int>(m_fixture->analytics.named(name).size());
  }
  Q_INVOKABLE VPNStatus::Value managerStatus() const { return m_fixture->manager.status().value(); }
  Q_INVOKABLE int openedPages() const { return m_openedPages; }

 signals:
  void rebuilt();

 private:
  void tearDown() {
    m_membership.reset();
    m_fixture.reset();
  }

  std::unique_ptr<HomeFixture> m_fixture;
  std::unique_ptr<MembershipViewModel> m_membership;
  int m_openedPages = 0;
};
