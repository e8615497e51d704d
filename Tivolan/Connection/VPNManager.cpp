/*
 * Takes a connection from a request to a settled state and back: conflict check, credentials, core
 * start, readiness delay, verification, then monitoring while connected. The stages are coroutines
 * and timer callbacks that may resume after a click, the time-out or the core's exit has changed
 * the state. They therefore compare a request number, an attempt id or a monitoring run number,
 * mostly along with the status, before they act. Failed attempts meet in
 * handleConnectionFailure(), which stops the core and picks the state to show.
 */
#include "Connection/VPNManager.h"

#include "API/AnalyticsServiceProtocol.h"
#include "API/KeychainManaging.h"
#include "Common/HostPort.h"
#include "Connection/VeskManaging.h"
#include "Connection/VeskProcessError.h"
#include "Platform/Clock.h"

#include <qcoro/qcorofuture.h>
#include <QLoggingCategory>
#include <QPointer>
#include <QRandomGenerator>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

namespace {

Q_LOGGING_CATEGORY(lcVpn, "tivolan.connection.vpn")

const QString kReasonTimeout = QStringLiteral("连接超时");
// The reason texts double as keys: errorCode() compares the text itself, so a caller must pass
// these constants unchanged to get a code other than tunnel_failed.
const QString kReasonInvalidServer = QStringLiteral("请先选择节点");
const QString kReasonNoCredentials = QStringLiteral("缺少连接凭证，请重新登录");
const QString kRepeatedFailures = QStringLiteral("多次连接超时，请检查你的网络及配置");
const QString kZeroSpeed = QStringLiteral("0 KB/s");

// Fractions of a millisecond are cut off, not rounded: 1.2345 s becomes 1234 ms.
std::chrono::milliseconds fromSeconds(double seconds) {
  return std::chrono::milliseconds(static_cast<qint64>(seconds * 1000.0));
}

bool isUsable(const std::optional<Server>& server) { return server && !server->ip.isEmpty() && server->port > 0; }

// dt is in seconds and must be above zero, which the caller checks. A counter that fell reads as
// no growth; 307200 bytes more over 2 s gives "150 KB/s".
QString speedText(std::uint64_t now, std::uint64_t before, double dt) {
  const double grown = now > before ? static_cast<double>(now - before) : 0.0;
  return QString::asprintf("%.0f KB/s", grown / 1024.0 / dt);
}

QString newAttemptId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

}  // namespace

VPNManager::VPNManager(KeychainManaging& keychain, VeskManaging& vesk, double connectionTimeout, double readinessDelay,
                       AnalyticsServiceProtocol& analytics, ProxyConflictDetecting& proxyDetector, Clock& clock,
                       QObject* parent)
    : QObject(parent),
      m_keychain(keychain),
      m_vesk(vesk),
      m_connectionTimeout(fromSeconds(connectionTimeout)),
      m_readinessDelay(fromSeconds(readinessDelay)),
      m_analytics(analytics),
      m_proxyDetector(proxyDetector),
      m_clock(clock) {
  // A pool of its own lets the destructor wait for just these jobs, and a blocked probe takes no
  // thread from the global pool.
  m_verificationPool.setMaxThreadCount(VeskManaging::concurrentVerifications);
  m_vesk.setOnCoreExited([this](std::int32_t status) { handleCoreExited(status); });
}

VPNManager::~VPNManager() {
  // The callback holds a bare pointer to this object, so it is taken back before any member goes.
  m_vesk.setOnCoreExited(nullptr);
  // A verification still running uses the core manager: it is over before the manager goes (at
  // quit the core manager's stop has ended it already).
  m_verificationPool.waitForDone();
}

// Published state: every change notifies.

void VPNManager::setStatus(VPNStatus status) {
  m_status = status;
  emit statusChanged();
}

void VPNManager::setLastError(std::optional<QString> error, VeskProcessError::Refusal refusal) {
  m_lastError = std::move(error);
  // A cleared error carries no refusal, whatever was passed in.
  m_lastRefusal = m_lastError ? refusal : VeskProcessError::Refusal::none;
  emit lastErrorChanged();
}

void VPNManager::setSpeeds(const QString& up, const QString& down) {
  m_uploadSpeed = up;
  emit uploadSpeedChanged();
  m_downloadSpeed = down;
  emit downloadSpeedChanged();
}

void VPNManager::setConnectedTime(double seconds) {
  m_connectedTime = seconds;
  emit connectedTimeChanged();
}

void VPNManager::setConnectedServer(std::optional<Server> server) {
  m_connectedServer = std::move(server);
  emit connectedServerChanged();
}

// Requests from the view model and the shell.

void VPNManager::toggleConnection(const std::optional<Server>& server) {
  // One control for both directions. A click during disconnecting is ignored, because the proxy
  // settings may still be on their way back.
  switch (m_status.value()) {
    case VPNStatus::disconnected:
    case VPNStatus::connectionFailed:
    case VPNStatus::connectionTimeout: {
      std::optional<Server> target = server;
      // With no mock server either, the target stays empty, and outside simulation the connect
      // then fails as an invalid server.
      if (!target && !Server::mockServers().empty()) target = Server::mockServers().front();
      connect(target);
      return;
    }
    case VPNStatus::connecting:
    case VPNStatus::connected: disconnect(QStringLiteral("user")); return;
    case VPNStatus::disconnecting: return;
  }
}

// Starts over whatever the status is. connect() raises the request number, so a conflict check
// still out for an earlier request goes no further than its analytics event.
void VPNManager::retryConnection(const std::optional<Server>& server) {
  setStatus(VPNStatus::disconnected);
  setLastError(std::nullopt);
  std::optional<Server> target = server;
  if (!target && !Server::mockServers().empty()) target = Server::mockServers().front();
  connect(target);
}

std::optional<Server> VPNManager::authorizationTarget(const std::optional<Server>& server) const {
  if (server) return server;
  if (resolveServerOnAuthorization) {
    if (auto resolved = resolveServerOnAuthorization()) return resolved;
  }
  // A failed connect does not clear this, so the node last tried is still found here; it may also
  // be empty.
  return m_connectedServer;
}

// The target is published as the connected server from the start, while the status still reads
// connecting. The coroutine begins at once on this thread, so the clock and the time-out are set
// by the time this returns.
void VPNManager::connect(const std::optional<Server>& server) {
  setStatus(VPNStatus::connecting);
  setConnectedServer(server);
  setLastError(std::nullopt);
  trackConnectClick(server);
  checkConflictsAndStart(server, ++m_connectRequests);
}

// The conflict check reads the system's settings with its tools and may wait up to a second for
// the interface list: it runs off this thread while the request's clock and time-out start. What
// comes after it happens only while the request is still the one in progress (a click, the
// time-out or a newer request may have come meanwhile).
QCoro::Task<> VPNManager::checkConflictsAndStart(std::optional<Server> server, quint64 request) {
  // connect() drops the task and the coroutine runs on by itself, so this object may be deleted
  // during a wait. The guarded pointer has to be tested after each co_await before any member is
  // used.
  QPointer<VPNManager> self(this);
  auto conflictCheck = m_proxyDetector.detectConflict();

  m_connectionStartDate = m_clock.now();
  m_droppedAbnormalTracked = false;
  // One time-out covers the whole way, from the conflict check to the end of the verification.
  // Success, failure and disconnect() each cancel it.
  m_timeoutTimer = m_clock.schedule(m_connectionTimeout, false, [this] {
    if (m_status == VPNStatus::connecting) handleConnectionFailure(kReasonTimeout);
  });

  const std::optional<ProxyConflictResult> conflict = co_await conflictCheck;
  if (!self) co_return;
  // A conflict is only recorded and reported; the connect goes on. The record also keeps
  // handleConnectionFailure() from reporting an inferred conflict.
  if (conflict) {
    m_detectedProxyConflict = conflict;
    m_analytics.track(QStringLiteral("error_proxy_conflict"),
                      {{QStringLiteral("conflict_type"), conflict->conflictType}});
  }
  // Both tests are needed. disconnect() changes the status but not the number, while a disconnect
  // followed by a new connect brings the status back to connecting: request 4 then sees that 5 is
  // current and stops.
  if (request != m_connectRequests || m_status != VPNStatus::connecting) co_return;

  // A simulated connect branches off before the server check, so it also runs without a usable
  // server.
  if (isSimulated) {
    simulateConnect();
    co_return;
  }
  if (!isUsable(server)) {
    handleConnectionFailure(kReasonInvalidServer);
    co_return;
  }

  // The new id makes results of earlier attempts stale. It has to be in place before
  // startAttempt() compares it, and makeTunnelOptions() takes it over instead of making another.
  m_currentAttemptId = newAttemptId();
  co_await startAttempt(server, *m_currentAttemptId);
}

// The id stays set after an attempt has ended, so it proves nothing without the status.
bool VPNManager::isCurrentAttempt(const QString& attemptId) const {
  return attemptId == m_currentAttemptId && m_status == VPNStatus::connecting;
}

// Runs on after connect() returned: the credentials come from the keychain, and while they are
// read a click, a time-out or the core's exit may settle or replace the attempt. Nothing is
// started for an attempt that is no longer current.
QCoro::Task<> VPNManager::startAttempt(std::optional<Server> server, QString attemptId) {
  QPointer<VPNManager> self(this);
  const auto options = co_await makeTunnelOptions(server);
  // Tested before the options are: an attempt already ended must not be reported as one with
  // missing credentials.
  if (!self || !isCurrentAttempt(attemptId)) co_return;
  if (!options) {
    handleConnectionFailure(kReasonNoCredentials);
    co_return;
  }

  std::optional<int> port;
  try {
    port = co_await m_vesk.start(options->sid, options->key, options->server, options->allTunnel, true);
  } catch (const VeskProcessError& error) {
    // The refusal travels with the text, so that a connect that left the system proxy alone is not
    // counted as a failed one.
    if (self && isCurrentAttempt(attemptId)) handleConnectionFailure(error.localizedDescription(), error.refusal());
    co_return;
  }
  // Ended while the core started: what ended it (a click, the time-out) has stopped the core; a
  // newer attempt that came without a stop goes on with the same core.
  if (!self || !port || !isCurrentAttempt(attemptId)) co_return;
  // The callback keeps copies of the port and the tunnel choice, since this coroutine has finished
  // when it fires. Held as a member, the timer can be cancelled by a failure or a disconnect.
  m_readinessTimer =
      m_clock.schedule(m_readinessDelay, false, [this, port = *port, attemptId, tunnelAll = options->allTunnel] {
        if (!isCurrentAttempt(attemptId)) return;
        startVerification(port, tunnelAll, attemptId);
      });
}

// The probe blocks for up to the group limit: it runs as a pool job and is awaited here, so the
// main thread keeps going; stopping the core ends it at once.
QCoro::Task<> VPNManager::startVerification(int port, bool tunnelAll, QString attemptId) {
  QPointer<VPNManager> self(this);
  // The job gets the core manager alone and never this object, whose members belong to the main
  // thread.
  VeskManaging* vesk = &m_vesk;
  QFuture<std::optional<QString>> job =
      QtConcurrent::run(&m_verificationPool, [vesk, port, tunnelAll]() -> std::optional<QString> {
        // Errors become text inside the job, so the awaiting side gets a plain value: empty for
        // success, otherwise the description. VeskProcessError comes first for its localised text.
        try {
          vesk->verifyConnection(port, tunnelAll);
        } catch (const VeskProcessError& e) {
          return e.localizedDescription();
        } catch (const std::exception& e) {
          return QString::fromUtf8(e.what());
        }
        return std::nullopt;
      });
  const std::optional<QString> error = co_await job;
  if (!self) co_return;
  finishVerification(attemptId, error);
}

void VPNManager::finishVerification(const QString& attemptId, const std::optional<QString>& errorDescription) {
  // A result of an earlier attempt neither settles nor stops a newer one.
  if (attemptId != m_currentAttemptId) return;
  if (!errorDescription) {
    if (m_status == VPNStatus::connecting) {
      handleConnectSuccess();
    } else {
      // Verified too late: the attempt has been ended meanwhile, so the core is stopped rather
      // than left running behind a state that shows no connection.
      stopCore();
    }
    return;
  }
  // A late failure is dropped, because whatever ended the attempt has already asked the core to
  // stop.
  if (m_status == VPNStatus::connecting) handleConnectionFailure(failureDiagnostic(m_vesk, *errorDescription));
}

// An empty result stands for an unusable server, missing or unreadable credentials, or this object
// being gone, so the caller tests its guarded pointer before it blames the credentials.
QCoro::Task<std::optional<VPNManager::TunnelOptions>> VPNManager::makeTunnelOptions(std::optional<Server> server) {
  if (!isUsable(server)) co_return std::nullopt;
  QPointer<VPNManager> self(this);
  std::optional<std::uint32_t> sessionID;
  QString key;
  try {
    sessionID = co_await m_keychain.loadSessionID();
    if (!self) co_return std::nullopt;
    if (sessionID) key = co_await m_keychain.load(KeychainManaging::Key::sessionKey);
  } catch (const std::exception&) {
    // A keychain error ends like missing credentials: the session id is dropped, so half a pair is
    // never used.
    sessionID.reset();
  }
  if (!self) co_return std::nullopt;
  if (!sessionID || key.isEmpty()) {
    qCWarning(lcVpn).noquote() << "[VPNManager] Missing credentials (sessionID/sessionKey) in Keychain";
    co_return std::nullopt;
  }
  // The session id is written as eight lower-case hex digits with leading zeros: 48879 becomes
  // "0000beef".
  TunnelOptions options{.sid = QString::asprintf("%08x", *sessionID),
                        .key = key,
                        .server = hostPort(server->ip, server->port),
                        .allTunnel = allTunnel};
  if (!m_currentAttemptId) m_currentAttemptId = newAttemptId();
  options.activationAttemptId = *m_currentAttemptId;
  // Only the length of the key is logged; the key itself must stay out of this line.
  qCInfo(lcVpn).noquote() << QStringLiteral("[VPNManager] tunnel options → sid=") + options.sid +
                                 QStringLiteral(" server=") + options.server + QStringLiteral(" (key len=") +
                                 QString::number(key.size()) + QStringLiteral(", allTunnel=") +
                                 (allTunnel ? QLatin1Char('1') : QLatin1Char('0')) + QLatin1Char(')');
  co_return options;
}

// Settling an attempt.

void VPNManager::handleConnectSuccess() {
  m_timeoutTimer.reset();
  // A success is the only thing that clears the count; retries and disconnects leave it standing.
  m_consecutiveFailures = 0;
  emit consecutiveFailuresChanged();
  setStatus(VPNStatus::connected);
  m_analytics.track(QStringLiteral("vpn_connect_result"), {{QStringLiteral("result"), QStringLiteral("success")}});
  startMonitoring();
  emit authorizationSucceeded();
}

// Ends an attempt: timers off, core stopped, failure counted, events sent, and only then the new
// state published. A refusal skips the counting, as it says nothing about the network or the node.
void VPNManager::handleConnectionFailure(const QString& reason, VeskProcessError::Refusal refusal) {
  m_timeoutTimer.reset();
  m_readinessTimer.reset();
  // Not awaited: the failure is shown at once, while the proxy settings may still be on their way
  // back.
  if (!isSimulated) stopCore();
  const bool refused = refusal != VeskProcessError::Refusal::none;
  if (!refused) {
    ++m_consecutiveFailures;
    emit consecutiveFailuresChanged();
  }
  const QString code = errorCode(reason);
  trackConnectResult(QStringLiteral("fail"), code);
  if (code == QLatin1String("timeout")) {
    const qint64 ms = m_connectionStartDate.isValid() ? m_connectionStartDate.msecsTo(m_clock.now()) : 0;
    m_analytics.track(QStringLiteral("error_network_timeout"),
                      {{QStringLiteral("duration_ms"), ms},
                       {QStringLiteral("current_network_type"),
                        networkTypeProvider ? networkTypeProvider() : QStringLiteral("unknown")}});
  }
  // With no conflict detected, a failure not explained by the credentials or the server is
  // reported as an inferred conflict.
  if (!m_detectedProxyConflict && code != QLatin1String("no_credentials") && code != QLatin1String("invalid_server")) {
    m_analytics.track(QStringLiteral("error_proxy_conflict"),
                      {{QStringLiteral("conflict_type"), QStringLiteral("inferred")}});
  }
  // The refusal is in place before the status changes, for whoever reads it at that change.
  m_lastRefusal = refusal;
  // The first two failures in a row show their own reason. The third and later ones show
  // connectionTimeout with the general text, even if none of them was a time-out. A refusal always
  // shows its own reason.
  if (refused || m_consecutiveFailures < 3) {
    setStatus(VPNStatus::connectionFailed);
    setLastError(reason, refusal);
  } else {
    setStatus(VPNStatus::connectionTimeout);
    setLastError(kRepeatedFailures);
  }
}

// While connecting, the exit is an ordinary failed attempt and is counted. While connected, it is
// a drop, which leaves the failure count alone. In any other state it changes nothing.
void VPNManager::handleCoreExited(std::int32_t status) {
  const QString text = coreExitedText(status);
  if (m_status == VPNStatus::connecting) {
    handleConnectionFailure(text);
    return;
  }
  if (m_status != VPNStatus::connected) return;
  // The tunnel is gone: say so at once and give the user's proxy back instead of leaving every
  // application pointed at a dead port.
  if (!m_droppedAbnormalTracked) {
    // sampleTraffic() may notice the dead process first; the shared flag lets just one of the two
    // report it. The next connect clears it.
    m_droppedAbnormalTracked = true;
    m_analytics.track(QStringLiteral("error_tunnel_dropped_abnormal"),
                      {{QStringLiteral("session_duration_sec"), secondsSinceConnectionStart()}});
  }
  // Before the status changes, so sessionEnded goes out while the status still reads connected.
  stopMonitoring();
  stopCore();
  setStatus(VPNStatus::connectionFailed);
  setLastError(text);
}

QCoro::Task<> VPNManager::stopCore() {
  // The settings are put back off this thread; a later start queues behind them.
  QPointer<VPNManager> self(this);
  const bool restored = co_await m_vesk.stop();
  if (self && !restored) emit proxySettingsNotRestored();
}

void VPNManager::disconnect(const QString& source) {
  m_analytics.track(
      QStringLiteral("vpn_disconnect_click"),
      {{QStringLiteral("connect_duration"), secondsSinceConnectionStart()}, {QStringLiteral("source"), source}});
  // Leaving connecting is what makes isCurrentAttempt() false, so credentials or a core start
  // still awaited lead to nothing.
  setStatus(VPNStatus::disconnecting);
  stopMonitoring();
  m_timeoutTimer.reset();
  m_readinessTimer.reset();
  if (!isSimulated) {
    finishDisconnect();
    return;
  }
  // Shares its member with simulateConnect(), so a simulated connect still waiting gives way to
  // this one. The status is tested again because a retry may have started within the half second.
  m_simulationTimer = m_clock.schedule(std::chrono::milliseconds(500), false, [this] {
    if (m_status != VPNStatus::disconnecting) return;
    setStatus(VPNStatus::disconnected);
    setConnectedServer(std::nullopt);
  });
}

// The state reads disconnecting until the core manager has put the proxy settings back.
QCoro::Task<> VPNManager::finishDisconnect() {
  QPointer<VPNManager> self(this);
  // disconnect() does not raise the number, so a different one after the wait can only come from a
  // newer connect.
  const quint64 request = m_connectRequests;
  const bool restored = co_await m_vesk.stop();
  if (!self) co_return;
  if (!restored) emit proxySettingsNotRestored();
  // A request made meanwhile owns the state now; a second disconnect found it settled.
  if (request != m_connectRequests || m_status != VPNStatus::disconnecting) co_return;
  setStatus(VPNStatus::disconnected);
  setConnectedServer(std::nullopt);
}

// The wait is 2000 to 3000 ms, as bounded(1001) yields 0 to 1000, and about 15 in 100 attempts
// fail. Success here sends no analytics result and no authorizationSucceeded, unlike
// handleConnectSuccess().
void VPNManager::simulateConnect() {
  const auto delay = std::chrono::milliseconds(2000 + QRandomGenerator::global()->bounded(1001));
  m_simulationTimer = m_clock.schedule(delay, false, [this] {
    if (m_status != VPNStatus::connecting) return;
    if (QRandomGenerator::global()->generateDouble() < 0.15) {
      handleConnectionFailure(QStringLiteral("连接失败，请重试"));
      return;
    }
    m_timeoutTimer.reset();
    m_consecutiveFailures = 0;
    emit consecutiveFailuresChanged();
    setStatus(VPNStatus::connected);
    startMonitoring();
  });
}

QString VPNManager::errorCode(const QString& reason) {
  if (reason == kReasonTimeout) return QStringLiteral("timeout");
  if (reason == kReasonInvalidServer) return QStringLiteral("invalid_server");
  if (reason == kReasonNoCredentials) return QStringLiteral("no_credentials");
  return QStringLiteral("tunnel_failed");
}

QString VPNManager::refusalMessage(VeskProcessError::Refusal refusal) {
  switch (refusal) {
    case VeskProcessError::Refusal::none: return {};
    case VeskProcessError::Refusal::diskFull: return qtTrId("connection.proxyLeftAlone.diskFull");
    case VeskProcessError::Refusal::journalNotWritten: return qtTrId("connection.proxyLeftAlone.notSaved");
    case VeskProcessError::Refusal::proxyHeldByAnotherInstance:
      return qtTrId("connection.proxyLeftAlone.otherInstance");
  }
  return {};
}

QString VPNManager::coreExitedText(const std::optional<std::int32_t>& exitStatus) {
  QString text = QStringLiteral("vesk-client 进程已退出");
  if (exitStatus) text += QStringLiteral(" (exit code: %1)").arg(*exitStatus);
  return text;
}

// When the core has exited, its exit goes in front of the probe's error, which is then likely just
// a consequence. Without a process handle the error stands alone.
QString VPNManager::failureDiagnostic(const VeskManaging& vesk, const QString& errorDescription) {
  const CoreProcessHandle* process = vesk.clientProcess();
  if (process && !process->isRunning())
    return coreExitedText(vesk.exitStatus()) + QStringLiteral("：") + errorDescription;
  return errorDescription;
}

void VPNManager::trackConnectClick(const std::optional<Server>& server) {
  QVariantMap params{{QStringLiteral("is_simulated"), isSimulated ? QStringLiteral("1") : QStringLiteral("0")}};
  // The id has no braces and is in upper case, the same form as the attempt ids; without a server
  // the parameter is left out.
  if (server) params.insert(QStringLiteral("target_node_id"), server->id.toString(QUuid::WithoutBraces).toUpper());
  m_analytics.track(QStringLiteral("vpn_connect_click"), params);
}

void VPNManager::trackConnectResult(const QString& result, const std::optional<QString>& errorCode) {
  QVariantMap params{{QStringLiteral("result"), result}};
  if (errorCode) params.insert(QStringLiteral("error_code"), *errorCode);
  m_analytics.track(QStringLiteral("vpn_connect_result"), params);
}

// Counts whole seconds from the connect request, not from the moment the connection stood, so it
// includes the time spent connecting. It is 0 before the first request.
qint64 VPNManager::secondsSinceConnectionStart() const {
  return m_connectionStartDate.isValid() ? m_connectionStartDate.msecsTo(m_clock.now()) / 1000 : 0;
}

// Monitoring while connected.

void VPNManager::startMonitoring() {
  // A traffic read still out from an earlier session carries the old number and is thrown away
  // when it returns.
  ++m_monitoringRuns;
  m_connectedAt = m_clock.now();
  setConnectedTime(0);
  m_lastTrafficSample.reset();
  m_lastTrafficSampleDate = QDateTime();
  m_speedTimer.reset();
  m_connectionTimer.reset();
  m_trafficAccumulator = SessionTrafficAccumulator();
  // A valid start with no end marks the session as open; stopMonitoring() relies on this.
  m_sessionStats = ConnectionSessionStats{.startedAt = m_connectedAt};
  emit sessionStatsChanged();
  if (!m_connectedServer) {
    m_sessionNode.reset();
  } else {
    const QString place = m_connectedServer->country.isEmpty() ? m_connectedServer->name : m_connectedServer->country;
    QString format = qtTrId("route.autoRegion");
    // qtTrId() returns the id itself when no translation is loaded, and that has no marker to
    // fill, so the place is then used alone.
    m_sessionNode = SessionNodeSnapshot{.name = format.contains(QLatin1String("%1")) ? format.arg(place) : place,
                                        .latencyMs = m_connectedServer->latencyMinMs};
  }
  emit sessionNodeChanged();
  m_connectionTimer = m_clock.schedule(std::chrono::seconds(1), true, [this] {
    // Worked out from the start time instead of counting ticks, so late or missed ticks do not add
    // up to an error.
    setConnectedTime(m_connectedAt.isValid() ? static_cast<double>(m_connectedAt.msecsTo(m_clock.now())) / 1000.0 : 0);
  });
  m_speedTimer = m_clock.schedule(std::chrono::seconds(1), true, [this] { refreshSpeed(); });
}

void VPNManager::stopMonitoring() {
  ++m_monitoringRuns;
  m_connectedAt = QDateTime();
  m_lastTrafficSample.reset();
  m_lastTrafficSampleDate = QDateTime();
  m_connectionTimer.reset();
  m_speedTimer.reset();
  setSpeeds(kZeroSpeed, kZeroSpeed);
  setConnectedTime(0);
  // disconnect() also comes here when no session ever opened, or after the last one was closed.
  // The test makes sessionEnded go out once per session; the figures stay readable afterwards.
  if (m_sessionStats.startedAt.isValid() && !m_sessionStats.endedAt.isValid()) {
    m_sessionStats.endedAt = m_clock.now();
    emit sessionStatsChanged();
    emit sessionEnded(m_sessionStats);
  }
}

void VPNManager::refreshSpeed() { sampleTraffic(); }

// The counters are read off this thread. A tick that comes while the last read is still out reads
// nothing more; a read that ends after its session ended changes nothing.
QCoro::Task<> VPNManager::sampleTraffic() {
  if (!isSimulated) {
    const CoreProcessHandle* process = m_vesk.clientProcess();
    // Comes before the test for a read still out, so a dead core is reported even while a query
    // hangs.
    if (m_status == VPNStatus::connected && !m_droppedAbnormalTracked && process && !process->isRunning()) {
      m_droppedAbnormalTracked = true;
      m_analytics.track(QStringLiteral("error_tunnel_dropped_abnormal"),
                        {{QStringLiteral("session_duration_sec"), secondsSinceConnectionStart()}});
    }
    if (m_trafficReadOut) co_return;
    QPointer<VPNManager> self(this);
    const quint64 session = m_monitoringRuns;
    m_trafficReadOut = true;
    const std::optional<TrafficSample> sample = co_await m_vesk.queryTraffic();
    if (!self) co_return;
    // Cleared before the session is compared: left set by a read of an ended session, it would
    // keep the next session from ever reading.
    m_trafficReadOut = false;
    if (session != m_monitoringRuns) co_return;
    if (sample) {
      applyTrafficSample(sample->up, sample->down);
      co_return;
    }
  }
  // Reached in simulation and when the core gave no sample. Only the shown speeds drop to zero;
  // the totals keep their last values.
  setSpeeds(kZeroSpeed, kZeroSpeed);
}

void VPNManager::applyTrafficSample(std::uint64_t up, std::uint64_t down) {
  const QDateTime now = m_clock.now();
  // The returned rate is not needed here. The peak kept in the snapshot sums both directions,
  // while the speeds shown below are worked out for each one alone.
  m_trafficAccumulator.ingest(up, down, now);
  const auto& snapshot = m_trafficAccumulator.snapshot;
  m_sessionStats.totalUpBytes = snapshot.totalUpBytes;
  m_sessionStats.totalDownBytes = snapshot.totalDownBytes;
  m_sessionStats.peakBytesPerSecond = std::max(m_sessionStats.peakBytesPerSecond, snapshot.peakBytesPerSecond);
  emit sessionStatsChanged();
  // The first sample of a session only sets the basis for the next. If no time has passed since
  // the last one, the speeds shown stay as they are.
  if (m_lastTrafficSample && m_lastTrafficSampleDate.isValid()) {
    const double dt = static_cast<double>(m_lastTrafficSampleDate.msecsTo(now)) / 1000.0;
    if (dt > 0) setSpeeds(speedText(up, m_lastTrafficSample->up, dt), speedText(down, m_lastTrafficSample->down, dt));
  }
  m_lastTrafficSample = SessionTrafficAccumulator::Counts{up, down};
  m_lastTrafficSampleDate = now;
}

QString VPNManager::formattedTime() const {
  const qint64 s = m_connectedAt.isValid() ? m_connectedAt.msecsTo(m_clock.now()) / 1000 : 0;
  // 3725 s gives "01:02:05". Hours are not wrapped into days, so 100 hours read "100:00:00".
  return QString::asprintf("%02lld:%02lld:%02lld", s / 3600, (s % 3600) / 60, s % 60);
}
