#pragma once

#include "Platform/TrafficCounters.h"

#include <qcoro/qcorotask.h>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// What the connection state machine reads of the launched core.
class CoreProcessHandle {
 public:
  virtual ~CoreProcessHandle() = default;
  virtual std::int64_t processId() const = 0;
  virtual bool isRunning() const = 0;
};

// The core process manager as the connection state machine holds it. Called on the main thread;
// what takes time (the system's tools, the child's launch) runs off it and is awaited.
class VeskManaging {
 public:
  virtual ~VeskManaging() = default;

  // Launches the core with the system proxy pointed at it; gives the core's local SOCKS5 port, or
  // nothing when a stop() came before the core was launched (that stop puts back whatever the start
  // changed). Throws VeskProcessError.
  virtual QCoro::Task<std::optional<int>> start(QString sid, QString key, QString server, bool allTunnel,
                                                bool setupSystemProxy) = 0;
  // Terminates the core and restores the proxy settings; safe at any time. The state is idle as
  // soon as it is called; the task ends once the restore has run. True when the settings are back
  // (or nothing was changed); false when a setting still points at us (the system's tool stored
  // nothing, hung or was cut off): its record is kept and put back at the next stop, quit or start.
  virtual QCoro::Task<bool> stop() = 0;
  // Runs the egress probe; returns its summary line or throws VeskProcessError::egressCheckFailed.
  // Blocks for up to about 12 seconds: call it off the main thread. stop() ends one in progress at once.
  virtual QString verifyConnection(int port, bool allTunnel) = 0;
  // The calls of verifyConnection that may run at once: the current attempt's, and an earlier
  // attempt's that the stop before it is still ending.
  static constexpr int concurrentVerifications = 2;
  // Cumulative byte counts of the core; empty when not running or not reported.
  virtual QCoro::Task<std::optional<TrafficSample>> queryTraffic() = 0;
  virtual std::optional<QString> findVeskClient() = 0;
  virtual const CoreProcessHandle* clientProcess() const = 0;
  virtual std::optional<std::int32_t> exitStatus() const = 0;

  // Called on the main thread, at once, when a launched core ends by itself (not after stop()),
  // with its termination status.
  virtual void setOnCoreExited(std::function<void(std::int32_t status)> handler) = 0;
};
