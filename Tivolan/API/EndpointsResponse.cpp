#include "API/EndpointsResponse.h"

#include "API/JsonFields.h"

using namespace JsonFields;

json EndpointInfo::toJson() const {
  json object = {{"display_id", displayId}, {"icao", icao}, {"ip", ip}, {"port", port}, {"latency_ms", latencyMs}};
  putOptional(object, "load_pct", loadPct);
  return object;
}

EndpointInfo EndpointInfo::decode(const json& value) {
  const auto& object = requireObject(value, "EndpointInfo");
  EndpointInfo result;
  result.displayId = requiredInt(object, "display_id");
  result.icao = optionalString(object, "icao").value_or(std::string());
  result.ip = requiredString(object, "ip");
  result.port = requiredInt(object, "port");
  result.latencyMs = optionalInt(object, "latency_ms").value_or(noLatency);
  result.loadPct = optionalInt(object, "load_pct");
  return result;
}

json EndpointGroup::toJson() const {
  json list = json::array();
  for (const auto& endpoint : endpoints) list.push_back(endpoint.toJson());
  return {{"group_id", groupId}, {"endpoints", std::move(list)}};
}

EndpointGroup EndpointGroup::decode(const json& value) {
  const auto& object = requireObject(value, "EndpointGroup");
  EndpointGroup result{requiredString(object, "group_id"), {}};
  for (const auto& endpoint : requiredArray(object, "endpoints")) result.endpoints.push_back(EndpointInfo::decode(endpoint));
  return result;
}

json EndpointsResponse::toJson() const {
  json list = json::array();
  for (const auto& group : groups) list.push_back(group.toJson());
  return {{"groups", std::move(list)}};
}

EndpointsResponse EndpointsResponse::decode(const json& value) {
  const auto& object = requireObject(value, "EndpointsResponse");
  EndpointsResponse result;
  for (const auto& group : requiredArray(object, "groups")) result.groups.push_back(EndpointGroup::decode(group));
  return result;
}
