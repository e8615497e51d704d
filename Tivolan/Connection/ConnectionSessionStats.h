#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

// Statistics of one connection session, and the formatters the usage report shares.
struct ConnectionSessionStats {
  QDateTime startedAt;  // invalid: absent
  QDateTime endedAt;    // invalid while the session runs
  std::uint64_t totalUpBytes = 0;
  std::uint64_t totalDownBytes = 0;
  double peakBytesPerSecond = 0;

  bool operator==(const ConnectionSessionStats&) const = default;

  struct Formatted {
    QString value;
    QString unit;
    bool operator==(const Formatted&) const = default;
  };
  // Units of 1000: B/s, KB/s, MB/s; anything not a positive finite rate shows 0.0 MB/s.
  static Formatted formatSpeed(double bytesPerSecond);
  // Units of 1000: B, KB, MB, GB.
  static Formatted formatTraffic(std::uint64_t bytes);
  // "m:ss" below an hour, "h:mm:ss" from an hour on; negative counts as 0.
  static QString formatDuration(double seconds);
};

// The node a session used, as the usage report names it.
struct SessionNodeSnapshot {
  QString name;
  std::optional<std::int64_t> latencyMs;
  bool operator==(const SessionNodeSnapshot&) const = default;
};
