/*
 * Stores region groups as JSON and supplies the built-in placeholder groups. encodeList and
 * decodeList handle the outer array and leave each group to toJson and fromJson, which in turn
 * leave each node to Server. The placeholders start as short literal rows that mockGroup expands
 * into full groups; mockGroups keeps the result for the life of the program, and allServers
 * flattens it.
 */
#include "Nodes/ServerGroup.h"

#include "API/JsonFields.h"
#include "Nodes/NodeJson.h"

nlohmann::json ServerGroup::toJson() const {
  nlohmann::json serverArray = nlohmann::json::array();
  // Array order is the only record of the servers' order, and fromJson appends in that same order.
  for (const Server& server : servers) serverArray.push_back(server.toJson());
  nlohmann::json object = {
      {"id", NodeJson::uuid(id)},          {"name", NodeJson::text(name)}, {"flag", NodeJson::text(flag)},
      {"servers", std::move(serverArray)}, {"isExpanded", isExpanded},
  };
  if (groupId) object["groupId"] = NodeJson::text(*groupId);
  return object;
}

ServerGroup ServerGroup::fromJson(const nlohmann::json& object) {
  JsonFields::requireObject(object, "ServerGroup");
  ServerGroup group;
  group.id = NodeJson::requiredUuid(object, "id");
  group.name = NodeJson::requiredText(object, "name");
  group.flag = NodeJson::requiredText(object, "flag");
  group.groupId = NodeJson::optionalText(object, "groupId");
  for (const auto& server : JsonFields::requiredArray(object, "servers"))
    group.servers.push_back(Server::fromJson(server));
  group.isExpanded = JsonFields::optionalBool(object, "isExpanded").value_or(false);
  return group;
}

QByteArray ServerGroup::encodeList(const std::vector<ServerGroup>& groups) {
  nlohmann::json list = nlohmann::json::array();
  for (const ServerGroup& group : groups) list.push_back(group.toJson());
  return QByteArray::fromStdString(list.dump());
}

std::vector<ServerGroup> ServerGroup::decodeList(const QByteArray& bytes) {
  const nlohmann::json list = JsonFields::parse(bytes);
  // Valid JSON of another shape, such as a lone object, is refused; an empty array gives an empty
  // list.
  if (!list.is_array()) throw DecodingError("node list is not a JSON array");
  std::vector<ServerGroup> groups;
  // One malformed group or server throws out of the loop, so the whole list is rejected rather
  // than partly loaded.
  for (const auto& group : list) groups.push_back(fromJson(group));
  return groups;
}

namespace {

// Rows are filled by position, so field order matters: {"HND 12", 68, 12, "RJTT", 27} is a 68 ms
// result, display id 12 and a 27 ms node leg.
struct MockServer {
  const char* name;
  std::int64_t resultMs;
  std::int64_t displayId;
  const char* icao;
  std::int64_t serverLatencyMs;
};

ServerGroup mockGroup(const QString& name, const QString& region, std::initializer_list<MockServer> rows) {
  // Also positional, following ServerGroup's field order. Region "JP" gives flag "jp" and group id
  // "JP", with no servers yet and collapsed.
  ServerGroup group{QUuid::createUuid(), name, region.toLower(), region, {}, false};
  for (const MockServer& row : rows) {
    Server server;
    server.id = QUuid::createUuid();
    server.name = QString::fromUtf8(row.name);
    server.country = region;  // the code itself, unlike a server built from the service's list
    server.flag = region.toLower();
    // No measurement time goes with this result, so it does not turn stale. The port stays 0,
    // which TCPPingService::measure rejects.
    server.pingStatus = PingStatus::result(row.resultMs);
    server.displayId = row.displayId;
    server.icao = QString::fromLatin1(row.icao);
    server.serverLatencyMs = row.serverLatencyMs;
    group.servers.push_back(std::move(server));
  }
  return group;
}

}  // namespace

const std::vector<ServerGroup>& ServerGroup::mockGroups() {
  // Ids are random but made once per run, so groups and servers keep their identity between calls.
  static const std::vector<ServerGroup> groups = {
      mockGroup(QStringLiteral("日本"), QStringLiteral("JP"),
                {{"HND 12", 68, 12, "RJTT", 27}, {"NRT 5", 72, 5, "RJAA", 31}}),
      mockGroup(QStringLiteral("新加坡"), QStringLiteral("SG"), {{"SIN 10", 89, 10, "WSSS", 47}}),
      mockGroup(QStringLiteral("美国"), QStringLiteral("US"),
                {{"LAX 7", 178, 7, "KLAX", 115}, {"SJC 3", 195, 3, "KSJC", 120}}),
      mockGroup(QStringLiteral("香港"), QStringLiteral("HK"),
                {{"HKG 1", 38, 1, "VHHH", 12}, {"HKG 2", 42, 2, "VHHH", 20}}),
      mockGroup(QStringLiteral("德国"), QStringLiteral("DE"), {{"FRA 3", 220, 3, "EDDF", 88}}),
      mockGroup(QStringLiteral("韩国"), QStringLiteral("KR"), {{"ICN 2", 58, 2, "RKSI", 20}}),
  };
  return groups;
}

std::vector<Server> ServerGroup::allServers() {
  std::vector<Server> servers;
  // Copies keep their ids, so a server found here matches its original in mockGroups().
  for (const ServerGroup& group : mockGroups())
    servers.insert(servers.end(), group.servers.begin(), group.servers.end());
  return servers;
}
