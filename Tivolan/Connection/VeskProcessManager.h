#pragma once

#include "Connection/CoreProcess.h"
#include "Connection/EgressProbe.h"
#include "Connection/SystemProxySnapshot.h"
#include "Connection/VeskManaging.h"
#include "Platform/CommandRunner.h"
#include "Platform/PortListenerCheck.h"
#include "Platform/SystemProxy.h"
#include "Platform/TrafficCounters.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class ProbeCancellation;

// Owns the tunnel core's child process: picks its port, points the system proxy at it, launches it
// with the session credentials (the key on standard input only), drains its output, notices its
// end and stops it. Main thread only, except verifyConnection.
class VeskProcessManager final : public QObject, public VeskManaging {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(VeskProcessManager)

 public:
  static constexpr int firstPort = 1080;
  static constexpr int lastPort = 1179;

  struct Dependencies {
    std::unique_ptr<CommandRunner> runner;  // the tools' runner, kept for the parts below
    std::unique_ptr<PortListenerCheck> ports;
    std::unique_ptr<SystemProxy> proxy;
    std::unique_ptr<TrafficCounters> counters;
    EgressTargets egressTargets;
    EgressProbe::Limits probeLimits;
    QString journalPath;
    // Where the core is looked for: the bundle's resource directory (may be empty) and the
    // directory of the running program.
    QString resourceDirectory;
    QString programDirectory;
    QString machine;  // the kernel's machine name, "x86_64", "arm64", ...
  };

  // The real machine: the platform's tools and proxy, the build's probe targets, the app's data
  // directory for the journal, the program's own directory.
  static Dependencies systemDependencies();

  explicit VeskProcessManager(Dependencies dependencies, QObject* parent = nullptr);
  ~VeskProcessManager() override;

  int start(const QString& sid, const QString& key, const QString& server, bool allTunnel,
            bool setupSystemProxy) override;
  void stop() override;
  QString verifyConnection(int port, bool allTunnel) override;
  std::optional<TrafficSample> queryTraffic() override;
  std::optional<QString> findVeskClient() override;
  const CoreProcessHandle* clientProcess() const override;
  std::optional<std::int32_t> exitStatus() const override { return m_exitStatus; }
  void setOnCoreExited(std::function<void(std::int32_t)> handler) override { m_onCoreExited = std::move(handler); }

  // Receives every log line of the manager and the core's output; unset drops them. Called on the
  // main thread, except for the probe lines, which come from the thread that runs verifyConnection.
  void setOnLog(std::function<void(const QString&)> onLog) { m_onLog = std::move(onLog); }

  bool isRunning() const { return m_isRunning; }
  std::optional<int> currentPort() const { return m_currentPort; }
  const QList<ProxyServiceState>& savedProxies() const { return m_snapshot.savedProxies(); }
  bool isPortInUse(int port);

  // "vesk-client-amd64" on x86-64, "vesk-client" elsewhere.
  static QString executableName(const QString& machine);

 private:
  void log(const QString& line) const;
  void onProcessFinished(CoreProcess* process, int status);

  void cancelVerifications();

  Dependencies m_deps;
  EgressProbe m_probe;
  // The probes of verifications; stop() ends a verification in progress at once. A thread for every
  // probe of every verification that may run at once, whatever the core count.
  QThreadPool m_probePool;
  std::mutex m_verificationsLock;
  std::vector<std::shared_ptr<ProbeCancellation>> m_verifications;
  SystemProxySnapshot m_snapshot;
  std::function<void(const QString&)> m_onLog;
  std::function<void(std::int32_t)> m_onCoreExited;
  bool m_isRunning = false;
  std::optional<int> m_currentPort;
  QPointer<CoreProcess> m_process;
  std::optional<std::int32_t> m_exitStatus;
};
