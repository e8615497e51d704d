#pragma once

#include "Nodes/AirportCatalog.h"
#include "Nodes/RouteRowDisplay.h"
#include "Nodes/Server.h"

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

// Everything a route row draws for one server, derived from its latency display model.
struct RouteRowPresentation {
  RouteRowDisplay display;
  RouteRowDisplay::Slot localSlot = RouteRowDisplay::Slot::pending();  // the local leg, undivided
  LatencyTone localTone = LatencyTone::none;                           // tier of the divided number the slot shows
  int bars = 0;                                                        // 3, 2, 1 or 0 lit signal bars by the row's tone
  QString cityCode;

  static RouteRowPresentation make(const Server& server, const AirportCatalog& airports = AirportCatalog::shared());

  // As QML reads it: localKind/localMs, serverKind/serverMs ("value", "pending", "blank"),
  // localTone/serverTone/tone ("good", "mid", "bad", "none"), isUnavailable, bars, cityCode.
  QVariantMap toVariantMap() const;

  // The IATA code of the server's airport, else its normalised ICAO code, else empty.
  static QString cityCodeOf(const std::optional<QString>& icao, const AirportCatalog& airports);

  // The number a latency slot shows for a value, or none for pending and blank slots: wobbled
  // around the divided value while wobble is on, the undivided value (at least 1) otherwise.
  static std::optional<std::int64_t> slotNumber(RouteRowDisplay::Slot slot, std::int64_t divisor, std::int64_t seed,
                                                std::int64_t wobbleTick, bool wobbleEnabled);
  // Wobble seeds of a row's two slots.
  static std::int64_t localSeed(std::int64_t rowSalt) { return rowSalt * 31 + 1; }
  static std::int64_t serverSeed(std::int64_t rowSalt) { return rowSalt * 31 + 2; }
};
