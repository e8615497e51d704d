/*
 * Converts servers and groups to and from QML values by way of their own JSON methods, so both
 * directions share one format.
 */
#include "Nodes/NodeVariant.h"

#include "Common/JsonVariant.h"

namespace NodeVariant {
namespace {

template <typename Model>
std::optional<Model> decode(const QVariant& value) {
  // Model::fromJson reports bad input by throwing. Turning that into none here keeps the exception
  // from reaching the callers.
  try {
    return Model::fromJson(JsonVariant::fromVariant(value));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

QVariantMap fromServer(const Server& server) { return JsonVariant::toVariant(server.toJson()).toMap(); }

QVariantList fromServers(const std::vector<Server>& servers) {
  QVariantList list;
  for (const Server& server : servers) list.append(fromServer(server));
  return list;
}

QVariantMap fromGroup(const ServerGroup& group) { return JsonVariant::toVariant(group.toJson()).toMap(); }

QVariantList fromGroups(const std::vector<ServerGroup>& groups) {
  QVariantList list;
  for (const ServerGroup& group : groups) list.append(fromGroup(group));
  return list;
}

std::optional<Server> toServer(const QVariant& value) { return decode<Server>(value); }
std::optional<ServerGroup> toGroup(const QVariant& value) { return decode<ServerGroup>(value); }

std::vector<ServerGroup> toGroups(const QVariant& value) {
  std::vector<ServerGroup> groups;
  for (const QVariant& item : value.toList()) {
    auto group = toGroup(item);
    // One unreadable item discards the whole list, so a caller never gets a partial one. The
    // result then looks the same as that of an empty list.
    if (!group) return {};
    groups.push_back(std::move(*group));
  }
  return groups;
}

}  // namespace NodeVariant
