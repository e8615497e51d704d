/*
 * Adds cumulative up and down counters into session totals that survive a counter restart, and
 * derives a rate from each pair of neighbouring samples.
 */
#include "Connection/SessionTrafficAccumulator.h"

namespace {

std::uint64_t grown(std::uint64_t now, std::uint64_t before) { return now > before ? now - before : 0; }

}  // namespace

double SessionTrafficAccumulator::ingest(std::uint64_t up, std::uint64_t down, const QDateTime& at) {
  // A fall in either counter means a restart: the totals so far are sealed and the new readings
  // become the baseline. With 500 sealed, readings of 20 and then 70 give 550.
  if (last && (up < last->up || down < last->down)) {
    sealedUp = snapshot.totalUpBytes;
    sealedDown = snapshot.totalDownBytes;
    baseline = Counts{up, down};
    last = Sample{up, down, at};
    return 0;
  }
  if (!baseline) baseline = Counts{up, down};
  snapshot.totalUpBytes = sealedUp + grown(up, baseline->up);
  snapshot.totalDownBytes = sealedDown + grown(down, baseline->down);
  if (!last) {
    last = Sample{up, down, at};
    return 0;
  }
  const double dt = static_cast<double>(last->at.msecsTo(at)) / 1000.0;
  if (dt <= 0) {
    last = Sample{up, down, at};
    return 0;
  }
  const double rate = static_cast<double>(grown(up, last->up) + grown(down, last->down)) / dt;
  if (rate > snapshot.peakBytesPerSecond) snapshot.peakBytesPerSecond = rate;
  last = Sample{up, down, at};
  return rate;
}
