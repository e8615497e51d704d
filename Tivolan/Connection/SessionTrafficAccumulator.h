#pragma once

#include <QDateTime>

#include <cstdint>
#include <optional>

// Turns the core's cumulative counters into session totals and a peak rate, across counters that
// start again from a lower value.
struct SessionTrafficAccumulator {
  struct Counts {
    std::uint64_t up = 0;
    std::uint64_t down = 0;
  };
  struct Sample {
    std::uint64_t up = 0;
    std::uint64_t down = 0;
    QDateTime at;
  };
  struct Snapshot {
    std::uint64_t totalUpBytes = 0;
    std::uint64_t totalDownBytes = 0;
    double peakBytesPerSecond = 0;
    bool operator==(const Snapshot&) const = default;
  };

  std::optional<Counts> baseline;  // counts that are zero for the current counting run
  std::optional<Sample> last;
  Snapshot snapshot;
  std::uint64_t sealedUp = 0;  // totals of earlier counting runs
  std::uint64_t sealedDown = 0;

  // Returns this sample's rate, up and down summed, in bytes per second (0 for the first sample,
  // a restart or no time passed).
  double ingest(std::uint64_t up, std::uint64_t down, const QDateTime& at);
};
