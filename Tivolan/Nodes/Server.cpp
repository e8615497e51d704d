/*
 * Turns one node into display text and into and out of its stored JSON. pingText picks the wording
 * from the ping state and asks isLatencyStale which format a result gets. toJson and fromJson
 * share their key names, so a key renamed in one has to be renamed in the other for a stored node
 * to load back unchanged.
 */
#include "Nodes/Server.h"

#include "API/JsonFields.h"
#include "Nodes/NodeJson.h"
#include "Nodes/NodeText.h"
#include "Nodes/ServerGroup.h"

QString Server::pingText(ReferenceDate now) const {
  switch (pingStatus.kind()) {
    case PingStatus::Kind::idle: return NodeText::text("node.pingPending");
    case PingStatus::Kind::testing: return QStringLiteral("...");
    case PingStatus::Kind::unavailable: return NodeText::text("node.pingUnavailable");
    case PingStatus::Kind::result: break;
  }
  // Only a result leaves the switch, so value() is a measured latency here.
  return NodeText::format(isLatencyStale(now) ? "node.latencyStaleFormat" : "node.latencyFormat", pingStatus.value());
}

bool Server::isLatencyStale(ReferenceDate now) const {
  // The limit is inclusive: a result 299 seconds old is fresh, one of 300 is stale. A result
  // without a measurement time does not count as stale.
  return pingStatus.isResult() && latencyMeasuredAt && now.secondsSince(*latencyMeasuredAt) >= staleAfterSeconds;
}

nlohmann::json Server::toJson() const {
  nlohmann::json object = {
      {"id", NodeJson::uuid(id)},
      {"name", NodeJson::text(name)},
      {"country", NodeJson::text(country)},
      {"flag", NodeJson::text(flag)},
      {"pingStatus", pingStatus.toJson()},
      {"ip", NodeJson::text(ip)},
      {"port", port},
  };
  JsonFields::putOptional(object, "displayId", displayId);
  // With no ICAO code the key is left out rather than written as null.
  if (icao) object["icao"] = NodeJson::text(*icao);
  JsonFields::putOptional(object, "serverLatencyMs", serverLatencyMs);
  JsonFields::putOptional(object, "latencyMinMs", latencyMinMs);
  if (latencyMeasuredAt) object["latencyMeasuredAt"] = NodeJson::date(*latencyMeasuredAt);
  return object;
}

Server Server::fromJson(const nlohmann::json& object) {
  JsonFields::requireObject(object, "Server");
  Server server;
  // A throw from here on discards the local server, so callers get a full node or an exception.
  server.id = NodeJson::requiredUuid(object, "id");
  server.name = NodeJson::requiredText(object, "name");
  server.country = NodeJson::requiredText(object, "country");
  server.flag = NodeJson::requiredText(object, "flag");
  if (const auto* status = JsonFields::optionalMember(object, "pingStatus"))
    server.pingStatus = PingStatus::fromJson(*status);
  server.ip = NodeJson::requiredText(object, "ip");
  server.port = JsonFields::requiredInt(object, "port");
  server.displayId = JsonFields::optionalInt(object, "displayId");
  server.icao = NodeJson::optionalText(object, "icao");
  server.serverLatencyMs = JsonFields::optionalInt(object, "serverLatencyMs");
  server.latencyMinMs = JsonFields::optionalInt(object, "latencyMinMs");
  server.latencyMeasuredAt = NodeJson::optionalDate(object, "latencyMeasuredAt");
  return server;
}

const std::vector<Server>& Server::mockServers() {
  // Built on the first call and kept, so later calls see the same ids.
  static const std::vector<Server> servers = ServerGroup::allServers();
  return servers;
}

// Hashes the id alone because operator== compares only that; equal servers must hash alike, so
// change both together.
size_t qHash(const Server& server, size_t seed) noexcept { return qHash(server.id, seed); }
