#include "Connection/VeskProcessManager.h"

#include "Connection/ProbeCancellation.h"
#include "Connection/ProxyJournal.h"
#include "Connection/VeskProcessError.h"
#include "Platform/CommandRunner.h"
#include "Platform/PlatformFactory.h"
#include "Platform/PortListenerCheck.h"
#include "Platform/SystemProxy.h"
#include "Platform/TrafficCounters.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <sys/utsname.h>

namespace {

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
      m_snapshot(*m_deps.proxy, m_deps.journalPath, [this](const QString& line) { log(line); }) {
  m_probePool.setMaxThreadCount(concurrentVerifications * EgressProbe::jobsPerRun);
  // A journal left by a run that was killed with the proxy pointed at its core: put it back first.
  replayProxyJournal(*m_deps.proxy, m_deps.journalPath, [this](const QString& line) { log(line); });
  if (auto* app = QCoreApplication::instance()) {
    connect(app, &QCoreApplication::aboutToQuit, this, &VeskProcessManager::stop);
  }
}

VeskProcessManager::~VeskProcessManager() {
  cancelVerifications();
  m_probePool.waitForDone();
}

void VeskProcessManager::cancelVerifications() {
  std::lock_guard guard(m_verificationsLock);
  for (const auto& cancellation : m_verifications) cancellation->cancel();
}

void VeskProcessManager::log(const QString& line) const {
  if (m_onLog) m_onLog(line);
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

int VeskProcessManager::start(const QString& sid, const QString& key, const QString& server, bool allTunnel,
                              bool setupSystemProxy) {
  if (m_isRunning) return m_currentPort.value_or(0);

  log(QStringLiteral("═══ 查找可用 SOCKS5 端口 ═══"));
  int port = 0;
  if (!isPortInUse(firstPort)) {
    port = firstPort;
    log(QStringLiteral("→ 使用端口 %1").arg(port));
  } else {
    for (int candidate = firstPort + 1; candidate <= lastPort; ++candidate) {
      if (!isPortInUse(candidate)) {
        port = candidate;
        break;
      }
    }
    if (port == 0) throw VeskProcessError::portNotFound();
    log(QStringLiteral("→ 端口 %1 被占用, 改用: %2").arg(firstPort).arg(port));
  }

  if (setupSystemProxy) m_snapshot.pointAt(port);

  log(QStringLiteral("═══ 启动 vesk-client ═══"));
  const auto executable = findVeskClient();
  if (!executable) {
    m_snapshot.restore();
    throw VeskProcessError::binaryNotFound();
  }

  m_exitStatus.reset();
  auto* process = new CoreProcess(this);
  connect(process, &CoreProcess::output, this, [this](const QString& text) { log(text); });
  connect(process, &CoreProcess::finished, this, [this, process](int status) { onProcessFinished(process, status); });
  QStringList arguments{QStringLiteral("--sid"),    sid,
                        QStringLiteral("--server"), server,
                        QStringLiteral("--socks5"), QLatin1Char(':') + QString::number(port)};
  if (allTunnel) arguments << QStringLiteral("--all-tunnel");
  QString launchError;
  if (!process->launch(*executable, arguments, &launchError)) {
    delete process;
    m_snapshot.restore();
    throw VeskProcessError::launchFailed(launchError);
  }
  process->writeLine(key);

  m_process = process;
  m_currentPort = port;
  m_isRunning = true;
  log(QStringLiteral("✓ vesk-client 已启动 (PID: %1, 端口 %2)").arg(process->processId()).arg(port));
  return port;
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

void VeskProcessManager::stop() {
  // A verification of the core that is going away has nothing left to find out.
  cancelVerifications();
  if (!m_isRunning && m_process.isNull()) return;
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
  m_snapshot.restore();
  log(QStringLiteral("✓ 系统代理已恢复"));
  m_isRunning = false;
  m_currentPort.reset();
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

std::optional<TrafficSample> VeskProcessManager::queryTraffic() {
  if (!m_isRunning || m_process.isNull()) return std::nullopt;
  return m_deps.counters->query(
      {.pid = m_process->processId(), .processNamePrefix = kCoreName, .listenPort = m_currentPort.value_or(0)});
}
