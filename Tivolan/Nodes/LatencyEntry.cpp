/*
 * Converts a probe outcome into a timestamped cache entry, and that entry to and from JSON. toJson
 * and fromJson share their three key names, which must change together.
 */
#include "Nodes/LatencyEntry.h"

#include "API/JsonFields.h"
#include "Nodes/NodeJson.h"

LatencyEntry LatencyEntry::from(const LatencyOutcome& outcome, ReferenceDate at) {
  // An unavailable outcome carries zeros, which must not be stored as latencies of 0 ms.
  if (!outcome.isValued()) return {std::nullopt, std::nullopt, at};
  return {outcome.displayMs(), outcome.minMs(), at};
}

nlohmann::json LatencyEntry::toJson() const {
  nlohmann::json object = nlohmann::json::object();
  JsonFields::putOptional(object, "displayMs", displayMs);
  JsonFields::putOptional(object, "minMs", minMs);
  object["measuredAt"] = NodeJson::date(measuredAt);
  return object;
}

LatencyEntry LatencyEntry::fromJson(const nlohmann::json& object) {
  JsonFields::requireObject(object, "LatencyEntry");
  return {JsonFields::optionalInt(object, "displayMs"), JsonFields::optionalInt(object, "minMs"),
          NodeJson::requiredDate(object, "measuredAt")};
}
