/*
 * Blocks the calling thread for two ping measurements of one address with an interruptible pause
 * between them, then folds whichever samples succeeded into one outcome.
 */
#include "Nodes/NodeLatencyProbe.h"

#include "Common/HostPort.h"
#include "Nodes/LatencyMath.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// Sleeps `seconds` unless a stop is requested first.
void pause(double seconds, std::stop_token stop) {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  // Nothing notifies this variable and the predicate stays false, so the wait ends only when the
  // time is up or the token is stopped.
  wake.wait_for(lock, stop, std::chrono::duration<double>(seconds), [] { return false; });
}

}  // namespace

NodeLatencyProbe::NodeLatencyProbe(std::shared_ptr<NodePingService> pingService, double gap, double timeout)
    : m_pingService(std::move(pingService)), m_gap(gap), m_timeout(timeout) {}

LatencyOutcome NodeLatencyProbe::probe(const QString& host, std::int64_t port, std::stop_token stop) {
  if (!isIPLiteral(host) || port < 1 || port > 65535) return LatencyOutcome::unavailable();
  const auto first = m_pingService->measure(host, port, m_timeout);
  pause(m_gap, stop);
  const auto second = m_pingService->measure(host, port, m_timeout);

  if (first && second) {
    // Samples of 20 and 23 average 21.5, which rounds to 22, while 20 is kept as the minimum.
    const auto mean = LatencyMath::roundHalfAway((static_cast<double>(*first) + static_cast<double>(*second)) / 2.0);
    return LatencyOutcome::valued(mean, std::min(*first, *second));
  }
  if (first || second) {
    const std::int64_t only = first ? *first : *second;
    return LatencyOutcome::valued(only, only);
  }
  return LatencyOutcome::unavailable();
}
