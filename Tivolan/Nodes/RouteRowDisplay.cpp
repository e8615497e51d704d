/*
 * Turns a ping status and an optional server latency into two slots and their tones, starting from
 * pending slots without a tone and filling in what is known.
 */
#include "Nodes/RouteRowDisplay.h"

#include "Nodes/LatencyMath.h"

#include <algorithm>

RouteRowDisplay RouteRowDisplay::make(PingStatus pingStatus, std::optional<std::int64_t> serverLatencyMs) {
  RouteRowDisplay row;
  switch (pingStatus.kind()) {
    case PingStatus::Kind::unavailable:
      // A known server latency is hidden too when the node is unavailable.
      row.localSlot = Slot::blank();
      row.serverSlot = Slot::blank();
      row.isUnavailable = true;
      return row;
    case PingStatus::Kind::result:
      row.localSlot = Slot::value(pingStatus.value());
      // Without a server latency the total is shown, but the tones stay none.
      if (serverLatencyMs) {
        row.serverSlot = Slot::value(*serverLatencyMs);
        // The plain difference: a total below the server value is still good.
        row.localTone = latencyTier(LatencyMath::saturatingSub(pingStatus.value(), *serverLatencyMs));
        row.tone = row.localTone;
        row.serverTone = latencyTier(*serverLatencyMs);
      }
      return row;
    case PingStatus::Kind::idle:
    case PingStatus::Kind::testing: break;
  }
  // While idle or testing, the server latency can already be shown and coloured; the local slot
  // stays pending.
  if (serverLatencyMs) {
    row.serverSlot = Slot::value(*serverLatencyMs);
    row.serverTone = latencyTier(*serverLatencyMs);
  }
  return row;
}

RouteRowDisplay::Slot RouteRowDisplay::localDisplaySlot() const {
  if (!localSlot.isValue()) return localSlot;
  const std::int64_t base =
      serverSlot.isValue() ? LatencyMath::localLatency(localSlot.ms(), serverSlot.ms()) : localSlot.ms();
  // A total of 100 without a server value shows 33; a total of 1 would round to 0 and is raised to
  // 1.
  return Slot::value(std::max<std::int64_t>(1, LatencyMath::roundHalfAway(static_cast<double>(base) / 3.0)));
}
