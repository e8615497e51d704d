/*
 * Flattens server groups into one list of heads and rows and answers a view's queries from it.
 * setGroups builds the complete target list, then lets applyInPlace turn m_entries into it,
 * matching entries by group and server id. Entries that survive are compared by changedRoles, so
 * the view rereads only the roles that differ. Outside setGroups nothing modifies m_entries.
 */
#include "Nodes/GroupedServerListModel.h"

#include "Nodes/RouteRowPresentation.h"
#include "Nodes/ServerListModel.h"

#include <algorithm>

GroupedServerListModel::GroupedServerListModel(QObject* parent) : InPlaceListModel(parent) {}

// The list is flat, so a valid parent, which would be an entry, has no children.
int GroupedServerListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QHash<int, QByteArray> GroupedServerListModel::roleNames() const {
  return {{isHeadRole, "isHead"},
          {groupUuidRole, "groupUuid"},
          {nameRole, "name"},
          {flagRole, "flag"},
          {groupIdRole, "groupId"},
          {isExpandedRole, "isExpanded"},
          {isRecommendedRole, "isRecommended"},
          {serverCountRole, "serverCount"},
          {isLastRole, "isLast"},
          {uuidRole, "uuid"},
          {rowSaltRole, "rowSalt"},
          {serverRole, "server"},
          {routeRole, "route"}};
}

QVariant GroupedServerListModel::data(const QModelIndex& index, int role) const {
  // Must come before the lookup below, since operator[] does no range check of its own.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const Entry& entry = m_entries[static_cast<std::size_t>(index.row())];
  switch (role) {
    case isHeadRole: return !entry.server;
    case groupUuidRole: return entry.groupUuid;
    case Qt::DisplayRole: return entry.server ? entry.server->name : entry.name;
    case nameRole: return entry.name;
    case flagRole: return entry.flag;
    case groupIdRole: return entry.groupId;
    case isExpandedRole: return entry.isExpanded;
    case isRecommendedRole: return entry.isRecommended;
    case serverCountRole: return entry.serverCount;
    case isLastRole: return entry.isLast;
    case uuidRole: return entry.server ? entry.server->idText() : QString();
    case rowSaltRole: return entry.rowSalt;
    case serverRole: return entry.server ? QVariant::fromValue(*entry.server) : QVariant();
    // Built from the stored server on each read, so no second copy has to be kept in step with it.
    case routeRole: return entry.server ? RouteRowPresentation::make(*entry.server).toVariantMap() : QVariant();
    default: return {};
  }
}

// Lists the roles a view must reread when `from` is replaced by `to`. The ids are not compared
// because update pairs only entries with equal keys. A new field in Entry that backs a role needs
// its own test here, or views keep showing the old value.
QList<int> GroupedServerListModel::changedRoles(const Entry& from, const Entry& to) {
  QList<int> roles;
  if (from.server && to.server && !ServerListModel::sameContent(*from.server, *to.server))
    roles << serverRole << routeRole << Qt::DisplayRole;
  if (from.rowSalt != to.rowSalt) roles << rowSaltRole;
  if (from.isLast != to.isLast) roles << isLastRole;
  // DisplayRole shows the group's name on a head and the server's on a row, so a change of either
  // name reports it.
  if (from.name != to.name) roles << nameRole << Qt::DisplayRole;
  if (from.flag != to.flag) roles << flagRole;
  if (from.groupId != to.groupId) roles << groupIdRole;
  if (from.isExpanded != to.isExpanded) roles << isExpandedRole;
  if (from.isRecommended != to.isRecommended) roles << isRecommendedRole;
  if (from.serverCount != to.serverCount) roles << serverCountRole;
  return roles;
}

void GroupedServerListModel::setGroups(const std::vector<ServerGroup>& groups,
                                       const std::optional<QUuid>& recommendedGroup) {
  std::vector<Entry> target;
  for (const ServerGroup& group : groups) {
    // With 3 servers, an expanded group shows 3 rows and a folded one 1; an empty group shows 0,
    // and min keeps the loop below from reading a first server that is not there.
    const std::size_t shown = group.isExpanded ? group.servers.size() : std::min<std::size_t>(1, group.servers.size());
    Entry head{
        .group = group.id,
        .isLast = shown == 0,
        .groupUuid = group.idText(),
        .name = group.name,
        .flag = group.flag,
        .groupId = group.groupId.value_or(QString()),
        .isExpanded = group.isExpanded,
        .isRecommended = recommendedGroup == group.id,
        .serverCount = static_cast<int>(group.servers.size()),
    };
    // Copied rather than moved, because each row below starts as a copy of the head.
    target.push_back(head);
    for (std::size_t i = 0; i < shown; ++i) {
      Entry row = head;
      row.server = group.servers[i];
      // Three shown rows get salts 1, 2 and 3 with isLast on the third; once folded, the first row
      // keeps salt 1 and becomes the last.
      row.rowSalt = static_cast<int>(i) + 1;
      row.isLast = i + 1 == shown;
      target.push_back(std::move(row));
    }
  }

  const int before = count();
  InPlaceListUpdate<Entry, Entry, Key> update{
      .rowKey = keyOf,
      .targetKey = keyOf,
      .makeRow = [](const Entry& entry) { return entry; },
      .update =
          [this](std::size_t i, const Entry& to) {
            // The difference has to be taken before the assignment overwrites the old entry.
            const QList<int> roles = changedRoles(m_entries[i], to);
            // Stored before the signal, because views call data() from within dataChanged and must
            // find the new values.
            m_entries[i] = to;
            if (roles.isEmpty()) return;
            const QModelIndex changed = index(static_cast<int>(i));
            emit dataChanged(changed, changed, roles);
          },
  };
  applyInPlace(m_entries, target, std::move(update));
  // Reordering, or swapping entries one for one, leaves the total unchanged and emits nothing
  // here.
  if (count() != before) emit countChanged();
}
