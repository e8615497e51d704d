#pragma once

#include "Connection/CoreProcess.h"
#include "Connection/EgressProbe.h"
#include "Connection/SystemProxySnapshot.h"
#include "Connection/VeskManaging.h"
#include "Connection/VeskProcessError.h"
#include "Platform/CommandRunner.h"
#include "Platform/PortListenerCheck.h"
#include "Platform/SystemProxy.h"
#include "Platform/TrafficCounters.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class ProbeCancellation;

// Owns the tunnel core's child process: picks its port, points the system proxy at it, launches it
// with the session credentials (the key on standard input only), drains its output, notices its
// end and stops it. Main thread only, except verifyConnection. The main thread never waits here:
// the port choice, the proxy changes with their journal, the replay of a journal left by an earlier
// run and the counter reads run on threads of their own and are awaited, and the launch is awaited
// too. Only the stop at quit waits, and not for long.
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

  QCoro::Task<std::optional<int>> start(QString sid, QString key, QString server, bool allTunnel,
                                        bool setupSystemProxy) override;
  QCoro::Task<bool> stop() override;
  // stop() for the way out (quit, SIGTERM): waits, on this thread, until a proxy change in flight
  // has landed and the settings are back, so the process never ends with the proxy pointed at a
  // core that goes with it; but no longer than quitToolWait: then the system's tools are abandoned
  // (killed), and what is not back stays in the journal for the next start.
  void stopBeforeQuit();
  static constexpr std::chrono::milliseconds quitToolWait{2000};
  QString verifyConnection(int port, bool allTunnel) override;
  QCoro::Task<std::optional<TrafficSample>> queryTraffic() override;
  std::optional<QString> findVeskClient() override;
  const CoreProcessHandle* clientProcess() const override;
  std::optional<std::int32_t> exitStatus() const override { return m_exitStatus; }
  void setOnCoreExited(std::function<void(std::int32_t)> handler) override { m_onCoreExited = std::move(handler); }

  // Receives every log line of the manager and the core's output; unset drops them. Called on the
  // main thread, except for the probe lines, which come from the thread that runs verifyConnection.
  void setOnLog(std::function<void(const QString&)> onLog) { m_onLog = std::move(onLog); }

  bool isRunning() const { return m_isRunning; }
  std::optional<int> currentPort() const { return m_currentPort; }
  // Runs the platform's listener check; blocks while it runs.
  bool isPortInUse(int port);

  // "vesk-client-amd64" on x86-64, "vesk-client" elsewhere.
  static QString executableName(const QString& machine);

 signals:
  // A start has ended (launched, failed or stopped); the next one waiting may go on.
  void startSettled();

 private:
  // What the proxy thread hands the launch: the port and the executable, or why there is none.
  struct Prepared {
    int port = 0;
    QString executable;
    std::optional<VeskProcessError> error;
  };

  void log(const QString& line) const;
  // For lines written on the proxy thread: they reach onLog on the main thread, in order.
  void logFromAnyThread(const QString& line);
  void onProcessFinished(CoreProcess* process, int status);
  // The port choice, the proxy step and the executable lookup, in that order; on the proxy thread.
  // A stop is seen between the ports tried.
  Prepared prepareLaunch(bool setupSystemProxy, const std::atomic<bool>& stopped);
  // The restore a stop queues behind the proxy work in flight: all of the snapshot when a core was
  // stopped, else only what an earlier restore left.
  QFuture<bool> queueRestore(bool stopped);
  // Runs `job` on the proxy thread, after the work queued before it.
  template <typename Job>
  auto onProxyThread(Job job) {
    return QtConcurrent::run(&m_proxyPool, std::move(job));
  }
  // The part of a stop that happens at once; false when there was nothing to stop.
  bool beginStop();

  void cancelVerifications();

  Dependencies m_deps;
  EgressProbe m_probe;
  // The probes of verifications; stop() ends a verification in progress at once. A thread for every
  // probe of every verification that may run at once, whatever the core count.
  QThreadPool m_probePool;
  std::mutex m_verificationsLock;
  std::vector<std::shared_ptr<ProbeCancellation>> m_verifications;
  SystemProxySnapshot m_snapshot;
  // One thread for the port choice and the proxy changes: a restore queued by a stop runs after
  // the proxy change of the start it ends, and the journal follows the same order.
  QThreadPool m_proxyPool;
  // One thread for the counter reads, which keep state between reads.
  QThreadPool m_counterPool;
  std::function<void(const QString&)> m_onLog;
  std::function<void(std::int32_t)> m_onCoreExited;
  bool m_starting = false;
  // Counts the stops: a start that sees another count after it awaited something was stopped.
  quint64 m_stops = 0;
  std::shared_ptr<std::atomic<bool>> m_startStopped;  // read by the start's proxy-thread job
  bool m_isRunning = false;
  std::optional<int> m_currentPort;
  QPointer<CoreProcess> m_process;
  std::optional<std::int32_t> m_exitStatus;
};
