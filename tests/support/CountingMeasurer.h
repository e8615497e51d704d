#pragma once

#include "Nodes/NodeLatencyMeasuring.h"

#include <memory>
#include <utility>

// Hands every measurement to another measurer and counts what goes through it: the calls still
// running and the results delivered. For tests that wait until a round's work is done, not for a
// time.
class CountingMeasurer final : public NodeLatencyMeasuring {
 public:
  explicit CountingMeasurer(std::shared_ptr<NodeLatencyMeasuring> inner) : m_inner(std::move(inner)) {}

  QCoro::Task<std::map<QString, LatencyOutcome>> measure(std::vector<LatencyTarget> targets, ResultCallback onResult,
                                                         std::stop_token stop) override {
    ++m_started;
    ++m_running;
    // The caller holds this measurer until the call ends.
    ResultCallback counted = [this, onResult = std::move(onResult)](const QString& key, const LatencyOutcome& outcome) {
      ++m_results;
      if (onResult) onResult(key, outcome);
    };
    // Made outside the co_await: GCC 12 mishandles temporaries inside an awaited expression.
    QCoro::Task<std::map<QString, LatencyOutcome>> inner =
        m_inner->measure(std::move(targets), std::move(counted), stop);
    std::map<QString, LatencyOutcome> results = co_await std::move(inner);
    --m_running;
    co_return results;
  }

  int started() const { return m_started; }
  int running() const { return m_running; }
  int results() const { return m_results; }

 private:
  std::shared_ptr<NodeLatencyMeasuring> m_inner;
  int m_started = 0;
  int m_running = 0;
  int m_results = 0;
};
