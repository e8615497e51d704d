// The node list models as QML sees them: a new list is applied in place (moves, inserts, removals
// and changed rows only), never as a reset, and the models stay consistent for any view.
#include "Nodes/ServerGroupListModel.h"
#include "Nodes/ServerListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

Server node(const char* name, const char* ip, std::int64_t displayId, PingStatus ping, std::int64_t serverMs) {
  Server s;
  s.id = QUuid::createUuid();
  s.name = QString::fromLatin1(name);
  s.ip = QString::fromLatin1(ip);
  s.port = 443;
  s.displayId = displayId;
  s.pingStatus = ping;
  s.serverLatencyMs = serverMs;
  return s;
}

ServerGroup region(const char* code, std::vector<Server> servers) {
  ServerGroup g;
  g.id = QUuid::createUuid();
  g.name = QString::fromLatin1(code);
  g.groupId = QString::fromLatin1(code);
  g.flag = QString::fromLatin1(code).toLower();
  g.servers = std::move(servers);
  return g;
}

// Every structural signal a model can send, counted.
struct ModelSignals {
  explicit ModelSignals(QAbstractItemModel& model)
      : reset(&model, &QAbstractItemModel::modelReset),
        inserted(&model, &QAbstractItemModel::rowsInserted),
        removed(&model, &QAbstractItemModel::rowsRemoved),
        moved(&model, &QAbstractItemModel::rowsMoved),
        changed(&model, &QAbstractItemModel::dataChanged) {}
  QSignalSpy reset, inserted, removed, moved, changed;
  int total() const {
    return static_cast<int>(reset.size() + inserted.size() + removed.size() + moved.size() + changed.size());
  }
};

std::vector<QString> names(const QAbstractItemModel& model) {
  std::vector<QString> out;
  for (int row = 0; row < model.rowCount(); ++row) out.push_back(model.index(row, 0).data(Qt::DisplayRole).toString());
  return out;
}

TEST(ServerListModelTest, AppliesChangesInPlace) {
  ServerListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  std::vector<Server> servers{node("A", "198.51.100.1", 1, PingStatus::idle(), 10),
                              node("B", "198.51.100.2", 2, PingStatus::idle(), 20),
                              node("C", "198.51.100.3", 3, PingStatus::idle(), 30)};
  model.setServers(servers);
  EXPECT_EQ(model.count(), 3);

  ModelSignals sig(model);
  model.setServers(servers);
  EXPECT_EQ(sig.total(), 0) << "the same list changes nothing";

  servers[1].pingStatus = PingStatus::result(80);
  servers[1].latencyMinMs = 75;
  model.setServers(servers);
  ASSERT_EQ(sig.changed.size(), 1);
  EXPECT_EQ(sig.changed[0][0].value<QModelIndex>().row(), 1);
  EXPECT_EQ(model.index(1).data(ServerListModel::pingKindRole), "result");
  EXPECT_EQ(model.index(1).data(ServerListModel::latencyMinMsRole).toInt(), 75);
  EXPECT_EQ(model.index(1).data(ServerListModel::routeRole).toMap().value("localKind"), "value");
  EXPECT_EQ(model.index(1).data(ServerListModel::serverRole).value<Server>().name, "B");

  // C moves to the front, A leaves, D arrives.
  const Server d = node("D", "198.51.100.4", 4, PingStatus::idle(), 40);
  model.setServers({servers[2], servers[1], d});
  EXPECT_EQ(names(model), (std::vector<QString>{"C", "B", "D"}));
  EXPECT_EQ(sig.reset.size(), 0);
  EXPECT_EQ(sig.moved.size(), 1);
  EXPECT_EQ(sig.inserted.size(), 1);
  EXPECT_EQ(sig.removed.size(), 1);
  EXPECT_EQ(model.count(), 3);

  model.setServers({});
  EXPECT_EQ(model.count(), 0);
  EXPECT_EQ(sig.reset.size(), 0);
}

TEST(ServerListModelTest, AbsentNumbersReadAsNull) {
  ServerListModel model;
  Server bare;
  bare.id = QUuid::createUuid();
  bare.name = "Relay";
  model.setServers({bare});
  EXPECT_TRUE(model.index(0).data(ServerListModel::displayIdRole).isNull());
  EXPECT_TRUE(model.index(0).data(ServerListModel::latencyMinMsRole).isNull());
  EXPECT_TRUE(model.index(0).data(ServerListModel::icaoRole).isNull());
  EXPECT_EQ(model.index(0).data(ServerListModel::uuidRole), bare.id.toString(QUuid::WithoutBraces).toUpper());
}

TEST(ServerGroupListModelTest, NewLatenciesReorderByMovingRowsAndKeepEachServersModel) {
  ServerGroupListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Local latencies: JP 68-27 = 41, HK 42-20 = 22; SG not measured yet.
  std::vector<ServerGroup> groups{region("JP", {node("HND 12", "198.51.100.12", 12, PingStatus::result(68), 27),
                                                node("NRT 5", "198.51.100.5", 5, PingStatus::result(420), 31)}),
                                  region("HK", {node("HKG 2", "198.51.100.2", 2, PingStatus::result(42), 20)}),
                                  region("SG", {node("SIN 10", "198.51.100.10", 10, PingStatus::testing(), 47)})};
  model.setGroups(groups);
  EXPECT_EQ(names(model), (std::vector<QString>{"HK", "JP", "SG"}));
  const QString hk = groups[1].id.toString(QUuid::WithoutBraces).toUpper();
  EXPECT_EQ(model.recommendedGroupUuid(), hk);
  EXPECT_TRUE(model.index(0).data(ServerGroupListModel::isRecommendedRole).toBool());
  ServerListModel* sgServers = model.serversAt(2);
  ServerListModel* jpServers = model.serversAt(1);
  EXPECT_EQ(names(*jpServers), (std::vector<QString>{"HND 12", "NRT 5"}));

  ModelSignals sig(model);
  ModelSignals sgSig(*sgServers);
  QSignalSpy recommended(&model, &ServerGroupListModel::recommendedGroupUuidChanged);
  groups[2].servers[0].pingStatus = PingStatus::result(55);  // SG: local 8, now the best
  model.setGroups(groups);

  EXPECT_EQ(names(model), (std::vector<QString>{"SG", "HK", "JP"}));
  EXPECT_EQ(sig.reset.size(), 0);
  EXPECT_EQ(sig.inserted.size() + sig.removed.size(), 0);
  EXPECT_GE(sig.moved.size(), 1);
  EXPECT_EQ(model.serversAt(0), sgServers) << "the group keeps its servers model";
  EXPECT_EQ(model.serversAt(2), jpServers);
  EXPECT_EQ(sgSig.changed.size(), 1) << "only the measured row of SG reports a change";
  EXPECT_EQ(sgSig.reset.size(), 0);
  EXPECT_EQ(recommended.size(), 1);
  EXPECT_TRUE(model.index(0).data(ServerGroupListModel::isRecommendedRole).toBool());
  EXPECT_FALSE(model.index(1).data(ServerGroupListModel::isRecommendedRole).toBool());

  // Expanding a group changes that role of that row alone.
  sig.changed.clear();
  groups[0].isExpanded = true;
  model.setGroups(groups);
  ASSERT_EQ(sig.changed.size(), 1);
  EXPECT_EQ(sig.changed[0][0].value<QModelIndex>().row(), 2);
  EXPECT_EQ(sig.changed[0][2].value<QList<int>>(), QList<int>{ServerGroupListModel::isExpandedRole});
  EXPECT_TRUE(model.index(2).data(ServerGroupListModel::isExpandedRole).toBool());

  // A new node list: groups that left are removed, new ones inserted; no reset.
  const ServerGroup de = region("DE", {node("FRA 3", "198.51.100.3", 3, PingStatus::idle(), 25)});
  model.setGroups({groups[1], de});
  EXPECT_EQ(names(model), (std::vector<QString>{"HK", "DE"}));
  EXPECT_EQ(sig.reset.size(), 0);
  EXPECT_EQ(model.count(), 2);
}

}  // namespace
