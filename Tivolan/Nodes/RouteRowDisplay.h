#pragma once

#include "Nodes/LatencyTone.h"
#include "Nodes/PingStatus.h"

#include <cstdint>
#include <optional>

// What the two latency slots of a route row show, and in which tones.
struct RouteRowDisplay {
  class Slot {
   public:
    enum class Kind { value, pending, blank };

    static constexpr Slot value(std::int64_t ms) { return Slot(Kind::value, ms); }
    static constexpr Slot pending() { return Slot(Kind::pending, 0); }
    static constexpr Slot blank() { return Slot(Kind::blank, 0); }

    constexpr Kind kind() const { return m_kind; }
    constexpr bool isValue() const { return m_kind == Kind::value; }
    constexpr std::int64_t ms() const { return m_ms; }
    constexpr bool operator==(const Slot&) const = default;

   private:
    constexpr Slot(Kind kind, std::int64_t ms) : m_kind(kind), m_ms(ms) {}
    Kind m_kind;
    std::int64_t m_ms;
  };

  Slot localSlot = Slot::pending();  // carries the total, not the local leg
  Slot serverSlot = Slot::pending();
  bool isUnavailable = false;
  LatencyTone tone = LatencyTone::none;  // always equal to localTone
  LatencyTone localTone = LatencyTone::none;
  LatencyTone serverTone = LatencyTone::none;

  bool operator==(const RouteRowDisplay&) const = default;

  static RouteRowDisplay make(PingStatus pingStatus, std::optional<std::int64_t> serverLatencyMs);

  // The local slot as the row shows it: the local leg (or the total without a server value)
  // divided by 3, at least 1.
  Slot localDisplaySlot() const;
};
