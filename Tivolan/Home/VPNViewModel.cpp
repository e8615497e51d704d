#include "Home/VPNViewModel.h"

#include "API/AppSettings.h"
#include "API/KeychainManaging.h"
#include "API/WebLocalizedURL.h"
#include "Connection/NetworkMonitor.h"
#include "Connection/VPNManager.h"
#include "Home/ExpiryScheduler.h"
#include "Nodes/NodeLatencyMeasurer.h"
#include "Nodes/NodeLatencyProbe.h"
#include "Nodes/NodeLatencyStore.h"
#include "Nodes/TCPPingService.h"
#include "Platform/Clock.h"
#include "Sharing/ShareReportComposer.h"

#include <QLoggingCategory>
#include <QPointer>

#include <chrono>

namespace {

Q_LOGGING_CATEGORY(lcVpnViewModel, "tivolan.home.vpn")

using namespace std::chrono_literals;

std::shared_ptr<NodeLatencyMeasuring> defaultMeasurer(std::shared_ptr<NodePingService> pingService) {
  if (!pingService) pingService = std::make_shared<TCPPingService>();
  return std::make_shared<NodeLatencyMeasurer>(std::make_shared<NodeLatencyProbe>(std::move(pingService), 0.4, 5.0), 8);
}

}  // namespace

VPNViewModel::VPNViewModel(Dependencies d, QObject* parent)
    : QObject(parent),
      m_manager(d.manager),
      m_nodeService(std::move(d.nodeService)),
      m_latencyMeasurer(d.latencyMeasurer ? std::move(d.latencyMeasurer) : defaultMeasurer(std::move(d.pingService))),
      m_defaults(d.defaults),
      m_clock(d.clock),
      m_language(std::move(d.language)),
      m_groupsModel(new ServerGroupListModel(this)),
      m_serversModel(new ServerListModel(this)) {
  if (!m_language) m_language = [this] { return AppLanguage::current(m_defaults); };
  m_networkMonitor = std::make_unique<NetworkMonitor>(std::move(d.networkPath));
  m_expiryScheduler = std::make_unique<ExpiryScheduler>(1000ms, m_clock);
  m_latencyStore = d.latencyStore ? std::move(d.latencyStore) : std::make_shared<NodeLatencyStore>(m_defaults);

  m_smartRecommendEnabled = m_defaults.optionalBool(AppSettings::Key::nodeSmartRecommend).value_or(true);
  auto cached = loadCachedNodeGroups(m_defaults);
  setServerGroups(cached ? applyingStoredLatency(std::move(*cached), *m_latencyStore) : ServerGroup::mockGroups());
  m_selectedServer =
      m_smartRecommendEnabled ? recommendedServer(m_serverGroups) : restoreSelectedServer(m_defaults, m_servers);

  // Every hook holds the view model weakly: once it is gone they do nothing.
  QPointer<VPNViewModel> self(this);
  m_cancellables.push_back(connect(&m_manager, &VPNManager::sessionEnded, this, &VPNViewModel::handleSessionEnded));
  m_cancellables.push_back(connect(&m_manager, &VPNManager::authorizationSucceeded, this, [this] {
    m_permissionSheetMode = PermissionSheetMode::authorize;
    m_showPermissionSheet = false;
    emit permissionSheetChanged();
  }));
  m_cancellables.push_back(connect(&m_manager, &VPNManager::authorizationFailed, this, [this] {
    m_permissionSheetMode = PermissionSheetMode::retry;
    m_showPermissionSheet = true;
    emit permissionSheetChanged();
  }));
  m_manager.resolveServerOnAuthorization = [self]() -> std::optional<Server> {
    if (!self) return std::nullopt;
    return self->autoRouteServer();
  };
  bind();
  bindNetworkMonitor();
  connect(m_expiryScheduler.get(), &ExpiryScheduler::expire, this, &VPNViewModel::handleEntitlementExpired);
}

VPNViewModel::~VPNViewModel() {
  for (const auto& connection : m_cancellables) QObject::disconnect(connection);
}

ReferenceDate VPNViewModel::now() const { return ReferenceDate::fromDateTime(m_clock.now()); }

// --- Mirroring the manager ---

void VPNViewModel::bind() {
  // The status arrives one main-loop pass late, in order, current value first; the connect
  // decision reads the manager's own status instead. Speeds are copied in the same pass.
  QPointer<VPNViewModel> self(this);
  const auto deliverStatus = [self](VPNStatus status) {
    QMetaObject::invokeMethod(
        self.data(),
        [self, status] {
          if (!self) return;
          self->handleStatusChange(status);
          self->setFormattedTimePolling(status == VPNStatus::connected || status == VPNStatus::disconnecting);
        },
        Qt::QueuedConnection);
  };
  deliverStatus(m_manager.status());
  m_cancellables.push_back(connect(&m_manager, &VPNManager::statusChanged, this,
                                   [this, deliverStatus] { deliverStatus(m_manager.status()); }));
  setUploadSpeed(m_manager.uploadSpeed());
  setDownloadSpeed(m_manager.downloadSpeed());
  m_cancellables.push_back(
      connect(&m_manager, &VPNManager::uploadSpeedChanged, this, [this] { setUploadSpeed(m_manager.uploadSpeed()); }));
  m_cancellables.push_back(connect(&m_manager, &VPNManager::downloadSpeedChanged, this,
                                   [this] { setDownloadSpeed(m_manager.downloadSpeed()); }));
}

void VPNViewModel::handleStatusChange(VPNStatus status) {
  if (status == VPNStatus::connected && m_previousStatus != VPNStatus::connected) {
    emit connected();
    if (m_entitlementDeadline) m_expiryScheduler->start(*m_entitlementDeadline);
  } else if (status != VPNStatus::connecting && status != VPNStatus::connected) {
    m_expiryScheduler->cancel();
  }
  m_previousStatus = status;
  setStatus(status);
}

void VPNViewModel::setStatus(VPNStatus status) {
  if (status == m_status) return;
  m_status = status;
  emit statusChanged();
  emit derivedTextsChanged();
}

void VPNViewModel::setUploadSpeed(const QString& speed) {
  if (speed == m_uploadSpeed) return;
  m_uploadSpeed = speed;
  emit uploadSpeedChanged();
}

void VPNViewModel::setDownloadSpeed(const QString& speed) {
  if (speed == m_downloadSpeed) return;
  m_downloadSpeed = speed;
  emit downloadSpeedChanged();
}

void VPNViewModel::setFormattedTimePolling(bool enabled) {
  m_formattedTimePolling.reset();
  if (!enabled) return;  // the last value stays until the next polling writes it
  QPointer<VPNViewModel> self(this);
  m_formattedTimePolling = m_clock.schedule(1s, true, [self] {
    if (!self) return;
    const QString text = self->m_manager.formattedTime();
    if (text == self->m_formattedTime) return;
    self->m_formattedTime = text;
    emit self->formattedTimeChanged();
  });
}

// --- Connect road ---

void VPNViewModel::toggleConnection(const std::optional<Server>& server) {
  const VPNStatus own = m_manager.status();
  if (own == VPNStatus::connecting || own == VPNStatus::connected || own == VPNStatus::disconnecting) {
    m_manager.toggleConnection(server);
    return;
  }
  if (!server && needsSpeedTestForAutoRoute()) {
    speedTestThenConnect();
    return;
  }
  continueConnection(server ? server : autoRouteServer());
}

void VPNViewModel::continueConnection(const std::optional<Server>& target) {
  if (!target) {
    const bool anyAddressed = std::any_of(m_servers.begin(), m_servers.end(), hasAddress);
    showNetworkToast(anyAddressed ? qtTrId("vpn.nodeUnavailable") : qtTrId("vpn.selectNodeFirst"));
    return;
  }
  m_manager.allTunnel = false;
  m_manager.toggleConnection(target);
}

void VPNViewModel::retryConnectionFromError() {
  m_manager.setStatus(VPNStatus::disconnected);
  m_manager.setLastError(std::nullopt);
  // No speed test on this road: without a measured node the manager fails at once.
  m_manager.retryConnection(autoRouteServer());
}

void VPNViewModel::dismissConnectionError() {
  m_manager.setStatus(VPNStatus::disconnected);
  m_manager.setLastError(std::nullopt);
}

QString VPNViewModel::buttonText() const {
  switch (m_status.value()) {
    case VPNStatus::disconnected:
    case VPNStatus::connectionFailed:
    case VPNStatus::connectionTimeout:
      return m_isAutoRouteSpeedTesting ? qtTrId("vpn.connectingEllipsis") : qtTrId("vpn.connectNow");
    case VPNStatus::connecting: return qtTrId("vpn.connectingEllipsis");
    case VPNStatus::connected: return qtTrId("vpn.disconnect");
    case VPNStatus::disconnecting: return qtTrId("vpn.disconnectingEllipsis");
  }
  return {};
}

bool VPNViewModel::isButtonDisabled() const { return isConnecting() || isDisconnecting() || m_isAutoRouteSpeedTesting; }

QString VPNViewModel::routeDisplayName() const {
  if (m_selectedServer) return m_selectedServer->name;
  if (const auto route = autoRouteServer())
    return qtTrId("route.autoRegion").arg(route->country.isEmpty() ? route->name : route->country);
  return qtTrId("vpn.autoRoute");
}

bool VPNViewModel::hasConnectionError() const {
  return m_status == VPNStatus::connectionFailed || m_status == VPNStatus::connectionTimeout;
}

void VPNViewModel::retranslate() {
  emit derivedTextsChanged();
  if (m_nodeLoadError) {
    m_nodeLoadError = qtTrId("vpn.nodeLoadError");
    emit nodeLoadChanged();
  }
}

void VPNViewModel::setShowNoNetworkDialog(bool show) {
  if (show == m_showNoNetworkDialog) return;
  m_showNoNetworkDialog = show;
  emit showNoNetworkDialogChanged();
}

void VPNViewModel::openMembershipWebsite() {
  const QUrl url(WebLocalizedURL::localized(WebLocalizedURL::homePage(), m_language()), QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty()) {
    qCWarning(lcVpnViewModel) << "the membership page address is not a URL";
    return;
  }
  if (openExternalURL) openExternalURL(url);
}

// --- Network notices ---

void VPNViewModel::bindNetworkMonitor() {
  QPointer<VPNViewModel> self(this);
  const auto deliver = [self](NetworkState::Value state) {
    QMetaObject::invokeMethod(
        self.data(),
        [self, state] {
          if (self) self->handleNetworkState(state);
        },
        Qt::QueuedConnection);
  };
  deliver(m_networkMonitor->state());
  m_cancellables.push_back(connect(m_networkMonitor.get(), &NetworkMonitor::stateChanged, this,
                                   [this, deliver] { deliver(m_networkMonitor->state()); }));
}

void VPNViewModel::handleNetworkState(int value) {
  const auto next = static_cast<NetworkState::Value>(value);
  const NetworkState::Value previous = m_networkMonitor->previousState();  // read now, not when queued
  if (next == NetworkState::disconnected) {
    showNetworkToast(qtTrId("network.lost"));
    markAllLatencyUnavailable();
  } else if (previous == NetworkState::wifi && next == NetworkState::cellular) {
    showNetworkToast(qtTrId("network.usingCellular"));
  } else if (previous == NetworkState::cellular && next == NetworkState::wifi) {
    showNetworkToast(qtTrId("network.usingWifi"));
  } else if (previous == NetworkState::disconnected) {
    showNetworkToast(qtTrId("network.restored"));
    prefetchLatency(true);
  }
}

void VPNViewModel::showNetworkToast(const QString& text) {
  m_toastDismissWorkItem.reset();
  m_networkToast = ToastMessage::make(text, ToastType::networkWarning);
  emit networkToastChanged();
  QPointer<VPNViewModel> self(this);
  m_toastDismissWorkItem = m_clock.schedule(std::chrono::seconds(toastSeconds), false, [self] {
    if (!self) return;
    self->m_networkToast.reset();
    emit self->networkToastChanged();
  });
}

QVariant VPNViewModel::networkToastForView() const {
  return m_networkToast ? QVariant::fromValue(*m_networkToast) : QVariant();
}

// --- Session end: the weekly usage report ---

void VPNViewModel::handleSessionEnded(const ConnectionSessionStats& stats) {
  if (!m_shareReportComposer) return;
  offerShareReport(stats);
}

QCoro::Task<> VPNViewModel::offerShareReport(ConnectionSessionStats stats) {
  double seconds = 0;
  if (stats.startedAt.isValid()) {
    const QDateTime end = stats.endedAt.isValid() ? stats.endedAt : m_clock.now();
    seconds = std::max(0.0, stats.startedAt.msecsTo(end) / 1000.0);
  }
  // The composer is held until the report is made, whatever happens to the view model. Its gate
  // keys the week by the keychain's user id ("guest" without one), weeks starting on Monday.
  const std::shared_ptr<ShareReportComposer> composer = m_shareReportComposer;
  QPointer<VPNViewModel> self(this);
  QCoro::Task<ShareReportGate> gating = composer->makeGate();
  ShareReportGate gate = co_await std::move(gating);
  if (!self) co_return;
  if (gate.decision(seconds).kind != ShareReportGate::Kind::show) co_return;
  gate.markShown();  // before composing: an abandoned report still uses up the week

  const std::optional<SessionNodeSnapshot> snapshot = m_manager.sessionNode();
  m_isPreparingShareReport = true;
  emit shareReportChanged();
  const QString nodeName = snapshot ? snapshot->name : qtTrId("vpn.autoRoute");
  std::optional<int> latency;
  if (snapshot && snapshot->latencyMs) latency = static_cast<int>(*snapshot->latencyMs);
  const QDateTime at = m_clock.now();
  QCoro::Task<SharePosterModel> making = composer->makeModel(stats, nodeName, latency, at);
  SharePosterModel model = co_await std::move(making);
  if (!self) co_return;
  m_isPreparingShareReport = false;
  m_shareReport = QVariant::fromValue(model);
  emit shareReportChanged();
}

void VPNViewModel::setShareReport(const QVariant& report) {
  m_shareReport = report;
  emit shareReportChanged();
}

// --- Membership expiry ---

void VPNViewModel::updateEntitlementDeadline(const std::optional<EntitlementDeadline>& deadline) {
  m_entitlementDeadline = deadline;
  if (!deadline) {
    m_expiryScheduler->cancel();
    return;
  }
  const VPNStatus own = m_manager.status();
  if (own == VPNStatus::connected || own == VPNStatus::connecting) m_expiryScheduler->start(*deadline);
}

void VPNViewModel::handleEntitlementExpired(const EntitlementDeadline&) {
  // Also reached through the membership view model's own callback; both paths are kept.
  m_expiryScheduler->cancel();
  m_manager.disconnect(QStringLiteral("memberExpired"));
}
