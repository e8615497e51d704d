#pragma once

#include <cstdint>

// The result of probing one node.
class LatencyOutcome {
 public:
  // The rounded mean of the successful samples and the smallest of them, in ms.
  static constexpr LatencyOutcome valued(std::int64_t displayMs, std::int64_t minMs) {
    return LatencyOutcome(true, displayMs, minMs);
  }
  // No sample succeeded, or the node cannot be probed.
  static constexpr LatencyOutcome unavailable() { return LatencyOutcome(false, 0, 0); }

  constexpr bool isValued() const { return m_valued; }
  constexpr std::int64_t displayMs() const { return m_displayMs; }
  constexpr std::int64_t minMs() const { return m_minMs; }
  constexpr bool operator==(const LatencyOutcome&) const = default;

 private:
  constexpr LatencyOutcome(bool valued, std::int64_t displayMs, std::int64_t minMs)
      : m_valued(valued), m_displayMs(displayMs), m_minMs(minMs) {}
  bool m_valued;
  std::int64_t m_displayMs;
  std::int64_t m_minMs;
};
