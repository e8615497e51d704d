/*
 * Keeps a slightly delayed copy of the manager's status for the views and turns their requests
 * into calls on the manager. A connect request either goes straight to continueConnection() or
 * first passes through a speed test coroutine, and the resulting status comes back through the
 * queue into handleStatusChange(). That method also arms or cancels the expiry watch, whose report
 * ends the connection. The coroutines can outlive this object, so they check a QPointer after each
 * wait before touching members. Texts are computed on reading, and derivedTextsChanged tells the
 * views to read them again.
 */
#include "Home/VPNViewModel.h"

#include "API/AppSettings.h"
#include "API/WebLocalizedURL.h"
#include "Connection/VPNManager.h"
#include "Home/ExpiryScheduler.h"
#include "Nodes/NodeListViewModel.h"
#include "Platform/Clock.h"
#include "Sharing/ShareReportComposer.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <chrono>

namespace {

Q_LOGGING_CATEGORY(lcVpnViewModel, "tivolan.home.vpn")

using namespace std::chrono_literals;

}  // namespace

VPNViewModel::VPNViewModel(Dependencies d, QObject* parent)
    : QObject(parent),
      m_manager(d.manager),
      m_nodes(d.nodes),
      m_defaults(d.defaults),
      m_clock(d.clock),
      m_language(std::move(d.language)) {
  // The fallback reads the settings at each call, so a language switch is picked up without any
  // notice here.
  if (!m_language) m_language = [this] { return AppLanguage::current(m_defaults); };
  m_expiryScheduler = std::make_unique<ExpiryScheduler>(1000ms, m_clock);

  m_cancellables.push_back(connect(&m_manager, &VPNManager::sessionEnded, this, &VPNViewModel::handleSessionEnded));
  // The route's name follows the node list and its selection.
  connect(&m_nodes, &NodeListViewModel::serverGroupsChanged, this, &VPNViewModel::derivedTextsChanged);
  connect(&m_nodes, &NodeListViewModel::selectedServerChanged, this, &VPNViewModel::derivedTextsChanged);
  // The first status is only queued here, so it is handled after the constructor has also
  // connected the expiry signal below.
  bind();
  connect(m_expiryScheduler.get(), &ExpiryScheduler::expire, this, &VPNViewModel::handleEntitlementExpired);
}

VPNViewModel::~VPNViewModel() {
  // Cut before the members go: QObject's own destructor would drop these connections only after
  // the scheduler and the texts are destroyed.
  for (const auto& connection : m_cancellables) QObject::disconnect(connection);
}

// --- Mirroring the manager ---

void VPNViewModel::bind() {
  // The status arrives one main-loop pass late, in order, current value first, with the refusal
  // read at its change; the connect decision reads the manager's own status instead. Speeds are
  // copied in the same pass.
  QPointer<VPNViewModel> self(this);
  // Status and refusal are captured by value, so a pair stays together even if the manager has
  // moved on by the time it is delivered.
  const auto deliverStatus = [self](VPNStatus status, VeskProcessError::Refusal refusal) {
    QMetaObject::invokeMethod(
        self.data(),
        [self, status, refusal] {
          if (!self) return;
          self->handleStatusChange(status, refusal);
          self->setFormattedTimePolling(status == VPNStatus::connected || status == VPNStatus::disconnecting);
        },
        Qt::QueuedConnection);
  };
  deliverStatus(m_manager.status(), m_manager.lastRefusal());
  m_cancellables.push_back(connect(&m_manager, &VPNManager::statusChanged, this, [this, deliverStatus] {
    deliverStatus(m_manager.status(), m_manager.lastRefusal());
  }));
  setUploadSpeed(m_manager.uploadSpeed());
  setDownloadSpeed(m_manager.downloadSpeed());
  m_cancellables.push_back(
      connect(&m_manager, &VPNManager::uploadSpeedChanged, this, [this] { setUploadSpeed(m_manager.uploadSpeed()); }));
  m_cancellables.push_back(connect(&m_manager, &VPNManager::downloadSpeedChanged, this,
                                   [this] { setDownloadSpeed(m_manager.downloadSpeed()); }));
}

// Works on transitions: a repeated connected status neither emits connected() again nor restarts
// the expiry watch. During connected() the status() getter still gives the old value, because
// setStatus() comes last. The refusal is stored before it, so whoever reacts to statusChanged
// reads the detail that belongs to the new status.
void VPNViewModel::handleStatusChange(VPNStatus status, VeskProcessError::Refusal refusal) {
  if (status == VPNStatus::connected && m_previousStatus != VPNStatus::connected) {
    emit connected();
    // A deadline that has already passed is reported inside this call, so the manager is asked to
    // disconnect before the lines below run. The status that follows from it arrives through the
    // queue and does not re-enter this method.
    if (m_entitlementDeadline) m_expiryScheduler->start(*m_entitlementDeadline);
  } else if (status != VPNStatus::connecting && status != VPNStatus::connected) {
    // Connecting is left out of this branch because updateEntitlementDeadline() may already have
    // armed the watch during the set-up.
    m_expiryScheduler->cancel();
  }
  m_previousStatus = status;
  if (refusal != m_refusal) {
    m_refusal = refusal;
    emit derivedTextsChanged();
  }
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
  // Dropping the old handle first keeps at most one poll running, also when connected is followed
  // by disconnecting.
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
  // An active manager gets the request unchanged, before any speed test or route choice can delay
  // it.
  if (m_manager.status().isActive()) {
    m_manager.toggleConnection(server);
    return;
  }
  // An explicitly given server skips the speed test; measuring serves the choice of an automatic
  // route.
  if (!server && m_nodes.needsSpeedTestForAutoRoute()) {
    speedTestThenConnect();
    return;
  }
  continueConnection(server ? server : m_nodes.autoRouteServer());
}

// Callers drop the returned task. A QCoro task runs at once up to its first suspension, so the
// flags are set before toggleConnection() returns, and the coroutine carries on by itself
// afterwards.
QCoro::Task<> VPNViewModel::speedTestThenConnect() {
  // A second request during the test is swallowed; the running one will connect when it finishes.
  if (m_isConnectSpeedTesting) co_return;
  if (m_nodes.fullSpeedTestStartedRecently()) {
    continueConnection(m_nodes.autoRouteServer());
    co_return;
  }
  setSpeedTesting(true, true);
  QPointer<VPNViewModel> self(this);
  // Made outside the co_await: GCC 12 mishandles temporaries inside an awaited expression.
  QCoro::Task<> measuring = m_nodes.measureEveryNodeBeforeConnecting();
  co_await std::move(measuring);
  if (!self) co_return;
  // Cleared before connecting, so that the button text and its disabled state follow the status
  // again. The route is then looked up afresh, now with the new measurements.
  setSpeedTesting(false, false);
  continueConnection(m_nodes.autoRouteServer());
}

void VPNViewModel::continueConnection(const std::optional<Server>& target) {
  if (!target) {
    const std::vector<Server>& servers = m_nodes.servers();
    // Chooses between two notices. An empty list yields false here and so asks for a node to be
    // selected, as does a list in which no server has an address.
    const bool anyAddressed = std::any_of(servers.begin(), servers.end(), &NodeListViewModel::hasAddress);
    emit noticeRequested(anyAddressed ? qtTrId("vpn.nodeUnavailable") : qtTrId("vpn.selectNodeFirst"));
    return;
  }
  m_manager.allTunnel = false;
  m_manager.toggleConnection(target);
}

void VPNViewModel::retryConnectionFromError() {
  m_manager.setStatus(VPNStatus::disconnected);
  m_manager.setLastError(std::nullopt);
  // No speed test on this road: without a measured node the manager fails at once.
  m_manager.retryConnection(m_nodes.autoRouteServer());
}

void VPNViewModel::dismissConnectionError() {
  m_manager.setStatus(VPNStatus::disconnected);
  m_manager.setLastError(std::nullopt);
}

// Decides on the mirrored status, while toggleConnection() checks the manager's own, which can be
// one pass ahead. The switch has no default, which lets compilers warn when a status is added but
// not handled.
void VPNViewModel::handleServerPicked(bool signedIn) {
  switch (m_status.value()) {
    case VPNStatus::disconnected:
    case VPNStatus::connectionFailed:
    case VPNStatus::connectionTimeout:
      if (signedIn) {
        toggleConnection();
      } else {
        emit signInRequested();
      }
      return;
    case VPNStatus::connected: emit toastRequested(qtTrId("nodes.switched"), ToastType::success); return;
    case VPNStatus::connecting:
    case VPNStatus::disconnecting: return;
  }
}

QString VPNViewModel::buttonText() const {
  switch (m_status.value()) {
    case VPNStatus::disconnected:
    case VPNStatus::connectionFailed:
    case VPNStatus::connectionTimeout:
      // During the speed test the status is still a resting one, so the flag makes the button read
      // as connecting already.
      return m_isAutoRouteSpeedTesting ? qtTrId("vpn.connectingEllipsis") : qtTrId("vpn.connectNow");
    case VPNStatus::connecting: return qtTrId("vpn.connectingEllipsis");
    case VPNStatus::connected: return qtTrId("vpn.disconnect");
    case VPNStatus::disconnecting: return qtTrId("vpn.disconnectingEllipsis");
  }
  return {};
}

bool VPNViewModel::isButtonDisabled() const { return isConnecting() || isDisconnecting() || m_isAutoRouteSpeedTesting; }

// A selected server wins over the automatic route. The route is named by its country, or by its
// own name when the country is empty, and the plain text is left for when there is no route at
// all.
QString VPNViewModel::routeDisplayName() const {
  if (const auto& selected = m_nodes.selectedServer()) return selected->name;
  if (const auto route = m_nodes.autoRouteServer())
    return qtTrId("route.autoRegion").arg(route->country.isEmpty() ? route->name : route->country);
  return qtTrId("vpn.autoRoute");
}

bool VPNViewModel::hasConnectionError() const {
  return m_status == VPNStatus::connectionFailed || m_status == VPNStatus::connectionTimeout;
}

QString VPNViewModel::connectionErrorDetail() const {
  // The stored refusal can be set while the status is no error, so it is shown only together with
  // one.
  return hasConnectionError() ? VPNManager::refusalMessage(m_refusal) : QString();
}

void VPNViewModel::retranslate() { emit derivedTextsChanged(); }

void VPNViewModel::openMembershipWebsite() {
  const QUrl url(WebLocalizedURL::localized(WebLocalizedURL::homePage(), m_language()), QUrl::StrictMode);
  // Strict parsing rejects malformed text, but a relative address such as "home/page" is still
  // valid; the scheme test refuses that one.
  if (!url.isValid() || url.scheme().isEmpty()) {
    qCWarning(lcVpnViewModel) << "the membership page address is not a URL";
    return;
  }
  emit externalPageRequested(url);
}

// --- Session end: the weekly usage report ---

void VPNViewModel::handleSessionEnded(const ConnectionSessionStats& stats) {
  if (!m_shareReportComposer) return;
  offerShareReport(stats);
}

// Takes the stats by value: a reference from the signal could be gone once the coroutine resumes.
QCoro::Task<> VPNViewModel::offerShareReport(ConnectionSessionStats stats) {
  double seconds = 0;
  // Without a start the length is 0, and without an end the session counts up to now. The lower
  // bound covers an end before the start: 90500 ms gives 90.5 s, -2000 ms gives 0.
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
  // The flag and the report change under one signal, so no reader is told of a finished
  // preparation before the report is there.
  m_isPreparingShareReport = false;
  m_shareReport = QVariant::fromValue(model);
  emit shareReportChanged();
}

void VPNViewModel::setShareReport(const QVariant& report) {
  m_shareReport = report;
  emit shareReportChanged();
}

void VPNViewModel::setSpeedTesting(bool connect, bool autoRoute) {
  m_isConnectSpeedTesting = connect;
  m_isAutoRouteSpeedTesting = autoRoute;
  emit speedTestingChanged();
  emit derivedTextsChanged();
}

// --- Membership expiry ---

void VPNViewModel::updateEntitlementDeadline(const std::optional<EntitlementDeadline>& deadline) {
  m_entitlementDeadline = deadline;
  if (!deadline) {
    m_expiryScheduler->cancel();
    return;
  }
  // The manager is asked directly because the mirrored status may lag. With no connection the
  // deadline is just stored, and handleStatusChange() arms it once connected arrives.
  const VPNStatus own = m_manager.status();
  if (own == VPNStatus::connected || own == VPNStatus::connecting) m_expiryScheduler->start(*deadline);
}

// The stored deadline is kept, so a later connection under the same one is ended as soon as its
// connected status is handled.
void VPNViewModel::handleEntitlementExpired(const EntitlementDeadline&) {
  // Also reached through the membership view model's own callback; both paths are kept.
  m_expiryScheduler->cancel();
  m_manager.disconnect(QStringLiteral("memberExpired"));
}
