// NodeListViewModel: latency measurement, speed tests and the automatic route.
#include "Nodes/NodeListViewModel.h"

#include "Common/HostPort.h"
#include "Nodes/NodeLatencyMeasuring.h"
#include "Nodes/NodeLatencyStore.h"
#include "Platform/Clock.h"

#include <QPointer>
#include <QSet>

#include <utility>

// Collects node addresses, has the measurer probe them, and writes the outcomes to the latency
// store and the server rows. Prefetch, speed tests and the measurement before connecting all reach
// runMeasurement, whose results wait in m_waitingResults, keyed by host and port, until
// applyWaitingResults copies them into m_serverGroups and hands the list to setServerGroups. Code
// that sets rows to testing or unavailable empties that map first, so an older result cannot
// overwrite the new status. The automatic route then reads the measured values from m_servers.
std::optional<Server> NodeListViewModel::autoRouteServer() const {
  std::optional<Server> best;
  std::int64_t bestValue = 0;
  for (const Server& server : m_servers) {
    if (!hasAddress(server) || !server.pingStatus.isResult()) continue;
    // The minimum decides, not the displayed value: a node showing 55 with a minimum of 40 beats
    // one showing 50 without a minimum. On equal values the earlier node stays.
    const std::int64_t value = server.latencyMinMs.value_or(server.pingStatus.value());
    if (!best || value < bestValue) {
      best = server;
      bestValue = value;
    }
  }
  return best;
}

// Nothing is probed during an active connection. Offline, every addressed node becomes unavailable
// without a probe.
void NodeListViewModel::prefetchLatency(bool force) {
  if (m_connectionActive) return;
  if (m_offline) {
    markAllLatencyUnavailable();
    return;
  }
  std::vector<LatencyTarget> targets = latencyPrefetchTargets(force);
  if (targets.empty()) return;
  // Rows are not set to testing here, so they keep their old status until a result arrives.
  runMeasurement(std::move(targets), false);
}

std::vector<LatencyTarget> NodeListViewModel::latencyPrefetchTargets(bool force) const {
  QStringList keys;
  // The selected node goes first so that the limit below cuts recent nodes rather than this one.
  if (m_selectedServer && hasAddress(*m_selectedServer)) keys << hostPort(m_selectedServer->ip, m_selectedServer->port);
  keys << m_latencyStore->recent();
  std::vector<LatencyTarget> targets;
  QSet<QString> seen;
  const ReferenceDate at = now();
  for (const QString& key : keys) {
    if (seen.contains(key)) continue;
    seen.insert(key);
    // The limit counts targets, not keys: recent nodes that are still fresh or no longer listed
    // take up no place.
    if (static_cast<int>(targets.size()) >= prefetchLimit) break;
    const auto node = std::find_if(m_servers.begin(), m_servers.end(), [&](const Server& server) {
      return hasAddress(server) && hostPort(server.ip, server.port) == key;
    });
    if (node == m_servers.end()) continue;
    if (force || !m_latencyStore->isFresh(key, at)) targets.push_back({node->ip, node->port});
  }
  return targets;
}

void NodeListViewModel::measure(std::vector<LatencyTarget> targets, bool markTesting) {
  if (targets.empty()) return;
  if (markTesting) {
    // Must come before the marking, or the queued pass would replace testing with a result from an
    // earlier run.
    applyWaitingResults();
    QSet<QString> keys;
    // Matching by key marks every row with that host and port, even when the node appears in
    // several groups.
    for (const LatencyTarget& target : targets) keys.insert(target.key());
    for (ServerGroup& group : m_serverGroups)
      for (Server& server : group.servers)
        if (hasAddress(server) && keys.contains(hostPort(server.ip, server.port)))
          server.pingStatus = PingStatus::testing();
    setServerGroups(std::move(m_serverGroups));
  }
  // The returned task is dropped on purpose: a QCoro task starts at once and goes on without its
  // handle.
  runMeasurement(std::move(targets), false);
}

// Each result is applied as it arrives (the list with the results of the same pass of the event
// loop) and then the whole table once more, so the list fills in while probes still run.
// Measurements are not tied to an attempt: overlapping ones each apply their own results, the last
// one winning.
QCoro::Task<> NodeListViewModel::runMeasurement(std::vector<LatencyTarget> targets, bool stampWithEnd) {
  QPointer<NodeListViewModel> self(this);
  // Taken once before the probes, so all results that arrive one by one carry the same time.
  const ReferenceDate measuredAt = now();
  // Held here: the measurer must outlive the call even if the view model goes.
  const std::shared_ptr<NodeLatencyMeasuring> measurer = m_latencyMeasurer;
  // Results arrive on this (the main) thread.
  const auto onResult = [self, measuredAt](const QString& key, const LatencyOutcome& outcome) {
    if (self) self->applyLatencyResultSoon(key, outcome, measuredAt);
  };
  // Made outside the co_await: GCC 12 mishandles temporaries inside an awaited expression.
  QCoro::Task<std::map<QString, LatencyOutcome>> probes = measurer->measure(std::move(targets), onResult);
  std::map<QString, LatencyOutcome> results = co_await std::move(probes);
  // The view model may have been destroyed during the wait; no member may be touched before this
  // check.
  if (!self) co_return;
  // With stampWithEnd, a run from second 100 to 103 records each node at 100 as it arrives and
  // again at 103 here.
  applyLatencyResults(results, stampWithEnd ? now() : measuredAt);
}

void NodeListViewModel::applyLatencyResults(const std::map<QString, LatencyOutcome>& results,
                                            ReferenceDate measuredAt) {
  if (results.empty()) return;
  for (const auto& [key, outcome] : results) {
    m_latencyStore->record(outcome, key, measuredAt);
    // Later than any waiting result of the same node: it replaces that one.
    m_waitingResults.insert_or_assign(key, WaitingResult{outcome, measuredAt});
  }
  // Applied directly, without waiting for the event loop. A pass already queued finds the map
  // empty and returns, unless newer results came in between.
  applyWaitingResults();
}

// The store is updated at once, but the rows wait for a queued pass, so a burst of results costs
// one rebuild of the list instead of one per node.
void NodeListViewModel::applyLatencyResultSoon(const QString& key, const LatencyOutcome& outcome,
                                               ReferenceDate measuredAt) {
  m_latencyStore->record(outcome, key, measuredAt);
  m_waitingResults.insert_or_assign(key, WaitingResult{outcome, measuredAt});
  if (m_waitingResultsPosted) return;
  m_waitingResultsPosted = true;
  // Posted to this object: it never runs after the view model has gone.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before applying, so a result that arrives from then on can post its own pass.
        m_waitingResultsPosted = false;
        applyWaitingResults();
      },
      Qt::QueuedConnection);
}

void NodeListViewModel::applyWaitingResults() {
  if (m_waitingResults.empty()) return;
  // Emptied before the rows change, so a nested call would find nothing and could not apply the
  // same results twice.
  const std::map<QString, WaitingResult> results = std::exchange(m_waitingResults, {});
  for (ServerGroup& group : m_serverGroups) {
    for (Server& server : group.servers) {
      if (!hasAddress(server)) continue;
      const auto it = results.find(hostPort(server.ip, server.port));
      // Nodes without a waiting result keep their status, minimum and time.
      if (it == results.end()) continue;
      const LatencyOutcome& outcome = it->second.outcome;
      if (outcome.isValued()) {
        server.pingStatus = PingStatus::result(outcome.displayMs());
        server.latencyMinMs = outcome.minMs();
      } else {
        server.pingStatus = PingStatus::unavailable();
        server.latencyMinMs.reset();
      }
      // Set for failures too: needsSpeedTestForAutoRoute uses it to space the retests of
      // unavailable nodes.
      server.latencyMeasuredAt = it->second.measuredAt;
    }
  }
  setServerGroups(std::move(m_serverGroups));
  applySmartRecommendSelection();
}

// True means that a test was started. `force` skips the spacing check but still restarts the
// spacing period.
bool NodeListViewModel::runFullSpeedTest(bool force, bool markTesting) {
  if (!force && fullSpeedTestStartedRecently()) return false;
  std::vector<LatencyTarget> targets;
  QSet<QString> keys;
  for (const Server& server : m_servers) {
    if (!hasAddress(server)) continue;
    const QString key = hostPort(server.ip, server.port);
    if (keys.contains(key)) continue;
    keys.insert(key);
    targets.push_back({server.ip, server.port});
  }
  if (targets.empty()) return false;
  // Set only once there is something to probe, so a call with no addressed nodes does not hold
  // back the next one.
  m_lastFullSpeedTestAt = m_clock.now();
  measure(std::move(targets), markTesting);
  return true;
}

// Asks for a test only when no addressed node has a result and at least one is due. Idle and
// testing nodes are due at once, unavailable ones after unavailableRetestAfterSec or when they
// have no measurement time.
bool NodeListViewModel::needsSpeedTestForAutoRoute() const {
  std::vector<const Server*> candidates;
  for (const Server& server : m_servers)
    if (hasAddress(server)) candidates.push_back(&server);
  if (candidates.empty()) return false;
  if (std::any_of(candidates.begin(), candidates.end(), [](const Server* s) { return s->pingStatus.isResult(); }))
    return false;
  const ReferenceDate at = now();
  return std::any_of(candidates.begin(), candidates.end(), [&](const Server* s) {
    switch (s->pingStatus.kind()) {
      case PingStatus::Kind::idle:
      case PingStatus::Kind::testing: return true;
      case PingStatus::Kind::unavailable:
        return !s->latencyMeasuredAt || at.secondsSince(*s->latencyMeasuredAt) >= unavailableRetestAfterSec;
      case PingStatus::Kind::result: return false;
    }
    return false;
  });
}

bool NodeListViewModel::fullSpeedTestStartedRecently() const {
  return m_lastFullSpeedTestAt && m_lastFullSpeedTestAt->secsTo(m_clock.now()) < fullTestSpacingSec;
}

QCoro::Task<> NodeListViewModel::measureEveryNodeBeforeConnecting() {
  applyWaitingResults();
  // This run ignores the spacing but counts towards it, so an unforced runFullSpeedTest soon
  // afterwards is refused.
  m_lastFullSpeedTestAt = m_clock.now();
  std::vector<LatencyTarget> targets;
  for (const Server& server : m_servers)
    if (hasAddress(server)) targets.push_back({server.ip, server.port});  // the measurer skips repeats
  for (ServerGroup& group : m_serverGroups)
    for (Server& server : group.servers)
      if (hasAddress(server)) server.pingStatus = PingStatus::testing();
  setServerGroups(std::move(m_serverGroups));
  // Awaited, so the caller resumes after the final results are applied. Nothing of this object is
  // used afterwards, as it may be gone by then.
  co_await runMeasurement(std::move(targets), true);
}

void NodeListViewModel::markAllLatencyUnavailable() {
  applyWaitingResults();
  for (ServerGroup& group : m_serverGroups) {
    for (Server& server : group.servers) {
      if (!hasAddress(server)) continue;
      server.pingStatus = PingStatus::unavailable();
      // latencyMeasuredAt is left alone because no measurement took place, so the retest delay
      // still counts from the last real one.
      server.latencyMinMs.reset();
    }
  }
  setServerGroups(std::move(m_serverGroups));
}
