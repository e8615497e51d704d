#pragma once

#include "Nodes/InPlaceListUpdate.h"
#include "Nodes/ServerGroup.h"

#include <QUuid>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

// The node picker's list as one column of entries, so that a list view can make only the entries
// in sight: each group's head, followed by the rows the group shows (all of them while it is
// expanded, only the first while folded). Every entry carries its group's fields, so each can draw
// its own slice of the group's card. A new list is applied in place like the other node models:
// entries keep their delegates, reordering moves them, and only changed entries report it.
class GroupedServerListModel : public InPlaceListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role {
    isHeadRole = Qt::UserRole + 1,  // the group's head; else one of its rows
    groupUuidRole,                  // the group's id as upper-case text
    nameRole,                       // the group's fields, on heads and rows alike
    flagRole,
    groupIdRole,  // the service's region code, or ""
    isExpandedRole,
    isRecommendedRole,
    serverCountRole,
    isLastRole,   // the group's card ends with this entry
    uuidRole,     // a row's server id as upper-case text; "" on a head
    rowSaltRole,  // 1, 2, 3 … down the group's rows, salting their wobble; 0 on a head
    serverRole,   // a row's Server value; null on a head
    routeRole,    // a row's route display (ServerListModel's `route`); null on a head
  };
  Q_ENUM(Role)

  explicit GroupedServerListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  int count() const { return static_cast<int>(m_entries.size()); }
  // Takes the groups in display order, each with its servers in display order.
  void setGroups(const std::vector<ServerGroup>& groups, const std::optional<QUuid>& recommendedGroup);

 signals:
  void countChanged();

 private:
  struct Entry {
    QUuid group;
    std::optional<Server> server;  // none for the head
    int rowSalt = 0;
    bool isLast = false;
    QString groupUuid;
    QString name;
    QString flag;
    QString groupId;
    bool isExpanded = false;
    bool isRecommended = false;
    int serverCount = 0;
  };
  // The group's id and, for a row, its server's: a server listed in two groups is two rows.
  using Key = std::pair<QUuid, QUuid>;
  static Key keyOf(const Entry& entry) { return {entry.group, entry.server ? entry.server->id : QUuid()}; }
  static QList<int> changedRoles(const Entry& from, const Entry& to);

  std::vector<Entry> m_entries;
};
