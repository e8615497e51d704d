#pragma once

// Fakes of the state machine's collaborators: the core manager, the keychain, analytics and the
// conflict detector.
#include "API/KeychainError.h"
#include "Connection/ProxyConflictDetector.h"
#include "Connection/VeskManaging.h"
#include "Connection/VeskProcessError.h"
#include "support/InMemoryKeychain.h"
#include "support/Pending.h"
#include "support/RecordingAnalytics.h"

#include <qcoro/qcorofuture.h>
#include <QList>
#include <QPair>
#include <QPromise>
#include <QVariantMap>

#include <condition_variable>
#include <map>
#include <mutex>

class FakeCoreHandle final : public CoreProcessHandle {
 public:
  std::int64_t processId() const override { return 4321; }
  bool isRunning() const override { return running; }
  bool running = true;
};

// Each verification waits until the test resolves it (or the fake is released), so tests decide
// when and how each attempt's result arrives. Starts and stops answer at once, or, with
// holdStarts / holdStops set, once the test resolves startGate / stopGate, as the real manager's
// do once its proxy work is done. A start that a stop overtook launches nothing and gives nothing.
class FakeVesk final : public VeskManaging {
 public:
  struct StartCall {
    QString sid, key, server;
    bool allTunnel;
    bool setupSystemProxy;
  };

  ~FakeVesk() override { release(); }

  QCoro::Task<std::optional<int>> start(QString sid, QString key, QString server, bool allTunnel,
                                        bool setupSystemProxy) override {
    starts.append({sid, key, server, allTunnel, setupSystemProxy});
    if (startError) throw *startError;
    const int stopsBefore = stops;
    if (holdStarts) co_await startGate.get();
    if (stops != stopsBefore) co_return std::nullopt;
    process = FakeCoreHandle();
    hasProcess = true;
    exit.reset();
    co_return 1080;
  }
  QCoro::Task<bool> stop() override {
    ++stops;
    hasProcess = false;
    if (holdStops) co_await stopGate.get();
    ++finishedStops;
    co_return restores;
  }
  QString verifyConnection(int, bool) override {
    std::unique_lock guard(m_lock);
    const int call = ++m_calls;
    ++m_waiting;
    m_changed.notify_all();
    m_changed.wait(guard, [&] { return m_results.count(call) || m_released; });
    --m_waiting;
    if (!m_results.count(call)) return QStringLiteral("released");
    const auto result = m_results[call];
    if (result) throw VeskProcessError::egressCheckFailed("line", *result);
    return QStringLiteral("line");
  }
  QCoro::Task<std::optional<TrafficSample>> queryTraffic() override {
    ++trafficQueries;
    if (holdTraffic) co_await trafficGate.get();
    co_return std::optional<TrafficSample>(sample);  // a copy: QCoro moves from a member it is given
  }
  std::optional<QString> findVeskClient() override { return QStringLiteral("/app/vesk-client-amd64"); }
  const CoreProcessHandle* clientProcess() const override { return hasProcess ? &process : nullptr; }
  std::optional<std::int32_t> exitStatus() const override { return exit; }
  void setOnCoreExited(std::function<void(std::int32_t)> handler) override { onExited = std::move(handler); }

  // Answers the `call`-th verification (counted from 1 in order of arrival): passes for nullopt,
  // else fails with the reason.
  void resolveVerification(int call, std::optional<QString> failReason = std::nullopt) {
    std::lock_guard guard(m_lock);
    m_results[call] = std::move(failReason);
    m_changed.notify_all();
  }
  int verificationCalls() {
    std::lock_guard guard(m_lock);
    return m_calls;
  }
  int waitingVerifications() {
    std::lock_guard guard(m_lock);
    return m_waiting;
  }
  void release() {
    std::lock_guard guard(m_lock);
    m_released = true;
    m_changed.notify_all();
  }
  void coreDies(std::int32_t status) {
    process.running = false;
    exit = status;
    if (onExited) onExited(status);
  }

  QList<StartCall> starts;
  int stops = 0;
  int finishedStops = 0;
  int trafficQueries = 0;
  bool holdStarts = false;
  bool holdStops = false;
  bool holdTraffic = false;
  // What each stop says of the proxy: put back, or still pointing at the stopped core.
  bool restores = true;
  Pending<bool> startGate;
  Pending<bool> stopGate;
  Pending<bool> trafficGate;
  std::optional<VeskProcessError> startError;
  std::optional<TrafficSample> sample;
  FakeCoreHandle process;
  bool hasProcess = false;
  std::optional<std::int32_t> exit;
  std::function<void(std::int32_t)> onExited;

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::map<int, std::optional<QString>> m_results;
  int m_calls = 0;
  int m_waiting = 0;
  bool m_released = false;
};

// Answers at once, or, with hold set, once the test resolves gate.
class FakeConflictDetector final : public ProxyConflictDetecting {
 public:
  QCoro::Task<std::optional<ProxyConflictResult>> detectConflict() override {
    ++checks;
    if (hold) co_await gate.get();
    co_return std::optional<ProxyConflictResult>(next);
  }
  std::optional<ProxyConflictResult> next;
  int checks = 0;
  bool hold = false;
  Pending<bool> gate;
};
