#pragma once

#include "Nodes/Server.h"

#include <QString>
#include <QUuid>
#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

// One region group of nodes as the picker shows it.
struct ServerGroup {
  QUuid id;                        // fresh per build, like a server's
  QString name;                    // display name of the region
  QString flag;                    // lower-case region code of the flag image
  std::optional<QString> groupId;  // the service's group id, a region code such as "JP"
  std::vector<Server> servers;     // in the service's order
  bool isExpanded = false;

  bool operator==(const ServerGroup&) const = default;

  // The id as QML and the list models show it: upper-case text without braces.
  QString idText() const { return id.toString(QUuid::WithoutBraces).toUpper(); }

  nlohmann::json toJson() const;
  // Throws DecodingError; a missing or null "isExpanded" reads as false.
  static ServerGroup fromJson(const nlohmann::json& object);

  // A stored list of groups, as kept under "node.list.cache".
  static QByteArray encodeList(const std::vector<ServerGroup>& groups);
  // Throws DecodingError when the bytes are not such a list.
  static std::vector<ServerGroup> decodeList(const QByteArray& bytes);

  // Six placeholder groups, built once, shown until a stored or fetched list replaces them. Their
  // servers have no address, so none can be measured or connected to.
  static const std::vector<ServerGroup>& mockGroups();
  // Every server of mockGroups(), group after group.
  static std::vector<Server> allServers();
};
