#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Cumulative byte counts of one process, as the system keeps them.
struct TrafficSample {
  std::uint64_t up = 0;
  std::uint64_t down = 0;
  bool operator==(const TrafficSample&) const = default;
};

// The process whose traffic is counted.
struct TrafficTarget {
  std::int64_t pid = 0;
  QString processNamePrefix;  // its executable name begins with this
  int listenPort = 0;         // its local SOCKS5 port on loopback
};

// The system's per-process network counters. Called once a second, one call at a time, on a
// thread of the core process manager's own (never the UI thread); an implementation may keep
// state between calls and should stay bounded by a time limit.
class TrafficCounters {
 public:
  virtual ~TrafficCounters() = default;
  // Cumulative counts of the target; empty when the system reports nothing for it.
  virtual std::optional<TrafficSample> query(const TrafficTarget& target) = 0;
};
