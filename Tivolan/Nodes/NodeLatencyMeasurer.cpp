#include "Nodes/NodeLatencyMeasurer.h"

#include "Common/AsyncSemaphore.h"

#include <qcoro/qcorofuture.h>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <deque>
#include <utility>

namespace {

// What one call shares with its probes' continuations, all on the calling thread.
struct Run {
  explicit Run(int limit) : permits(limit) {}
  AsyncSemaphore permits;
  std::deque<std::pair<QString, LatencyOutcome>> finished;  // in finishing order, not yet delivered
  std::shared_ptr<QPromise<void>> wake;                     // set while the collector waits
};

QCoro::Task<> awaitProbe(std::shared_ptr<Run> run, QString key, QFuture<LatencyOutcome> job) {
  const LatencyOutcome outcome = co_await job;
  run->permits.release();
  run->finished.emplace_back(std::move(key), outcome);
  if (auto wake = std::exchange(run->wake, nullptr)) wake->finish();
}

}  // namespace

NodeLatencyMeasurer::NodeLatencyMeasurer(std::shared_ptr<NodeLatencyProbing> probe, int maxConcurrent)
    // A limit below one would wait forever on the first permit.
    : m_probe(std::move(probe)), m_maxConcurrent(std::max(1, maxConcurrent)) {
  m_pool.setMaxThreadCount(m_maxConcurrent);
}

QCoro::Task<std::map<QString, LatencyOutcome>> NodeLatencyMeasurer::measure(std::vector<LatencyTarget> targets,
                                                                            ResultCallback onResult,
                                                                            std::stop_token stop) {
  std::vector<std::pair<QString, LatencyTarget>> kept;
  QSet<QString> seen;
  for (const LatencyTarget& target : targets) {
    QString key = target.key();
    if (seen.contains(key)) continue;
    seen.insert(key);
    kept.emplace_back(std::move(key), target);
  }
  std::map<QString, LatencyOutcome> results;
  if (kept.empty()) co_return results;

  auto run = std::make_shared<Run>(m_maxConcurrent);
  for (const auto& [key, target] : kept) {
    co_await run->permits.acquire();
    QFuture<LatencyOutcome> job = QtConcurrent::run(&m_pool, [probe = m_probe, host = target.host, port = target.port,
                                                              stop] { return probe->probe(host, port, stop); });
    awaitProbe(run, key, std::move(job));  // runs on by itself; reports into `run`
  }

  // Every probe has started: deliver what finished meanwhile, then the rest as it finishes.
  for (std::size_t delivered = 0; delivered < kept.size(); ++delivered) {
    if (run->finished.empty()) {
      auto wake = std::make_shared<QPromise<void>>();
      wake->start();
      run->wake = wake;
      co_await qCoro(wake->future()).waitForFinished();
    }
    auto [key, outcome] = std::move(run->finished.front());
    run->finished.pop_front();
    results.insert_or_assign(key, outcome);
    if (onResult) onResult(key, outcome);
  }
  co_return results;
}
