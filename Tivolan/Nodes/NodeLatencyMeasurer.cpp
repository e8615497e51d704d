#include "Nodes/NodeLatencyMeasurer.h"

#include "Nodes/AsyncSemaphore.h"

#include <QSet>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

NodeLatencyMeasurer::NodeLatencyMeasurer(std::shared_ptr<NodeLatencyProbing> probe, int maxConcurrent)
    // A limit below one would wait forever on the first permit.
    : m_probe(std::move(probe)), m_maxConcurrent(std::max(1, maxConcurrent)) {}

std::map<QString, LatencyOutcome> NodeLatencyMeasurer::measure(const std::vector<LatencyTarget>& targets,
                                                               const ResultCallback& onResult, std::stop_token stop) {
  std::vector<std::pair<QString, LatencyTarget>> kept;
  QSet<QString> seen;
  for (const LatencyTarget& target : targets) {
    QString key = target.key();
    if (seen.contains(key)) continue;
    seen.insert(key);
    kept.emplace_back(std::move(key), target);
  }
  std::map<QString, LatencyOutcome> results;
  if (kept.empty()) return results;

  AsyncSemaphore permits(m_maxConcurrent);
  std::mutex finishedMutex;
  std::condition_variable finishedReady;
  std::deque<std::pair<QString, LatencyOutcome>> finished;

  std::vector<std::jthread> probes;
  probes.reserve(kept.size());
  for (const auto& [key, target] : kept) {
    permits.acquire();
    probes.emplace_back([&, key = key, target = target] {
      const LatencyOutcome outcome = m_probe->probe(target.host, target.port, stop);
      permits.release();
      {
        std::lock_guard lock(finishedMutex);
        finished.emplace_back(key, outcome);
      }
      finishedReady.notify_one();
    });
  }

  for (std::size_t delivered = 0; delivered < kept.size(); ++delivered) {
    std::pair<QString, LatencyOutcome> next{QString(), LatencyOutcome::unavailable()};
    {
      std::unique_lock lock(finishedMutex);
      finishedReady.wait(lock, [&] { return !finished.empty(); });
      next = std::move(finished.front());
      finished.pop_front();
    }
    results.insert_or_assign(next.first, next.second);
    if (onResult) onResult(next.first, next.second);
  }
  return results;  // the jthreads join here; each has already delivered
}
