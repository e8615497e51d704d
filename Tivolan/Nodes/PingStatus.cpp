/*
 * Writes and reads a status as a JSON object whose "type" names the kind; only a result carries a
 * "value".
 */
#include "Nodes/PingStatus.h"

#include "API/JsonFields.h"

nlohmann::json PingStatus::toJson() const {
  switch (m_kind) {
    case Kind::result: return {{"type", "result"}, {"value", m_value}};
    case Kind::idle: return {{"type", "idle"}};
    case Kind::testing: return {{"type", "testing"}};
    // Leaves the switch so that the return below also ends the function for the compiler.
    case Kind::unavailable: break;
  }
  return {{"type", "unavailable"}};
}

PingStatus PingStatus::fromJson(const nlohmann::json& object) {
  JsonFields::requireObject(object, "PingStatus");
  const std::string type = JsonFields::requiredString(object, "type");
  if (type == "result") return result(JsonFields::requiredInt(object, "value"));
  if (type == "idle") return idle();
  if (type == "testing") return testing();
  // A stored "timeout" is written back as "unavailable" next time.
  if (type == "unavailable" || type == "timeout") return unavailable();
  throw DecodingError("PingStatus type \"" + type + "\" is unknown");
}
