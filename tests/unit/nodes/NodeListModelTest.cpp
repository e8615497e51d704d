// The node list models as QML sees them: a new list is applied in place (moves, inserts, removals
// and changed rows only), never as a reset, and the models stay consistent for any view.
#include "Nodes/GroupedServerListModel.h"
#include "Nodes/ServerGroupListModel.h"
#include "Nodes/ServerListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Makes a new id on every call, so two calls with equal arguments are still different nodes. Tests
// keep the vector and edit it in place when they mean the same node with new data.
Server node(const char* name, const char* ip, std::int64_t displayId, PingStatus ping, std::int64_t serverMs) {
  Server s;
  s.id = QUuid::createUuid();
  s.name = QString::fromLatin1(name);
  s.ip = QString::fromLatin1(ip);
  s.port = 443;
  s.displayId = displayId;
  s.pingStatus = ping;
  // The share of the latency the service reports; the local latency is the ping result less this,
  // for example 68 - 27 = 41.
  s.serverLatencyMs = serverMs;
  return s;
}

// The code serves as name and group id, and in lower case as the flag. The group starts folded,
// since isExpanded is left alone.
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
  // Counting starts at construction, so make this after the first fill or its inserts are counted
  // too.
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

// Reads through the generic index and data calls, as a view does, so it shows the order the model
// presents and not the order of the input.
std::vector<QString> names(const QAbstractItemModel& model) {
  std::vector<QString> out;
  for (int row = 0; row < model.rowCount(); ++row) out.push_back(model.index(row, 0).data(Qt::DisplayRole).toString());
  return out;
}

TEST(ServerListModelTest, AppliesChangesInPlace) {
  ServerListModel model;
  // Attached before the first fill so that it follows every change from the empty model on. In
  // Fatal mode an inconsistent signal or index ends the run at the change that caused it.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  std::vector<Server> servers{node("A", "198.51.100.1", 1, PingStatus::idle(), 10),
                              node("B", "198.51.100.2", 2, PingStatus::idle(), 20),
                              node("C", "198.51.100.3", 3, PingStatus::idle(), 30)};
  model.setServers(servers);
  EXPECT_EQ(model.count(), 3);

  ModelSignals sig(model);
  model.setServers(servers);
  EXPECT_EQ(sig.total(), 0) << "the same list changes nothing";

  // Two fields of one node change, and they have to arrive as one dataChanged for that row.
  servers[1].pingStatus = PingStatus::result(80);
  servers[1].latencyMinMs = 75;
  model.setServers(servers);
  ASSERT_EQ(sig.changed.size(), 1);
  // The first argument of dataChanged is the top left index, here B's row.
  EXPECT_EQ(sig.changed[0][0].value<QModelIndex>().row(), 1);
  EXPECT_EQ(model.index(1).data(ServerListModel::pingKindRole), "result");
  EXPECT_EQ(model.index(1).data(ServerListModel::latencyMinMsRole).toInt(), 75);
  EXPECT_EQ(model.index(1).data(ServerListModel::routeRole).toMap().value("localKind"), "value");
  EXPECT_EQ(model.index(1).data(ServerListModel::serverRole).value<Server>().name, "B");

  // C moves to the front, A leaves, D arrives.
  const Server d = node("D", "198.51.100.4", 4, PingStatus::idle(), 40);
  // From A, B, C to C, B, D takes one signal of each kind: C moves ahead of B, A is removed and D
  // is inserted. B needs no move of its own because its place follows from the others.
  model.setServers({servers[2], servers[1], d});
  EXPECT_EQ(names(model), (std::vector<QString>{"C", "B", "D"}));
  EXPECT_EQ(sig.reset.size(), 0);
  EXPECT_EQ(sig.moved.size(), 1);
  EXPECT_EQ(sig.inserted.size(), 1);
  EXPECT_EQ(sig.removed.size(), 1);
  EXPECT_EQ(model.count(), 3);

  // Emptying the list also goes through row removals, so a view can drop its delegates one by one.
  model.setServers({});
  EXPECT_EQ(model.count(), 0);
  EXPECT_EQ(sig.reset.size(), 0);
}

TEST(ServerListModelTest, AbsentNumbersReadAsNull) {
  ServerListModel model;
  // Only id and name are set; the optional fields stay empty.
  Server bare;
  bare.id = QUuid::createUuid();
  bare.name = "Relay";
  model.setServers({bare});
  // An empty optional comes out as a null variant and not as 0 or an empty string, so QML can tell
  // "unknown" from a real value.
  EXPECT_TRUE(model.index(0).data(ServerListModel::displayIdRole).isNull());
  EXPECT_TRUE(model.index(0).data(ServerListModel::latencyMinMsRole).isNull());
  EXPECT_TRUE(model.index(0).data(ServerListModel::icaoRole).isNull());
  // The uuid text is upper case without braces. Code that compares ids from the model with others
  // has to use the same form.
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
  // Groups are ordered by their best local latency, and a group with no measured node comes last.
  EXPECT_EQ(names(model), (std::vector<QString>{"HK", "JP", "SG"}));
  // HK is index 1 in the input but row 0 in the model: sorting does not touch the caller's vector.
  const QString hk = groups[1].id.toString(QUuid::WithoutBraces).toUpper();
  EXPECT_EQ(model.recommendedGroupUuid(), hk);
  EXPECT_TRUE(model.index(0).data(ServerGroupListModel::isRecommendedRole).toBool());
  // Taken before the reorder, when SG is row 2 and JP row 1, to check afterwards that the same
  // objects moved with their groups.
  ServerListModel* sgServers = model.serversAt(2);
  ServerListModel* jpServers = model.serversAt(1);
  EXPECT_EQ(names(*jpServers), (std::vector<QString>{"HND 12", "NRT 5"}));

  ModelSignals sig(model);
  // The group's own servers model is watched apart from the list of groups, since a new latency
  // changes a row in the one and the order in the other.
  ModelSignals sgSig(*sgServers);
  QSignalSpy recommended(&model, &ServerGroupListModel::recommendedGroupUuidChanged);
  groups[2].servers[0].pingStatus = PingStatus::result(55);  // SG: local 8, now the best
  model.setGroups(groups);

  EXPECT_EQ(names(model), (std::vector<QString>{"SG", "HK", "JP"}));
  EXPECT_EQ(sig.reset.size(), 0);
  EXPECT_EQ(sig.inserted.size() + sig.removed.size(), 0);
  // The order can be reached by moving SG up once or by moving HK and JP down, so the number of
  // moves is left open.
  EXPECT_GE(sig.moved.size(), 1);
  EXPECT_EQ(model.serversAt(0), sgServers) << "the group keeps its servers model";
  EXPECT_EQ(model.serversAt(2), jpServers);
  EXPECT_EQ(sgSig.changed.size(), 1) << "only the measured row of SG reports a change";
  EXPECT_EQ(sgSig.reset.size(), 0);
  // The recommendation passes from HK to SG in one step, without an empty value in between.
  EXPECT_EQ(recommended.size(), 1);
  EXPECT_TRUE(model.index(0).data(ServerGroupListModel::isRecommendedRole).toBool());
  EXPECT_FALSE(model.index(1).data(ServerGroupListModel::isRecommendedRole).toBool());

  // Expanding a group changes that role of that row alone.
  sig.changed.clear();
  // Input index 0 is JP, which now sits at row 2.
  groups[0].isExpanded = true;
  model.setGroups(groups);
  ASSERT_EQ(sig.changed.size(), 1);
  EXPECT_EQ(sig.changed[0][0].value<QModelIndex>().row(), 2);
  // The third argument of dataChanged lists the changed roles. Naming just this one keeps a view
  // from reading the row's other roles again.
  EXPECT_EQ(sig.changed[0][2].value<QList<int>>(), QList<int>{ServerGroupListModel::isExpandedRole});
  EXPECT_TRUE(model.index(2).data(ServerGroupListModel::isExpandedRole).toBool());

  // A new node list: groups that left are removed, new ones inserted; no reset.
  const ServerGroup de = region("DE", {node("FRA 3", "198.51.100.3", 3, PingStatus::idle(), 25)});
  // HK is the same group value as before and stays; SG and JP leave and DE arrives. HK has a local
  // latency and DE has none, so HK comes first.
  model.setGroups({groups[1], de});
  EXPECT_EQ(names(model), (std::vector<QString>{"HK", "DE"}));
  EXPECT_EQ(sig.reset.size(), 0);
  EXPECT_EQ(model.count(), 2);
}

// The picker's entries as "head JP" and "row HND 12 1" (name and salt), a "|" marking where a
// group's card ends.
std::vector<QString> entries(const GroupedServerListModel& model) {
  std::vector<QString> out;
  for (int row = 0; row < model.rowCount(); ++row) {
    const QModelIndex at = model.index(row, 0);
    // Heads and server rows share one flat list, and isHeadRole tells which of the two a row is.
    // Only a server row has a salt, its place within the group counted from 1.
    QString text = at.data(GroupedServerListModel::isHeadRole).toBool()
                       ? "head " + at.data(GroupedServerListModel::groupIdRole).toString()
                       : "row " + at.data(Qt::DisplayRole).toString() + " " +
                             at.data(GroupedServerListModel::rowSaltRole).toString();
    if (at.data(GroupedServerListModel::isLastRole).toBool()) text += " |";
    out.push_back(text);
  }
  return out;
}

TEST(GroupedServerListModelTest, HeadsAndTheRowsTheyShowFollowTheGroupsInPlace) {
  ServerGroupListModel groupsModel;
  // The flat model belongs to the groups model and is not filled directly: the test only calls
  // setGroups on groupsModel and watches this one follow.
  GroupedServerListModel& model = *groupsModel.entries();
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Local latencies: JP 41 (HND 12), then NRT 5 (389), KIX 9 unmeasured; HK 22; SG not measured yet.
  std::vector<ServerGroup> groups{region("JP", {node("KIX 9", "198.51.100.9", 9, PingStatus::unavailable(), 30),
                                                node("NRT 5", "198.51.100.5", 5, PingStatus::result(420), 31),
                                                node("HND 12", "198.51.100.12", 12, PingStatus::result(68), 27)}),
                                  region("HK", {node("HKG 2", "198.51.100.2", 2, PingStatus::result(42), 20)}),
                                  region("SG", {node("SIN 10", "198.51.100.10", 10, PingStatus::testing(), 47)}),
                                  region("XX", {})};
  groupsModel.setGroups(groups);
  // Folded groups show their best row; a group without servers is its head alone.
  EXPECT_EQ(entries(model), (std::vector<QString>{"head HK", "row HKG 2 1 |", "head JP", "row HND 12 1 |", "head SG",
                                                  "row SIN 10 1 |", "head XX |"}));
  EXPECT_TRUE(model.index(0).data(GroupedServerListModel::isRecommendedRole).toBool());
  EXPECT_TRUE(model.index(1).data(GroupedServerListModel::isRecommendedRole).toBool()) << "rows carry their group";
  EXPECT_FALSE(model.index(2).data(GroupedServerListModel::isRecommendedRole).toBool());
  // The head counts all servers of the group, though a folded JP shows just one of them.
  EXPECT_EQ(model.index(2).data(GroupedServerListModel::serverCountRole).toInt(), 3);
  EXPECT_EQ(model.index(3).data(GroupedServerListModel::serverRole).value<Server>().name, "HND 12");
  EXPECT_EQ(model.index(3).data(GroupedServerListModel::routeRole).toMap().value("localKind"), "value");
  // A row and its head report the same group uuid, so either one is enough to find the group.
  EXPECT_EQ(model.index(3).data(GroupedServerListModel::groupUuidRole),
            model.index(2).data(GroupedServerListModel::groupUuidRole));
  // A head stands for no single server, so this role is null there.
  EXPECT_TRUE(model.index(2).data(GroupedServerListModel::serverRole).isNull());

  // Opening JP inserts its other rows at once below its first, which no longer ends the card.
  ModelSignals sig(model);
  groups[0].isExpanded = true;
  groupsModel.setGroups(groups);
  EXPECT_EQ(entries(model), (std::vector<QString>{"head HK", "row HKG 2 1 |", "head JP", "row HND 12 1", "row NRT 5 2",
                                                  "row KIX 9 3 |", "head SG", "row SIN 10 1 |", "head XX |"}));
  // Two adjacent rows come in one signal. JP's head is row 2 and HND 12 row 3, so the new rows are
  // 4 and 5, the signal's first and last arguments.
  ASSERT_EQ(sig.inserted.size(), 1);
  EXPECT_EQ(sig.inserted[0][1].toInt(), 4);
  EXPECT_EQ(sig.inserted[0][2].toInt(), 5);
  EXPECT_EQ(sig.removed.size() + sig.moved.size() + sig.reset.size(), 0);
  std::vector<int> changedRows;
  for (const auto& args : sig.changed) changedRows.push_back(args[0].value<QModelIndex>().row());
  // The order in which the two rows report their change is not part of what is tested.
  std::sort(changedRows.begin(), changedRows.end());
  EXPECT_EQ(changedRows, (std::vector<int>{2, 3})) << "JP's head (expanded) and its first row (no longer last)";

  // SG measured best: its head and row move to the top; nothing is made again.
  sig.inserted.clear();
  sig.changed.clear();
  // The local latency becomes 55 - 47 = 8, ahead of HK's 22 and JP's 41.
  groups[2].servers[0].pingStatus = PingStatus::result(55);
  groupsModel.setGroups(groups);
  EXPECT_EQ(entries(model), (std::vector<QString>{"head SG", "row SIN 10 1 |", "head HK", "row HKG 2 1 |", "head JP",
                                                  "row HND 12 1", "row NRT 5 2", "row KIX 9 3 |", "head XX |"}));
  EXPECT_EQ(sig.inserted.size() + sig.removed.size() + sig.reset.size(), 0);
  // SG's head and its single row each move once; HK and JP keep their order and send no moves.
  EXPECT_EQ(sig.moved.size(), 2);
  EXPECT_TRUE(model.index(0).data(GroupedServerListModel::isRecommendedRole).toBool());
  EXPECT_FALSE(model.index(2).data(GroupedServerListModel::isRecommendedRole).toBool());

  // Folding JP again removes the rows below its first in one go.
  sig.removed.clear();
  groups[0].isExpanded = false;
  groupsModel.setGroups(groups);
  EXPECT_EQ(sig.removed.size(), 1);
  // Of the nine entries, NRT 5 and KIX 9 are gone.
  EXPECT_EQ(model.count(), 7);
  groupsModel.setGroups({});
  EXPECT_EQ(model.count(), 0);
  EXPECT_EQ(sig.reset.size(), 0);
}

}  // namespace
