/*
 * Builds what a route row needs from a server: slots, tones, bar count and city code, then
 * flattens it into a map of plain values for QML. RouteRowDisplay supplies the slots and tones,
 * and make replaces the local total with the local leg where both latencies are known. slotNumber
 * works separately, turning one slot into the number for a given wobble tick.
 */
#include "Nodes/RouteRowPresentation.h"

#include "Nodes/EndpointRegionCatalog.h"
#include "Nodes/LatencyMath.h"
#include "Nodes/LatencyWobble.h"

#include <algorithm>

using Slot = RouteRowDisplay::Slot;

namespace {

QString kindName(Slot slot) {
  switch (slot.kind()) {
    case Slot::Kind::value: return QStringLiteral("value");
    case Slot::Kind::pending: return QStringLiteral("pending");
    case Slot::Kind::blank: break;
  }
  return QStringLiteral("blank");
}

QString toneName(LatencyTone tone) {
  // Indexed by the enum's numeric value, so the order here must follow LatencyTone.
  static const char* const names[] = {"good", "mid", "bad", "none"};
  return QString::fromLatin1(names[static_cast<int>(tone)]);
}

}  // namespace

QVariantMap RouteRowPresentation::toVariantMap() const {
  return {
      {"localKind", kindName(localSlot)},
      {"localMs", static_cast<double>(localSlot.ms())},
      {"serverKind", kindName(display.serverSlot)},
      {"serverMs", static_cast<double>(display.serverSlot.ms())},
      {"localTone", toneName(localTone)},
      {"serverTone", toneName(display.serverTone)},
      {"tone", toneName(display.tone)},
      {"isUnavailable", display.isUnavailable},
      {"bars", bars},
      {"cityCode", cityCode},
  };
}

RouteRowPresentation RouteRowPresentation::make(const Server& server, const AirportCatalog& airports) {
  RouteRowPresentation row;
  row.display = RouteRowDisplay::make(server.pingStatus, server.serverLatencyMs);
  const RouteRowDisplay& d = row.display;

  // Stays the total when there is no server value to take off.
  row.localSlot = d.localSlot;
  if (d.localSlot.isValue() && d.serverSlot.isValue())
    row.localSlot = Slot::value(LatencyMath::localLatency(d.localSlot.ms(), d.serverSlot.ms()));

  // The slot is coloured by the divided number it shows; the bars follow the undivided tone.
  const Slot shown = d.localDisplaySlot();
  // localSlot itself stays undivided; only its tone comes from the divided number.
  row.localTone = shown.isValue() ? latencyTier(shown.ms()) : d.localTone;
  // Good gives 3 bars, mid 2, bad 1 and none 0, so this too depends on the order of LatencyTone.
  row.bars = d.isUnavailable ? 0 : 3 - static_cast<int>(d.tone);
  row.cityCode = cityCodeOf(server.icao, airports);
  return row;
}

QString RouteRowPresentation::cityCodeOf(const std::optional<QString>& icao, const AirportCatalog& airports) {
  const auto code = EndpointRegionCatalog::normalized(icao);
  if (!code) return {};
  const auto entry = airports.entry(*code);
  // An airport that is not in the catalog, or has no IATA code there, shows its normalized ICAO
  // code.
  return entry && !entry->iata.isEmpty() ? entry->iata : *code;
}

std::optional<std::int64_t> RouteRowPresentation::slotNumber(Slot slot, std::int64_t divisor, std::int64_t seed,
                                                             std::int64_t wobbleTick, bool wobbleEnabled) {
  if (!slot.isValue()) return std::nullopt;
  // The divisor plays no part without the wobble; the slot's own number is used, raised to 1 if
  // lower.
  if (!wobbleEnabled) return std::max<std::int64_t>(1, slot.ms());
  // The divisor acts only through the base, the tick only through the seed.
  return LatencyWobble::wobble(LatencyWobble::displayBase(slot.ms(), divisor),
                               LatencyWobble::slotSeed(wobbleTick, seed));
}
