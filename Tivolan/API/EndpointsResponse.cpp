/*
 * Converts the node list between JSON and nested structs, each level handing its children to the
 * next one's toJson() or decode(). decodeCapped() thins the list through a parser callback first,
 * then passes what is left to the ordinary decode(), so both routes apply the same field rules.
 */
#include "API/EndpointsResponse.h"

#include "API/DecodingError.h"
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
  // A node without a latency reads as 9999, and toJson() then writes that number out, so a round
  // trip adds the key.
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
  for (const auto& endpoint : requiredArray(object, "endpoints"))
    result.endpoints.push_back(EndpointInfo::decode(endpoint));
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

// With a cap of 3 and groups of 2, 2 and 1 nodes, the first group stays whole, the second keeps
// one node, the third is dropped, and listed ends at 5.
EndpointsResponse EndpointsResponse::decodeCapped(const QByteArray& body, std::size_t maxNodes, std::size_t& listed) {
  // Depths as the parser reports them: 2 a group, 3 a group's members, 4 a node.
  std::string groupMember;
  std::size_t kept = 0;
  std::size_t inGroup = 0;
  listed = 0;
  // Returning false makes the parser discard the value just finished and remove it from its
  // parent.
  const json::parser_callback_t keepFirst = [&](int depth, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::key && depth == 3) {
      // Remembers which member of the group is being read, so objects nested at the same depth
      // under another key are not counted as nodes.
      groupMember = parsed.is_string() ? parsed.get<std::string>() : std::string();
    } else if (event == json::parse_event_t::object_end && depth == 4 && groupMember == "endpoints") {
      ++listed;
      ++inGroup;
      if (kept >= maxNodes) return false;
      ++kept;
    } else if (event == json::parse_event_t::object_end && depth == 2) {
      // Only a group that had nodes and lost them all is dropped; one listed as empty has inGroup
      // 0 and stays.
      const bool emptied = inGroup > 0 && kept >= maxNodes && parsed.contains("endpoints") &&
                           parsed["endpoints"].is_array() && parsed["endpoints"].empty();
      inGroup = 0;
      if (emptied) return false;
    }
    return true;
  };
  json value = json::parse(body.begin(), body.end(), keepFirst, /*allow_exceptions=*/false);
  // Malformed or cut-off JSON ends here, with listed holding the count reached so far.
  if (value.is_discarded()) throw DecodingError("reply body is not JSON");
  return decode(value);
}
