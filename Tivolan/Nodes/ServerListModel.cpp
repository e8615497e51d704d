/*
 * Exposes a list of servers to QML, one row each, and updates it with as few signals as it can.
 * setServers matches rows to the new list by id and reports a kept row only if sameContent finds a
 * difference. replace parses QML values and then takes the same path. data() derives the route row
 * from the server on each read, so no second copy has to be kept in step.
 */
#include "Nodes/ServerListModel.h"

#include "Nodes/InPlaceListUpdate.h"
#include "Nodes/NodeVariant.h"
#include "Nodes/RouteRowPresentation.h"

namespace {

// Absent becomes an invalid QVariant, so a missing latency stays distinct from a measured 0.
// Numbers go out as double, the number type of JavaScript, exact for whole values up to 2^53.
template <typename T>
QVariant numberOrNull(const std::optional<T>& value) {
  return value ? QVariant(static_cast<double>(*value)) : QVariant();
}

// QML compares these strings, so they are part of the model's interface. The last case leaves the
// switch so that every path returns a name.
QString pingKindName(PingStatus status) {
  switch (status.kind()) {
    case PingStatus::Kind::result: return QStringLiteral("result");
    case PingStatus::Kind::idle: return QStringLiteral("idle");
    case PingStatus::Kind::testing: return QStringLiteral("testing");
    case PingStatus::Kind::unavailable: break;
  }
  return QStringLiteral("unavailable");
}

}  // namespace

ServerListModel::ServerListModel(QObject* parent) : InPlaceListModel(parent) {}

int ServerListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QHash<int, QByteArray> ServerListModel::roleNames() const {
  return {{uuidRole, "uuid"},
          {nameRole, "name"},
          {countryRole, "country"},
          {flagRole, "flag"},
          {ipRole, "ip"},
          {portRole, "port"},
          {displayIdRole, "displayId"},
          {icaoRole, "icao"},
          {serverLatencyMsRole, "serverLatencyMs"},
          {latencyMinMsRole, "latencyMinMs"},
          {pingKindRole, "pingKind"},
          {pingMsRole, "pingMs"},
          {serverRole, "server"},
          {routeRole, "route"}};
}

QVariant ServerListModel::data(const QModelIndex& index, int role) const {
  // Turns away invalid or out-of-range indexes and any with a parent, which makes the unchecked
  // vector access below valid.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const Server& server = m_servers[static_cast<std::size_t>(index.row())];
  switch (role) {
    case uuidRole: return server.idText();
    case Qt::DisplayRole:
    case nameRole: return server.name;
    case countryRole: return server.country;
    case flagRole: return server.flag;
    case ipRole: return server.ip;
    case portRole: return static_cast<double>(server.port);
    case displayIdRole: return numberOrNull(server.displayId);
    case icaoRole: return server.icao ? QVariant(*server.icao) : QVariant();
    case serverLatencyMsRole: return numberOrNull(server.serverLatencyMs);
    case latencyMinMsRole: return numberOrNull(server.latencyMinMs);
    case pingKindRole: return pingKindName(server.pingStatus);
    case pingMsRole: return static_cast<double>(server.pingStatus.value());
    case serverRole: return QVariant::fromValue(server);
    // Built from several server fields at once, so a change to any of them can alter this role.
    case routeRole: return RouteRowPresentation::make(server).toVariantMap();
    default: return {};
  }
}

// Needed because Server's operator== looks at the id alone and would call a row unchanged after a
// new measurement. A field added to Server must be added here too, or a change to it alone leaves
// the row as it was. The measurement time counts although it has no role of its own, since
// serverRole hands out the whole value.
bool ServerListModel::sameContent(const Server& a, const Server& b) {
  return a.id == b.id && a.name == b.name && a.country == b.country && a.flag == b.flag &&
         a.pingStatus == b.pingStatus && a.ip == b.ip && a.port == b.port && a.displayId == b.displayId &&
         a.icao == b.icao && a.serverLatencyMs == b.serverLatencyMs && a.latencyMinMs == b.latencyMinMs &&
         a.latencyMeasuredAt == b.latencyMeasuredAt;
}

void ServerListModel::setServers(const std::vector<Server>& servers) {
  const int before = count();
  InPlaceListUpdate<Server, Server> update{
      .rowKey = [](const Server& row) { return row.id; },
      .targetKey = [](const Server& target) { return target.id; },
      .makeRow = [](const Server& target) { return target; },
      .update =
          [this](std::size_t i, const Server& target) {
            if (sameContent(m_servers[i], target)) return;
            // Stored before the signal, so views that read back at once get the new values.
            m_servers[i] = target;
            const QModelIndex changed = index(static_cast<int>(i));
            // With no role list, Qt takes every role as changed, which also covers the derived
            // route role.
            emit dataChanged(changed, changed);
          },
  };
  applyInPlace(m_servers, servers, std::move(update));
  // A pure reorder or content update leaves the count alone and stays silent here.
  if (count() != before) emit countChanged();
}

void ServerListModel::replace(const QVariantList& servers) {
  std::vector<Server> parsed;
  for (const QVariant& value : servers) {
    // Skipped entries leave no gap: three values with a bad second one give two rows.
    if (auto server = NodeVariant::toServer(value)) parsed.push_back(std::move(*server));
  }
  setServers(parsed);
}

QVariant ServerListModel::get(int row) const {
  // Covers -1, the usual "no current row" index in QML, as well as rows past the end.
  if (row < 0 || row >= count()) return {};
  return QVariant::fromValue(m_servers[static_cast<std::size_t>(row)]);
}
