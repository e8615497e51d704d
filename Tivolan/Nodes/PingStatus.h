#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>

// The latency state of one node.
class PingStatus {
 public:
  enum class Kind {
    result,       // measured: total latency in ms, the rounded mean of the last measurement
    idle,         // not measured yet (the initial state)
    testing,      // a measurement is running
    unavailable,  // the last measurement gave no sample, or the node cannot be measured
  };

  constexpr PingStatus() = default;
  static constexpr PingStatus result(std::int64_t ms) { return PingStatus(Kind::result, ms); }
  static constexpr PingStatus idle() { return PingStatus(Kind::idle, 0); }
  static constexpr PingStatus testing() { return PingStatus(Kind::testing, 0); }
  static constexpr PingStatus unavailable() { return PingStatus(Kind::unavailable, 0); }

  constexpr Kind kind() const { return m_kind; }
  constexpr bool isResult() const { return m_kind == Kind::result; }
  // The milliseconds of a result; 0 for the other kinds.
  constexpr std::int64_t value() const { return m_value; }

  constexpr bool operator==(const PingStatus&) const = default;

  // {"type": "result", "value": 85}, {"type": "idle"} ...
  nlohmann::json toJson() const;
  // Also reads the older "timeout" as unavailable. Throws DecodingError.
  static PingStatus fromJson(const nlohmann::json& object);

 private:
  constexpr PingStatus(Kind kind, std::int64_t value) : m_kind(kind), m_value(value) {}

  Kind m_kind = Kind::idle;
  std::int64_t m_value = 0;
};
