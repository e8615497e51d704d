#include "Nodes/NodeVariant.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace NodeVariant {
namespace {

QVariant toVariant(const nlohmann::json& value) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(nlohmann::json::array({value}).dump())).array().first().toVariant();
}

std::optional<nlohmann::json> toJson(const QVariant& value) {
  const QByteArray bytes = QJsonDocument::fromVariant(QVariantList{value}).toJson(QJsonDocument::Compact);
  nlohmann::json list = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (list.is_discarded() || !list.is_array() || list.empty()) return std::nullopt;
  return list.front();
}

template <typename Model>
std::optional<Model> decode(const QVariant& value) {
  const auto json = toJson(value);
  if (!json) return std::nullopt;
  try {
    return Model::fromJson(*json);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

QVariantMap fromServer(const Server& server) { return toVariant(server.toJson()).toMap(); }

QVariantList fromServers(const std::vector<Server>& servers) {
  QVariantList list;
  for (const Server& server : servers) list.append(fromServer(server));
  return list;
}

QVariantMap fromGroup(const ServerGroup& group) { return toVariant(group.toJson()).toMap(); }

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
    if (!group) return {};
    groups.push_back(std::move(*group));
  }
  return groups;
}

}  // namespace NodeVariant
