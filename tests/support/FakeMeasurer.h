#pragma once

#include "Nodes/NodeLatencyMeasuring.h"

#include <qcoro/qcorosignal.h>
#include <QTimer>

#include <map>
#include <vector>

// Answers from a table (keys not in it come back unavailable), on the caller's thread like the
// real measurer; can hold every measurement until the test opens the gate, or hold only the results
// after the first few, so tests see the state while probes run.
class FakeMeasurer final : public NodeLatencyMeasuring {
 public:
  QCoro::Task<std::map<QString, LatencyOutcome>> measure(std::vector<LatencyTarget> targets, ResultCallback onResult,
                                                         std::stop_token) override {
    calls.push_back(targets);
    while (!m_open) co_await qCoro(&m_gate, &QTimer::timeout);
    std::map<QString, LatencyOutcome> results;
    for (const LatencyTarget& target : targets) {
      if (results.count(target.key())) continue;
      if (static_cast<int>(results.size()) == m_holdAfter)
        while (!m_rest) co_await qCoro(&m_gate, &QTimer::timeout);
      const auto it = outcomes.find(target.key());
      const LatencyOutcome outcome = it == outcomes.end() ? LatencyOutcome::unavailable() : it->second;
      results.emplace(target.key(), outcome);
      onResult(target.key(), outcome);
    }
    ++m_finished;
    co_return results;
  }
  void hold() { m_open = false; }
  // Each measurement from now on delivers its first `count` results at once, the rest after open().
  void holdAfter(int count) {
    m_holdAfter = count;
    m_rest = false;
  }
  void open() {
    m_open = true;
    m_rest = true;
    m_gate.setSingleShot(true);
    m_gate.start(0);  // waiting measurements resume on the next pass of the event loop
  }
  int callCount() const { return static_cast<int>(calls.size()); }
  int finished() const { return m_finished; }
  std::vector<LatencyTarget> call(int i) const { return calls.at(i); }

  std::map<QString, LatencyOutcome> outcomes;

 private:
  std::vector<std::vector<LatencyTarget>> calls;
  QTimer m_gate;
  bool m_open = true;
  int m_holdAfter = -1;
  bool m_rest = true;
  int m_finished = 0;
};
