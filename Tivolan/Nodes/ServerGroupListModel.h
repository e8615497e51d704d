#pragma once

#include "Nodes/GroupedServerListModel.h"
#include "Nodes/InPlaceListUpdate.h"
#include "Nodes/ServerGroup.h"
#include "Nodes/ServerListModel.h"

#include <QVariant>

#include <memory>
#include <vector>

// Region groups as the node picker lists them, in display order (best local latency first, each
// group's servers sorted the same way), with the recommended group marked. A new list is applied
// in place like ServerListModel's: a group keeps its row and its servers model, only changes are
// reported, and reordering after a measurement moves rows instead of rebuilding them.
class ServerGroupListModel : public InPlaceListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  Q_PROPERTY(QString recommendedGroupUuid READ recommendedGroupUuid NOTIFY recommendedGroupUuidChanged)
  // The same groups as one list of heads and the rows they show, kept up to date with this model.
  Q_PROPERTY(GroupedServerListModel* entries READ entries CONSTANT)

 public:
  enum Role {
    uuidRole = Qt::UserRole + 1,  // the group's id as upper-case text
    nameRole,
    flagRole,
    groupIdRole,  // the service's region code, or ""
    isExpandedRole,
    isRecommendedRole,
    serversRole,  // the group's ServerListModel
    serverCountRole,
  };
  Q_ENUM(Role)

  explicit ServerGroupListModel(QObject* parent = nullptr);
  ~ServerGroupListModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  int count() const { return static_cast<int>(m_rows.size()); }
  QString recommendedGroupUuid() const { return m_recommended; }
  GroupedServerListModel* entries() const { return m_entries; }
  // Takes the groups in any order (the service's) and shows them in display order.
  void setGroups(const std::vector<ServerGroup>& groups);
  // The same from groups in their stored JSON form (what QML fakes and tests hold).
  Q_INVOKABLE void replace(const QVariantList& groups);
  // The servers model of a row (owned by this model), or null.
  Q_INVOKABLE ServerListModel* serversAt(int row) const;

 signals:
  void countChanged();
  void recommendedGroupUuidChanged();

 private:
  struct Row {
    ServerGroup group;  // its servers in display order
    ServerListModel* servers = nullptr;
  };
  std::vector<Row> m_rows;
  QString m_recommended;
  GroupedServerListModel* m_entries;
};
