#pragma once

#include "Connection/ConnectionSessionStats.h"
#include "Connection/ProxyConflictDetector.h"
#include "Connection/SessionTrafficAccumulator.h"
#include "Connection/VPNStatus.h"
#include "Connection/VeskProcessError.h"
#include "Nodes/Server.h"

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QThreadPool>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AnalyticsServiceProtocol;
class Clock;
class ClockTimer;
class KeychainManaging;
class VeskManaging;

// The one connection state machine: checks the node and the stored session, notes conflicting
// proxies, starts the core with the system proxy switched to it, verifies the egress after a
// readiness delay and settles the attempt as connected or failed, with a time-out and a count of
// consecutive failures. While connected it keeps the clock, the speeds and the session statistics.
// Main thread only; what takes time there (the conflict check, the core's start and stop, the
// counter reads) is awaited, never waited for.
class VPNManager final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(VPNManager)
  Q_PROPERTY(VPNStatus::Value status READ statusValue NOTIFY statusChanged)
  Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
  Q_PROPERTY(QString uploadSpeed READ uploadSpeed NOTIFY uploadSpeedChanged)
  Q_PROPERTY(QString downloadSpeed READ downloadSpeed NOTIFY downloadSpeedChanged)
  Q_PROPERTY(double connectedTime READ connectedTime NOTIFY connectedTimeChanged)
  Q_PROPERTY(int consecutiveFailures READ consecutiveFailures NOTIFY consecutiveFailuresChanged)
  Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
  Q_PROPERTY(bool permissionGranted READ permissionGranted NOTIFY permissionGrantedChanged)
  // A Server, or null.
  Q_PROPERTY(QVariant connectedServer READ connectedServerValue NOTIFY connectedServerChanged)
  Q_PROPERTY(ConnectionSessionStats sessionStats READ sessionStats NOTIFY sessionStatsChanged)
  // A SessionNodeSnapshot, or null.
  Q_PROPERTY(QVariant sessionNode READ sessionNodeValue NOTIFY sessionNodeChanged)

 public:
  // What the connect step hands the core.
  struct TunnelOptions {
    QString sid;     // the session id as 8 lower-case hex digits
    QString key;     // the session key as stored
    QString server;  // hostPort of the node
    bool allTunnel = false;
    QString activationAttemptId;
  };

  VPNManager(KeychainManaging& keychain, VeskManaging& vesk, double connectionTimeout, double readinessDelay,
             AnalyticsServiceProtocol& analytics, ProxyConflictDetecting& proxyDetector, Clock& clock,
             QObject* parent = nullptr);
  ~VPNManager() override;

  // The connect button: connects from a resting state, disconnects while connecting or connected.
  void toggleConnection(const std::optional<Server>& server);
  // A new attempt after a failure.
  void retryConnection(const std::optional<Server>& server);
  // Sources: "user", "logout", "memberExpired".
  void disconnect(const QString& source);
  std::optional<Server> authorizationTarget(const std::optional<Server>& server) const;
  void connect(const std::optional<Server>& server);

  // The connected time as "hh:mm:ss" (hours not wrapped).
  QString formattedTime() const;

  // Monitoring, run by the timers; public so the view model and tests can drive a sample.
  void startMonitoring();
  void stopMonitoring();
  void refreshSpeed();
  void applyTrafficSample(std::uint64_t up, std::uint64_t down);

  // Reads the session id and key from the keychain; empty when either is missing or unreadable.
  QCoro::Task<std::optional<TunnelOptions>> makeTunnelOptions(std::optional<Server> server);
  static QString errorCode(const QString& reason);
  static QString failureDiagnostic(const VeskManaging& vesk, const QString& errorDescription);
  // "vesk-client 进程已退出", with " (exit code: N)" when the status is known.
  static QString coreExitedText(const std::optional<std::int32_t>& exitStatus);
  // What the person is told when a connect left the proxy alone for `refusal`; empty for none.
  static QString refusalMessage(VeskProcessError::Refusal refusal);

  VPNStatus status() const { return m_status; }
  VPNStatus::Value statusValue() const { return m_status.value(); }
  QString statusText() const { return m_status.rawValue(); }
  const std::optional<Server>& connectedServer() const { return m_connectedServer; }
  QVariant connectedServerValue() const {
    return m_connectedServer ? QVariant::fromValue(*m_connectedServer) : QVariant();
  }
  QString uploadSpeed() const { return m_uploadSpeed; }
  QString downloadSpeed() const { return m_downloadSpeed; }
  double connectedTime() const { return m_connectedTime; }
  int consecutiveFailures() const { return m_consecutiveFailures; }
  const std::optional<QString>& lastError() const { return m_lastError; }
  QString lastErrorText() const { return m_lastError.value_or(QString()); }
  // Why the last failed attempt left the proxy alone, when the person can act on it; none for any
  // other failure. Set and cleared with the last error.
  VeskProcessError::Refusal lastRefusal() const { return m_lastRefusal; }
  bool permissionGranted() const { return m_permissionGranted; }
  const ConnectionSessionStats& sessionStats() const { return m_sessionStats; }
  const std::optional<SessionNodeSnapshot>& sessionNode() const { return m_sessionNode; }
  QVariant sessionNodeValue() const { return m_sessionNode ? QVariant::fromValue(*m_sessionNode) : QVariant(); }
  const std::optional<ProxyConflictResult>& detectedProxyConflict() const { return m_detectedProxyConflict; }
  const std::optional<QString>& currentAttemptId() const { return m_currentAttemptId; }

  // Also set from outside: the connection error popup returns a failed attempt to disconnected
  // and clears its error.
  void setStatus(VPNStatus status);
  void setLastError(std::optional<QString> error, VeskProcessError::Refusal refusal = VeskProcessError::Refusal::none);

  // Providers the app's wiring installs.
  std::function<std::optional<Server>()> resolveServerOnAuthorization;
  std::function<QString()> networkTypeProvider = [] { return QStringLiteral("unknown"); };

  bool isSimulated = false;
  bool allTunnel = false;

 signals:
  // A connected session ended, with its statistics.
  void sessionEnded(const ConnectionSessionStats& stats);
  void authorizationSucceeded();
  void statusChanged();
  void connectedServerChanged();
  void uploadSpeedChanged();
  void downloadSpeedChanged();
  void connectedTimeChanged();
  void consecutiveFailuresChanged();
  void lastErrorChanged();
  void permissionGrantedChanged();
  void sessionStatsChanged();
  void sessionNodeChanged();
  // A stop could not put a proxy setting back (the system's tool stored nothing, hung or was cut
  // off): the setting still points at the stopped core. Its record is kept and the restore is tried
  // again at the next stop, quit or start.
  void proxySettingsNotRestored();

 private:
  void setSpeeds(const QString& up, const QString& down);
  void setConnectedTime(double seconds);
  void setConnectedServer(std::optional<Server> server);
  void handleConnectSuccess();
  // A refusal (the proxy left alone for a cause the person can act on) fails the attempt with that
  // cause but is not a failed attempt to reach the node: it does not count toward the repeated
  // failures.
  void handleConnectionFailure(const QString& reason,
                               VeskProcessError::Refusal refusal = VeskProcessError::Refusal::none);
  void handleCoreExited(std::int32_t status);
  QCoro::Task<> stopCore();
  QCoro::Task<> finishDisconnect();
  QCoro::Task<> checkConflictsAndStart(std::optional<Server> server, quint64 request);
  QCoro::Task<> startAttempt(std::optional<Server> server, QString attemptId);
  bool isCurrentAttempt(const QString& attemptId) const;
  QCoro::Task<> startVerification(int port, bool tunnelAll, QString attemptId);
  void finishVerification(const QString& attemptId, const std::optional<QString>& errorDescription);
  void trackConnectClick(const std::optional<Server>& server);
  void trackConnectResult(const QString& result, const std::optional<QString>& errorCode);
  void simulateConnect();
  QCoro::Task<> sampleTraffic();
  qint64 secondsSinceConnectionStart() const;

  KeychainManaging& m_keychain;
  VeskManaging& m_vesk;
  std::chrono::milliseconds m_connectionTimeout;
  std::chrono::milliseconds m_readinessDelay;
  AnalyticsServiceProtocol& m_analytics;
  ProxyConflictDetecting& m_proxyDetector;
  Clock& m_clock;

  VPNStatus m_status = VPNStatus::disconnected;
  std::optional<Server> m_connectedServer;
  QString m_uploadSpeed = QStringLiteral("0 KB/s");
  QString m_downloadSpeed = QStringLiteral("0 KB/s");
  double m_connectedTime = 0;
  int m_consecutiveFailures = 0;
  std::optional<QString> m_lastError;
  VeskProcessError::Refusal m_lastRefusal = VeskProcessError::Refusal::none;
  bool m_permissionGranted = true;
  ConnectionSessionStats m_sessionStats;
  std::optional<SessionNodeSnapshot> m_sessionNode;

  QDateTime m_connectionStartDate;
  std::optional<ProxyConflictResult> m_detectedProxyConflict;
  bool m_droppedAbnormalTracked = false;
  std::optional<QString> m_currentAttemptId;
  // Counts connect requests: work that outlived its request finds another count.
  quint64 m_connectRequests = 0;
  std::unique_ptr<ClockTimer> m_timeoutTimer;
  std::unique_ptr<ClockTimer> m_readinessTimer;
  std::unique_ptr<ClockTimer> m_simulationTimer;

  QDateTime m_connectedAt;
  std::unique_ptr<ClockTimer> m_connectionTimer;
  std::unique_ptr<ClockTimer> m_speedTimer;
  SessionTrafficAccumulator m_trafficAccumulator;
  std::optional<SessionTrafficAccumulator::Counts> m_lastTrafficSample;
  QDateTime m_lastTrafficSampleDate;
  // Counts starts and stops of monitoring: a counter read belongs to the run it began in.
  quint64 m_monitoringRuns = 0;
  bool m_trafficReadOut = false;

  // The verifications block on the probes; a pool of their own, so that neither waits for a thread
  // behind other work or behind the other, whatever the core count.
  QThreadPool m_verificationPool;
};
