#pragma once

#include "Nodes/InPlaceListUpdate.h"
#include "Nodes/Server.h"

#include <QVariant>

#include <vector>

// Servers as QML lists them, one row per server. A new list is applied in place: rows keep their
// delegates, a server found by id elsewhere is moved, and only rows whose content changed report it.
class ServerListModel : public InPlaceListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role {
    uuidRole = Qt::UserRole + 1,  // the id as upper-case text
    nameRole,
    countryRole,
    flagRole,
    ipRole,
    portRole,
    displayIdRole,        // number, or null
    icaoRole,             // text, or null
    serverLatencyMsRole,  // number, or null
    latencyMinMsRole,     // number, or null
    pingKindRole,         // "result", "idle", "testing" or "unavailable"
    pingMsRole,           // the measured total, 0 unless a result
    serverRole,           // the Server value itself
    routeRole,            // the route row's slots, tones, bars and city code
  };
  Q_ENUM(Role)

  explicit ServerListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  int count() const { return static_cast<int>(m_servers.size()); }
  const std::vector<Server>& servers() const { return m_servers; }
  void setServers(const std::vector<Server>& servers);
  // The same from servers in their stored JSON form (what QML fakes and tests hold); entries
  // that are not servers are skipped.
  Q_INVOKABLE void replace(const QVariantList& servers);
  // The server of a row as a value, or null.
  Q_INVOKABLE QVariant get(int row) const;

  // Whether QML would see any difference between the two.
  static bool sameContent(const Server& a, const Server& b);

 signals:
  void countChanged();

 private:
  std::vector<Server> m_servers;
};
