/*
 * Keeps the picker's region rows in step with the latest node list without rebuilding them.
 * setGroups sorts a copy, works out the recommended group, then patches the rows by group id and
 * passes each group's servers to that row's own ServerListModel. The same sorted list then goes to
 * the flat entries model, so both views agree on order and recommendation. Signals for the count
 * and the recommendation come last, once both models are up to date.
 */
#include "Nodes/ServerGroupListModel.h"

#include "Nodes/EndpointListOrdering.h"
#include "Nodes/InPlaceListUpdate.h"
#include "Nodes/NodeVariant.h"
#include "Nodes/RecommendedEndpoint.h"

ServerGroupListModel::ServerGroupListModel(QObject* parent)
    : InPlaceListModel(parent), m_entries(new GroupedServerListModel(this)) {}

ServerGroupListModel::~ServerGroupListModel() = default;  // the servers and entries models are children

int ServerGroupListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QHash<int, QByteArray> ServerGroupListModel::roleNames() const {
  return {{uuidRole, "uuid"},
          {nameRole, "name"},
          {flagRole, "flag"},
          {groupIdRole, "groupId"},
          {isExpandedRole, "isExpanded"},
          {isRecommendedRole, "isRecommended"},
          {serversRole, "servers"},
          {serverCountRole, "serverCount"}};
}

QVariant ServerGroupListModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const Row& row = m_rows[static_cast<std::size_t>(index.row())];
  switch (role) {
    case uuidRole: return row.group.idText();
    case Qt::DisplayRole:
    case nameRole: return row.group.name;
    case flagRole: return row.group.flag;
    case groupIdRole: return row.group.groupId.value_or(QString());
    case isExpandedRole: return row.group.isExpanded;
    // Worked out on reading from m_recommended, not stored in the row, so setGroups has to report
    // a change of recommendation itself.
    case isRecommendedRole: return !m_recommended.isEmpty() && row.group.idText() == m_recommended;
    case serversRole: return QVariant::fromValue(row.servers);
    case serverCountRole: return static_cast<int>(row.group.servers.size());
    default: return {};
  }
}

void ServerGroupListModel::setGroups(const std::vector<ServerGroup>& groups) {
  std::vector<ServerGroup> ordered = groups;
  // Servers are sorted before their groups, so the group sort and the recommendation both work on
  // servers already in display order.
  for (ServerGroup& group : ordered) group.servers = EndpointListOrdering::sortedServers(std::move(group.servers));
  ordered = EndpointListOrdering::sortedGroups(std::move(ordered));
  const auto recommendedId = RecommendedEndpoint::recommendedGroupId(ordered);
  const QString recommended = recommendedId ? recommendedId->toString(QUuid::WithoutBraces).toUpper() : QString();
  const QString previousRecommended = m_recommended;
  // Set before the rows are patched: data() reads it as soon as a view reacts to a row signal, and
  // the update step below compares it with the previous value.
  m_recommended = recommended;

  const int before = count();
  InPlaceListUpdate<Row, ServerGroup> update{
      .rowKey = [](const Row& row) { return row.group.id; },
      .targetKey = [](const ServerGroup& target) { return target.id; },
      .makeRow =
          [this](const ServerGroup& target) {
            Row row{target, new ServerListModel(this)};
            // Filled before the row is returned, so the servers model already has its content when
            // the row joins the list.
            row.servers->setServers(target.servers);
            return row;
          },
      .update =
          [this, &previousRecommended](std::size_t i, const ServerGroup& target) {
            Row& row = m_rows[i];
            QList<int> roles;
            if (row.group.name != target.name) roles << nameRole << Qt::DisplayRole;
            if (row.group.flag != target.flag) roles << flagRole;
            if (row.group.groupId != target.groupId) roles << groupIdRole;
            if (row.group.isExpanded != target.isExpanded) roles << isExpandedRole;
            if (row.group.servers.size() != target.servers.size()) roles << serverCountRole;
            const QString uuid = target.idText();
            // True only for a group that gained or lost the mark. If it moves from A to B, A and B
            // each report the role, while C, unmarked both times, stays silent.
            if ((uuid == previousRecommended) != (uuid == m_recommended)) roles << isRecommendedRole;
            // The row takes its new content before dataChanged goes out, because views read data()
            // in response.
            row.group = target;
            // The servers model object stays the same and reports its own changes, so serversRole
            // is not among the roles listed here.
            row.servers->setServers(target.servers);
            if (!roles.isEmpty()) {
              const QModelIndex changed = index(static_cast<int>(i));
              emit dataChanged(changed, changed, roles);
            }
          },
      .dropRow = [](Row& row) { row.servers->deleteLater(); },
  };
  applyInPlace(m_rows, ordered, std::move(update));
  // Runs even when no row changed, since the entries model keeps its own view of the groups.
  m_entries->setGroups(ordered, recommendedId);
  if (count() != before) emit countChanged();
  if (recommended != previousRecommended) emit recommendedGroupUuidChanged();
}

void ServerGroupListModel::replace(const QVariantList& groups) { setGroups(NodeVariant::toGroups(groups)); }

ServerListModel* ServerGroupListModel::serversAt(int row) const {
  // QML can pass a row that has just gone, so the range is checked before the cast to an unsigned
  // index.
  if (row < 0 || row >= count()) return nullptr;
  return m_rows[static_cast<std::size_t>(row)].servers;
}
