#include "Connection/VeskProcessManager.h"

#include "Connection/ProbeCancellation.h"
#include "Connection/ProxyJournal.h"
#include "Connection/VeskProcessError.h"
#include "Platform/CommandRunner.h"
#include "Platform/PlatformFactory.h"
#include "Platform/PortListenerCheck.h"
#include "Platform/SystemProxy.h"
#include "Platform/TrafficCounters.h"

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QThread>

#include <sys/utsname.h>

namespace {

Q_LOGGING_CATEGORY(lcManager, "tivolan.connection.manager")

const QString kCoreName = QStringLiteral("vesk-client");

bool isExecutableFile(const QString& path) {
  const QFileInfo info(path);
  return info.isFile() && info.isExecutable();
}

}  // namespace

VeskProcessManager::Dependencies VeskProcessManager::systemDependencies() {
  Dependencies deps;
  deps.runner = PlatformFactory::makeCommandRunner();
  deps.ports = PlatformFactory::makePortListenerCheck(*deps.runner);
  deps.proxy = PlatformFactory::makeSystemProxy(*deps.runner);
  deps.counters = PlatformFactory::makeTrafficCounters(*deps.runner);
  deps.egressTargets = EgressTargets::fromBuildSettings();
  deps.journalPath = ProxyJournal::defaultPath();
  // The running program's own directory (from the kernel, not from argv[0], which a caller can set
  // to anything).
  deps.programDirectory = QCoreApplication::applicationDirPath();
#ifdef Q_OS_MACOS
  deps.resourceDirectory = QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources");
#endif
  utsname system{};
  if (::uname(&system) == 0) deps.machine = QString::fromLatin1(system.machine);
  return deps;
}

VeskProcessManager::VeskProcessManager(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      m_deps(std::move(dependencies)),
      m_probe(m_deps.egressTargets, m_deps.probeLimits),
      m_snapshot(*m_deps.proxy, m_deps.journalPath, [this](const QString& line) { logFromAnyThread(line); }) {
  m_probePool.setMaxThreadCount(concurrentVerifications * EgressProbe::jobsPerRun);
  m_proxyPool.setMaxThreadCount(1);
  m_counterPool.setMaxThreadCount(1);
  // A journal left by a run that was killed with the proxy pointed at its core: put back off the main
  // thread (the window comes up meanwhile), first of all proxy work, so a connect waits for it.
  onProxyThread([this] { m_snapshot.recover(); });
  if (auto* app = QCoreApplication::instance()) {
    connect(app, &QCoreApplication::aboutToQuit, this, &VeskProcessManager::stopBeforeQuit);
  }
}

VeskProcessManager::~VeskProcessManager() {
  cancelVerifications();
  // Their jobs use the proxy, the journal and the counters held here.
  m_probePool.waitForDone();
  m_proxyPool.waitForDone();
  m_counterPool.waitForDone();
}

void VeskProcessManager::cancelVerifications() {
  std::lock_guard guard(m_verificationsLock);
  for (const auto& cancellation : m_verifications) cancellation->cancel();
}

void VeskProcessManager::log(const QString& line) const {
  if (m_onLog) m_onLog(line);
}

void VeskProcessManager::logFromAnyThread(const QString& line) {
  if (QThread::currentThread() == thread()) {
    log(line);
    return;
  }
  QMetaObject::invokeMethod(
      this, [this, line] { log(line); }, Qt::QueuedConnection);
}

QString VeskProcessManager::executableName(const QString& machine) {
  return machine == QLatin1String("x86_64") ? QStringLiteral("vesk-client-amd64") : QStringLiteral("vesk-client");
}

bool VeskProcessManager::isPortInUse(int port) { return m_deps.ports->isPortInUse(port); }

std::optional<QString> VeskProcessManager::findVeskClient() {
  const QString name = executableName(m_deps.machine);
  QStringList candidates;
  if (!m_deps.resourceDirectory.isEmpty()) {
    candidates << m_deps.resourceDirectory + QLatin1Char('/') + name
               << m_deps.resourceDirectory + QStringLiteral("/vesk-client")
               << m_deps.resourceDirectory + QStringLiteral("/vesk-client-amd64");
  }
  candidates << m_deps.programDirectory + QStringLiteral("/../Resources/") + name
             << m_deps.programDirectory + QLatin1Char('/') + name;
  for (const QString& candidate : candidates) {
    if (isExecutableFile(candidate)) return QFileInfo(candidate).absoluteFilePath();
  }
  return std::nullopt;
}

const CoreProcessHandle* VeskProcessManager::clientProcess() const { return m_process.data(); }

VeskProcessManager::Prepared VeskProcessManager::prepareLaunch(bool setupSystemProxy,
                                                               const std::atomic<bool>& stopped) {
  logFromAnyThread(QStringLiteral("═══ 查找可用 SOCKS5 端口 ═══"));
  int port = 0;
  if (!isPortInUse(firstPort)) {
    port = firstPort;
    logFromAnyThread(QStringLiteral("→ 使用端口 %1").arg(port));
  } else {
    for (int candidate = firstPort + 1; candidate <= lastPort; ++candidate) {
      // Each check may run a tool: a stop does not wait for the rest of them.
      if (stopped.load()) return {};
      if (!isPortInUse(candidate)) {
        port = candidate;
        break;
      }
    }
    if (port == 0) return {.error = VeskProcessError::portNotFound()};
    logFromAnyThread(QStringLiteral("→ 端口 %1 被占用, 改用: %2").arg(firstPort).arg(port));
  }
  // Stopped while the ports were tried: the proxy is left as it is.
  if (stopped.load()) return {};

  if (setupSystemProxy) {
    try {
      m_snapshot.pointAt(port);
    } catch (const VeskProcessError& error) {
      return {.error = error};
    }
  }

  logFromAnyThread(QStringLiteral("═══ 启动 vesk-client ═══"));
  const auto executable = findVeskClient();
  if (!executable) {
    if (setupSystemProxy) m_snapshot.restore();
    return {.error = VeskProcessError::binaryNotFound()};
  }
  return {.port = port, .executable = *executable};
}

QCoro::Task<std::optional<int>> VeskProcessManager::start(QString sid, QString key, QString server, bool allTunnel,
                                                          bool setupSystemProxy) {
  QPointer<VeskProcessManager> self(this);
  const quint64 stopsBefore = m_stops;
  // One start at a time: one that comes while another runs sees that one's core when it ends.
  while (m_starting) {
    co_await qCoro(this, &VeskProcessManager::startSettled);
    if (!self) co_return std::nullopt;
  }
  if (stopsBefore != m_stops) co_return std::nullopt;
  if (m_isRunning) co_return m_currentPort.value_or(0);

  m_starting = true;
  auto stopped = std::make_shared<std::atomic<bool>>(false);
  m_startStopped = stopped;
  const auto settled = qScopeGuard([this, self] {
    if (!self) return;
    m_starting = false;
    m_startStopped.reset();
    emit startSettled();
  });
  // A stop from here on is seen after each await: it has already queued the restore of whatever
  // this start changed, behind the change itself.
  const auto isStopped = [&] { return !self || stopsBefore != m_stops; };

  // Jobs are made before the co_await, never inside its expression: GCC 12 may destroy a temporary
  // there twice, and the job's captures with it.
  QFuture<Prepared> preparing =
      onProxyThread([this, setupSystemProxy, stopped] { return prepareLaunch(setupSystemProxy, *stopped); });
  const Prepared prepared = co_await preparing;
  if (isStopped()) co_return std::nullopt;
  if (prepared.error) throw *prepared.error;

  m_exitStatus.reset();
  auto* process = new CoreProcess(this);
  connect(process, &CoreProcess::output, this, [this](const QString& text) { log(text); });
  connect(process, &CoreProcess::finished, this, [this, process](int status) { onProcessFinished(process, status); });
  QStringList arguments{QStringLiteral("--sid"),    sid,
                        QStringLiteral("--server"), server,
                        QStringLiteral("--socks5"), QLatin1Char(':') + QString::number(prepared.port)};
  if (allTunnel) arguments << QStringLiteral("--all-tunnel");
  const bool launched = co_await process->launch(prepared.executable, arguments);
  if (!self) co_return std::nullopt;
  if (!launched || isStopped()) {
    const QString launchError = process->launchError();
    QObject::disconnect(process, nullptr, this, nullptr);
    process->discard();
    if (isStopped()) co_return std::nullopt;
    QFuture<void> restoring = onProxyThread([this] { m_snapshot.restore(); });
    co_await restoring;
    if (isStopped()) co_return std::nullopt;
    throw VeskProcessError::launchFailed(launchError);
  }
  process->writeLine(key);

  m_process = process;
  m_currentPort = prepared.port;
  m_isRunning = true;
  log(QStringLiteral("✓ vesk-client 已启动 (PID: %1, 端口 %2)").arg(process->processId()).arg(prepared.port));
  co_return prepared.port;
}

void VeskProcessManager::onProcessFinished(CoreProcess* process, int status) {
  const bool current = process == m_process.data();
  // A core stopped earlier reports its status late; it belongs to us only while no newer one runs.
  if (current || m_process.isNull()) m_exitStatus = status;
  if (!current) {
    process->deleteLater();
    return;
  }
  if (m_onCoreExited) m_onCoreExited(status);
}

bool VeskProcessManager::beginStop() {
  // A verification of the core that is going away has nothing left to find out.
  cancelVerifications();
  ++m_stops;
  if (m_startStopped) m_startStopped->store(true);
  if (!m_isRunning && m_process.isNull() && !m_starting) return false;
  log(QStringLiteral("═══ 正在断开连接 ═══"));
  if (CoreProcess* process = m_process.data()) {
    if (process->isRunning()) {
      process->terminate();
      log(QStringLiteral("✓ vesk-client 进程已终止 (PID: %1)").arg(process->processId()));
    } else {
      process->deleteLater();
    }
  }
  m_process.clear();
  m_isRunning = false;
  m_currentPort.reset();
  return true;
}

QFuture<bool> VeskProcessManager::queueRestore(bool stopped) {
  return onProxyThread([this, stopped] { return stopped ? m_snapshot.restore() : m_snapshot.retryPending(); });
}

QCoro::Task<bool> VeskProcessManager::stop() {
  QPointer<VeskProcessManager> self(this);
  const bool stopped = beginStop();
  // Nothing to stop, but the restore of an earlier stop may still be on its way, or have left a
  // setting pointed at us: the settings are back only once that has landed, or been tried again.
  QFuture<bool> restoring = queueRestore(stopped);
  const bool restored = co_await restoring;
  if (!self) co_return restored;
  if (stopped && restored) log(QStringLiteral("✓ 系统代理已恢复"));
  co_return restored;
}

void VeskProcessManager::stopBeforeQuit() {
  const bool stopped = beginStop();
  QFuture<bool> restoring = queueRestore(stopped);
  // The window is going away: waiting here holds nothing the person still sees. A tool that hangs
  // does not hold the exit: once the wait is over it is killed, and every later run fails at once,
  // so the restore ends with what it got and the journal keeps the rest for the next start.
  if (!m_proxyPool.waitForDone(static_cast<int>(quitToolWait.count()))) {
    qCWarning(lcManager).noquote() << "quitting: the system's proxy tools have not answered for" << quitToolWait.count()
                                   << "ms; stopping them. What is not back yet is put back at the next start from"
                                   << m_deps.journalPath;
    m_deps.runner->abandon();
    m_proxyPool.waitForDone();
  }
  if (stopped && restoring.isFinished() && restoring.result()) log(QStringLiteral("✓ 系统代理已恢复"));
}

QString VeskProcessManager::verifyConnection(int port, bool allTunnel) {
  auto cancellation = std::make_shared<ProbeCancellation>();
  {
    std::lock_guard guard(m_verificationsLock);
    m_verifications.push_back(cancellation);
  }
  const EgressProbe::Outcome outcome = m_probe.egressProbe(port, allTunnel, m_probePool, cancellation);
  {
    std::lock_guard guard(m_verificationsLock);
    std::erase(m_verifications, cancellation);
  }
  log(QStringLiteral("[probe] ") + outcome.line);
  switch (outcome.verdict.kind()) {
    case EgressVerdict::Kind::pass: return outcome.line;
    case EgressVerdict::Kind::fail: throw VeskProcessError::egressCheckFailed(outcome.line, outcome.verdict.reason());
    case EgressVerdict::Kind::undetermined:
      log(QStringLiteral("⚠ 出口判据无法判定: ") + outcome.verdict.reason() + QStringLiteral(" — 连接保持"));
      return outcome.line;
  }
  return outcome.line;
}

QCoro::Task<std::optional<TrafficSample>> VeskProcessManager::queryTraffic() {
  if (!m_isRunning || m_process.isNull()) co_return std::nullopt;
  const TrafficTarget target{
      .pid = m_process->processId(), .processNamePrefix = kCoreName, .listenPort = m_currentPort.value_or(0)};
  TrafficCounters* counters = m_deps.counters.get();
  QFuture<std::optional<TrafficSample>> reading =
      QtConcurrent::run(&m_counterPool, [counters, target] { return counters->query(target); });
  co_return co_await reading;
}
