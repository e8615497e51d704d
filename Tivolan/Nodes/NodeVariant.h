#pragma once

#include "Nodes/ServerGroup.h"

#include <QVariant>

#include <optional>
#include <vector>

// Servers and groups as QML sees them: plain objects in the stored JSON form, so a view model can
// hand its lists to the picker and take a picked server back.
namespace NodeVariant {

QVariantMap fromServer(const Server& server);
QVariantList fromServers(const std::vector<Server>& servers);
QVariantMap fromGroup(const ServerGroup& group);
QVariantList fromGroups(const std::vector<ServerGroup>& groups);

// None (or an empty list) when the value is not in the JSON form.
std::optional<Server> toServer(const QVariant& value);
std::optional<ServerGroup> toGroup(const QVariant& value);
std::vector<ServerGroup> toGroups(const QVariant& value);

}  // namespace NodeVariant
