// The node list's view model and its latency rules: building groups from the service's
// reply, the stored list and selection, smart recommendation, the automatic route, refresh timing
// and which nodes a prefetch measures.
#include "Common/HostPort.h"
#include "Nodes/AirportCatalog.h"
#include "Nodes/NodeLatencyStore.h"
#include "Platform/fake/FakeClock.h"

#include "support/DrainMainQueue.h"
#include "support/LogCapture.h"
#include "support/NodeListFixture.h"
#include "support/QtPrinters.h"
#include "support/WaitUntil.h"

#include <qcoro/qcorosignal.h>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTimer>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using namespace std::chrono_literals;

// The clock first: the node list is made on it.
struct ClockFirst {
  // Moves only when a test advances it, so the time limits can be checked to the second.
  FakeClock clock;
};

// Base classes are built in the order listed, so the clock exists before the fixture that takes
// it, and outlives it on teardown.
struct NodeListRig : ClockFirst, NodeListFixture {
  // Tests call makeNodes again later to play a restart: a new view model on the same settings.
  NodeListRig() : NodeListFixture(clock) { makeNodes(); }
};

// Built once and shared. One airport has an IATA code, one has it blank, and other codes are
// absent, which gives the three ways a server's name can come about.
const AirportCatalog& catalog() {
  static const AirportCatalog c =
      AirportCatalog::fromJson(R"({"airports": {"RJTT": {"iata": "HND"}, "VHHH": {"iata": ""}}})");
  return c;
}

// One endpoint as the service sends it, and the names, flag and latency expected from it.
struct GroupRow {
  const char* name;
  const char* groupId;
  EndpointInfo endpoint;
  const char* groupName;
  const char* flag;
  const char* serverName;
  std::optional<std::int64_t> serverLatency;
};

class MakeServerGroups : public testing::TestWithParam<GroupRow> {};

TEST_P(MakeServerGroups, NamesFlagsAndLatencies) {
  const GroupRow& row = GetParam();
  EndpointsResponse reply;
  reply.groups = {EndpointGroup{row.groupId, {row.endpoint}}};
  // The last argument is the previous list of groups, from which open groups are carried over. It
  // is empty here, so the group starts collapsed.
  const auto groups = NodeListViewModel::makeServerGroups(reply, AppLanguage::english, catalog(), {});
  ASSERT_EQ(groups.size(), 1u);
  const ServerGroup& group = groups.front();
  EXPECT_EQ(group.name, row.groupName);
  EXPECT_EQ(group.flag, row.flag);
  EXPECT_EQ(group.groupId, std::optional<QString>(row.groupId));
  EXPECT_FALSE(group.isExpanded);
  ASSERT_EQ(group.servers.size(), 1u);
  const Server& server = group.servers.front();
  // The name is the airport code and the display id, as in "HND 3". With an empty ICAO code only
  // the id is left, without a leading space.
  EXPECT_EQ(server.name, row.serverName);
  EXPECT_EQ(server.country, row.groupName);
  EXPECT_EQ(server.flag, row.flag);
  EXPECT_EQ(server.pingStatus, PingStatus::idle());
  EXPECT_EQ(server.serverLatencyMs, row.serverLatency);
  // The code is kept as the service sent it; trimming and upper-casing apply to the lookup and the
  // name only.
  EXPECT_EQ(server.icao, std::optional<QString>(QString::fromStdString(row.endpoint.icao)));
  EXPECT_EQ(server.displayId, std::optional<std::int64_t>(row.endpoint.displayId));
  // A build leaves the measured values empty; they come in later from latency results.
  EXPECT_FALSE(server.latencyMinMs.has_value());
  EXPECT_FALSE(server.latencyMeasuredAt.has_value());
}

// The service's latency of 9999 stands for none, while 9998 is still a number. The odd group id
// keeps its spaces in the name, but its flag is trimmed and lower-cased to "asia-1". A blank id
// would trim to nothing, so its flag stays the two spaces.
INSTANTIATE_TEST_SUITE_P(
    Rows, MakeServerGroups,
    testing::Values(
        GroupRow{"knownAirportUsesIata", "JP", endpoint(3, "RJTT", "10.0.0.1", 443, 12), "Japan", "jp", "HND 3", 12},
        GroupRow{"icaoTrimmedAndUpperCased", "JP", endpoint(4, " rjtt ", "10.0.0.1", 443), "Japan", "jp", "HND 4", {}},
        GroupRow{"airportWithoutIataKeepsIcao",
                 "HK",
                 endpoint(1, "VHHH", "10.0.0.1", 443),
                 "Hong Kong SAR China",
                 "hk",
                 "VHHH 1",
                 {}},
        GroupRow{"unknownIcaoUpperCased", "JP", endpoint(7, "zzzz", "10.0.0.1", 443, 9998), "Japan", "jp", "ZZZZ 7",
                 9998},
        GroupRow{"emptyIcaoGivesTheDisplayIdAlone", "JP", endpoint(9, "", "10.0.0.1", 443), "Japan", "jp", "9", {}},
        GroupRow{"latency9999MeansNone", "JP", endpoint(2, "RJTT", "10.0.0.1", 443, 9999), "Japan", "jp", "HND 2", {}},
        GroupRow{"oddGroupIdKeptAsNameAndLowerCasedAsFlag",
                 " Asia-1 ",
                 endpoint(1, "", "10.0.0.1", 443),
                 " Asia-1 ",
                 "asia-1",
                 "1",
                 {}},
        GroupRow{"blankGroupIdLowerCasedAsIs", "  ", endpoint(1, "", "10.0.0.1", 443), "  ", "  ", "1", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MakeServerGroupsExpansion, SurvivesAReloadByGroupIdAndNewGroupsStartCollapsed) {
  EndpointsResponse reply;
  // KR has no endpoints and still becomes a group.
  reply.groups = {EndpointGroup{"JP", {endpoint(1, "", "10.0.0.1", 443)}}, EndpointGroup{"KR", {}}};
  auto first = NodeListViewModel::makeServerGroups(reply, AppLanguage::simplifiedChinese, catalog(), {});
  EXPECT_EQ(first[0].name, "日本");
  first[0].isExpanded = true;
  reply.groups.push_back(EndpointGroup{"US", {}});
  // Passing the first build lets JP stay open. The match has to go by group id, because the uuids
  // are new in each build.
  const auto second = NodeListViewModel::makeServerGroups(reply, AppLanguage::simplifiedChinese, catalog(), first);
  ASSERT_EQ(second.size(), 3u);
  EXPECT_TRUE(second[0].isExpanded);
  EXPECT_FALSE(second[1].isExpanded);
  EXPECT_FALSE(second[2].isExpanded);
  EXPECT_NE(second[0].id, first[0].id) << "every build makes fresh ids";
  // Earlier groups lend only their open state; they don't come back when the reply lacks them.
  EXPECT_TRUE(NodeListViewModel::makeServerGroups(EndpointsResponse{}, AppLanguage::english, catalog(), first).empty());
}

// Name and group id stay empty: the recommendation reads just the servers.
ServerGroup groupOf(std::vector<Server> servers) {
  ServerGroup g;
  g.id = QUuid::createUuid();
  g.servers = std::move(servers);
  return g;
}

// Makes a node with a ping result, whose local leg is that result less the service's latency. The
// last part of the address comes from a hash of the name and lies between 1 and 200; what matters
// is that an address is present, not which one.
Server measuredNode(const char* name, std::int64_t result, std::optional<std::int64_t> serverLatency,
                    std::optional<std::int64_t> displayId, std::optional<std::int64_t> minMs = std::nullopt) {
  Server s =
      addressed(name, QStringLiteral("10.0.0.%1").arg(qHash(QString(name)) % 200 + 1), 443, PingStatus::result(result));
  s.serverLatencyMs = serverLatency;
  s.displayId = displayId;
  s.latencyMinMs = minMs;
  return s;
}

struct RecommendRow {
  const char* name;
  std::vector<Server> nodes;
  const char* expected;  // nullptr: none
};

// The nodes are tried as a single group, so their order in the row is the list order that settles
// a full tie.
class Recommendation : public testing::TestWithParam<RecommendRow> {};

TEST_P(Recommendation, LowestLocalLegThenLowerDisplayIdThenFirst) {
  const auto picked = NodeListViewModel::recommendedServer({groupOf(GetParam().nodes)});
  if (!GetParam().expected) {
    EXPECT_FALSE(picked.has_value());
  } else {
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->name, GetParam().expected);
  }
}

Server unmeasured(const char* name) {
  // Has an address and a service latency, so the absent ping result alone rules it out.
  Server s = measuredNode(name, 0, 10, 1);
  s.pingStatus = PingStatus::unavailable();
  return s;
}

Server withoutAddress(const char* name) {
  // Its local leg of 5 - 1 = 4 would be a good score, so only the missing address can rule it out.
  Server s = measuredNode(name, 5, 1, 1);
  s.ip.clear();
  return s;
}

// In the first row the legs are 100 - 40 = 60 and 60 - 30 = 30, so b wins. In the second, 10 - 50
// = -40 is raised to 1 and ties with 31 - 30 = 1, which leaves it to the lower display id, 3
// against 5. A node without a display id loses a tie even to id 900, and one without a service
// latency is passed over however fast it answers.
INSTANTIATE_TEST_SUITE_P(
    Rows, Recommendation,
    testing::Values(
        RecommendRow{"lowestScoreWins", {measuredNode("a", 100, 40, 1), measuredNode("b", 60, 30, 2)}, "b"},
        RecommendRow{"scoreIsAtLeastOne", {measuredNode("a", 10, 50, 5), measuredNode("b", 31, 30, 3)}, "b"},
        RecommendRow{"tieGoesToLowerDisplayId", {measuredNode("a", 50, 20, 9), measuredNode("b", 40, 10, 2)}, "b"},
        RecommendRow{"missingDisplayIdCountsHighest",
                     {measuredNode("a", 50, 20, std::nullopt), measuredNode("b", 40, 10, 900)},
                     "b"},
        RecommendRow{"fullTieKeepsTheFirst", {measuredNode("a", 50, 20, 4), measuredNode("b", 50, 20, 4)}, "a"},
        RecommendRow{
            "noServerLatencyNeverPicked", {measuredNode("a", 5, std::nullopt, 1), measuredNode("b", 90, 10, 2)}, "b"},
        RecommendRow{
            "noCandidates", {unmeasured("a"), withoutAddress("b"), measuredNode("c", 5, std::nullopt, 1)}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

class NodeListTest : public testing::Test, public NodeListRig {};

TEST_F(NodeListTest, AutoRouteUsesTheLowestSampleFirstAndKeepsTheEarlierOnATie) {
  // These endpoints carry no service latency, which the recommendation needs, so the automatic
  // route has to choose from the measured values alone.
  load({endpoint(1, "", "10.0.0.1", 443), endpoint(2, "", "10.0.0.2", 443), endpoint(3, "", "10.0.0.3", 443)});
  const ReferenceDate at = ReferenceDate::fromDateTime(clock.now());
  // The first number is the result shown, the second the lowest sample: 30 beats 50 although 70 is
  // shown against 60.
  nodes->applyLatencyResults({{"10.0.0.1:443", LatencyOutcome::valued(60, 50)},
                              {"10.0.0.2:443", LatencyOutcome::valued(70, 30)},
                              {"10.0.0.3:443", LatencyOutcome::unavailable()}},
                             at);
  EXPECT_EQ(nodes->autoRouteServer()->ip, "10.0.0.2") << "its shown result is higher but its lowest sample is lower";
  nodes->applyLatencyResults({{"10.0.0.1:443", LatencyOutcome::valued(40, 30)}}, at);
  EXPECT_EQ(nodes->autoRouteServer()->ip, "10.0.0.1") << "equal values: the earlier in the list";
}

TEST_F(NodeListTest, SelectionIsStoredAsIpColonPortWithIPv6Unbracketed) {
  // Switched off so that no recommendation takes the place of the node picked by hand.
  nodes->setSmartRecommend(false);
  load({endpoint(1, "", "2001:db8::7", 8443), endpoint(2, "", "10.0.0.2", 443)});
  nodes->selectServer(nodes->servers()[0]);
  // The port follows the last colon, so an IPv6 address needs no brackets here. Changing this form
  // would lose the selection users have stored.
  EXPECT_EQ(settings.text(AppSettings::Key::nodeSelected), std::optional<QString>("2001:db8::7:8443"));
  EXPECT_EQ(nodes->latencyStore().recent().value(0), "[2001:db8::7]:8443") << "the latency key keeps its brackets";
  // The new view model finds its list in the cache the load wrote, and looks up the stored
  // selection in it.
  makeNodes();
  ASSERT_TRUE(nodes->selectedServer().has_value()) << "restored from the stored list at start";
  EXPECT_EQ(nodes->selectedServer()->ip, "2001:db8::7");

  // A reload without the stored node leaves nothing selected (smart recommendation off).
  load({endpoint(2, "", "10.0.0.2", 443)});
  EXPECT_FALSE(nodes->selectedServer().has_value());
}

TEST_F(NodeListTest, SmartRecommendReadsBackAsABooleanAndStartsOnWhenAbsent) {
  EXPECT_TRUE(nodes->smartRecommendEnabled());
  nodes->setSmartRecommend(false);
  // Read as an optional, so a stored false is told apart from a key that was never written.
  EXPECT_EQ(settings.optionalBool(AppSettings::Key::nodeSmartRecommend), std::optional<bool>(false));
  makeNodes();
  EXPECT_FALSE(nodes->smartRecommendEnabled());
}

TEST_F(NodeListTest, AHandPickedNodeGivesWayToTheRecommendationAtTheNextResult) {
  // Both nodes have a service latency but no ping result yet, so there is nothing to recommend and
  // the pick below stands.
  load({endpoint(1, "", "10.0.0.1", 443, 10), endpoint(2, "", "10.0.0.2", 443, 10)});
  nodes->selectServer(nodes->servers()[0]);
  EXPECT_EQ(nodes->selectedServer()->ip, "10.0.0.1");
  EXPECT_TRUE(nodes->smartRecommendEnabled()) << "picking does not switch it off";
  nodes->applyLatencyResults({{"10.0.0.2:443", LatencyOutcome::valued(20, 18)}},
                             ReferenceDate::fromDateTime(clock.now()));
  EXPECT_EQ(nodes->selectedServer()->ip, "10.0.0.2");
  EXPECT_EQ(settings.text(AppSettings::Key::nodeSelected), std::optional<QString>("10.0.0.1:443"))
      << "the recommendation is not stored";
  nodes->applyLatencyResults({}, ReferenceDate::fromDateTime(clock.now()));
  EXPECT_EQ(nodes->selectedServer()->ip, "10.0.0.2") << "an empty table changes nothing";
}

TEST_F(NodeListTest, SuccessfulLoadsAreCachedAndTheCacheShowsAtTheNextStartWithItsLatency) {
  load({endpoint(1, "RJTT", "10.0.0.1", 443)});
  nodes->applyLatencyResults({{"10.0.0.1:443", LatencyOutcome::valued(33, 30)}},
                             ReferenceDate::fromDateTime(clock.now()));
  nodes->saveNodeGroupsCache();
  makeNodes();
  ASSERT_EQ(nodes->servers().size(), 1u);
  EXPECT_EQ(nodes->servers()[0].pingStatus, PingStatus::result(33));
  EXPECT_EQ(nodes->servers()[0].latencyMinMs, std::optional<std::int64_t>(30));

  settings.setData(AppSettings::Key::nodeListCache, "not json");
  makeNodes();
  // Without a readable cache the view model begins with the mock servers, the same as on a first
  // start.
  EXPECT_EQ(nodes->servers().size(), Server::mockServers().size()) << "an unreadable cache is ignored";
}

TEST_F(NodeListTest, AFailedLoadKeepsTheListAndStopsTheRefreshTimer) {
  load({endpoint(1, "", "10.0.0.1", 443)});
  ASSERT_TRUE(nodes->isNodeRefreshTimerRunning());
  // Copied before the failure, to show that only a successful load moves this time.
  const QDateTime fetched = *nodes->lastNodesFetchAt();
  nodeService->fail = true;
  // Past the 120 s that refreshNodesTask keeps between loads, so the retry below goes through, but
  // short of the 300 s at which the timer would load by itself.
  clock.advance(200s);
  await(nodes->loadNodes(QStringLiteral("tok2"), false));
  EXPECT_TRUE(nodes->nodeLoadFailed());
  EXPECT_EQ(nodes->nodeLoadError(), std::optional<QString>(qtTrId("vpn.nodeLoadError")));
  EXPECT_FALSE(nodes->isNodeRefreshTimerRunning());
  EXPECT_EQ(nodes->servers().size(), 1u);
  EXPECT_EQ(*nodes->lastNodesFetchAt(), fetched);
  EXPECT_EQ(nodes->lastNodeToken(), std::optional<QString>("tok2")) << "kept for the picker's retry";
  nodeService->fail = false;
  // Takes no token of its own and uses the one the failed load left behind.
  await(nodes->refreshNodesTask());
  EXPECT_FALSE(nodes->nodeLoadFailed());
  EXPECT_FALSE(nodes->nodeLoadError().has_value());
}

TEST_F(NodeListTest, RefreshWaitsTwoMinutesAfterTheLastLoadAndTheTimerCountsFromEachLoad) {
  load({endpoint(1, "", "10.0.0.1", 443)});
  ASSERT_EQ(nodeService->tokens.size(), 1);
  // One second short of the spacing; the second step below reaches exactly 120 s, which is enough.
  clock.advance(119s);
  await(nodes->refreshNodesTask());
  EXPECT_EQ(nodeService->tokens.size(), 1) << "within 120 s of the last load";
  clock.advance(1s);
  await(nodes->refreshNodesTask());
  EXPECT_EQ(nodeService->tokens.size(), 2);
  // That load restarted the 300 s timer: it fires 300 s after it, not after the first load.
  clock.advance(299s);
  // This is 419 s after the first load, so a timer still counting from there would have fired by
  // now.
  EXPECT_EQ(nodeService->tokens.size(), 2);
  clock.advance(1s);
  // The timer's load starts through the event loop, so it has to be waited for.
  ASSERT_TRUE(waitUntil([&] { return nodeService->tokens.size() == 3; }));
}

TEST_F(NodeListTest, LogoutClearsSelectionCachesAndTokenButKeepsTheList) {
  // Set to the value that is not the default, so the return to true after logout can be seen.
  nodes->setSmartRecommend(false);
  load({endpoint(1, "", "10.0.0.1", 443)});
  nodes->selectServer(nodes->servers()[0]);
  nodes->applyLatencyResults({{"10.0.0.1:443", LatencyOutcome::valued(33, 30)}},
                             ReferenceDate::fromDateTime(clock.now()));
  nodes->clearOnLogout();
  EXPECT_FALSE(nodes->selectedServer().has_value());
  EXPECT_TRUE(nodes->smartRecommendEnabled());
  // The keys are removed and not written back with default values, so the next start is like one
  // without any stored choice.
  for (auto key : {AppSettings::Key::nodeSmartRecommend, AppSettings::Key::nodeSelected,
                   AppSettings::Key::nodeListCache, AppSettings::Key::nodeLatencyCache})
    EXPECT_FALSE(settings.contains(key)) << AppSettings::spec(key).name;
  EXPECT_FALSE(nodes->lastNodeToken().has_value());
  EXPECT_FALSE(nodes->lastNodesFetchAt().has_value());
  EXPECT_FALSE(nodes->isNodeRefreshTimerRunning());
  ASSERT_EQ(nodes->servers().size(), 1u);
  EXPECT_EQ(nodes->servers()[0].pingStatus, PingStatus::result(33)) << "the list keeps its last latency";
}

TEST_F(NodeListTest, ALoadStillRunningAtLogoutAppliesItsReplyInFull) {
  // The fetch answers only once the test lets it: hold it with a service that suspends.
  struct SlowService final : NodeServiceProtocol {
    // Suspends until the gate fires, which keeps the load open for as long as the test wants.
    QCoro::Task<EndpointsResponse> getEndpoints(QString) override {
      co_await qCoro(&gate, &QTimer::timeout);
      co_return reply;
    }
    QTimer gate;
    EndpointsResponse reply;
  };
  auto slow = std::make_shared<SlowService>();
  slow->reply.groups = {EndpointGroup{"JP", {endpoint(1, "", "10.0.0.1", 443)}}};
  nodeService = nullptr;
  // The fixture's service is a FakeNodeService; build one view model on the slow one instead.
  NodeListViewModel model(NodeListViewModel::Dependencies{.nodeService = slow,
                                                          .pingService = nullptr,
                                                          .latencyMeasurer = measurer,
                                                          .latencyStore = nullptr,
                                                          .defaults = settings,
                                                          .clock = clock,
                                                          .language = {}});
  // A QCoro task runs at once up to its first suspension, so the fetch is already under way when
  // the logout comes.
  auto loading = model.loadNodes(QStringLiteral("tok"), true);
  // Does not cancel the load: when the reply comes, it writes the list cache and starts the
  // refresh timer again.
  model.clearOnLogout();
  // Started only now, so the reply cannot come before the logout.
  slow->gate.setSingleShot(true);
  slow->gate.start(0);  // the reply comes in after the logout
  ASSERT_TRUE(waitUntil([&] { return model.servers().size() == 1; }));
  EXPECT_TRUE(settings.contains(AppSettings::Key::nodeListCache));
  EXPECT_TRUE(model.isNodeRefreshTimerRunning());
}

TEST_F(NodeListTest, PrefetchMeasuresTheSelectionThenRecentNodesAtMostTenSkippingFreshOnes) {
  std::vector<EndpointInfo> endpoints;
  for (int i = 1; i <= 12; ++i)
    endpoints.push_back(endpoint(i, "", qPrintable(QStringLiteral("10.0.0.%1").arg(i)), 443));
  load(endpoints);
  // Noted from 12 down to 1, so 1 ends in front, and the cap of ten drops 12 and 11.
  for (int i = 12; i >= 1; --i) nodes->latencyStore().noteSelected(QStringLiteral("10.0.0.%1:443").arg(i));
  // Recent is now 10.0.0.1 .. 10.0.0.10 (most recent first); 10.0.0.2 was measured a moment ago.
  nodes->latencyStore().record(LatencyOutcome::valued(5, 5), "10.0.0.2:443", ReferenceDate::fromDateTime(clock.now()));
  nodes->setSmartRecommend(false);
  measurer->hold();  // the prefetch of the selection below stays pending: nothing else gets fresh
  nodes->selectServer(nodes->servers()[11]);  // 10.0.0.12, now at the front of recent too

  const auto keys = [](const std::vector<LatencyTarget>& targets) {
    QStringList out;
    for (const auto& t : targets) out << t.key();
    return out;
  };
  EXPECT_EQ(keys(nodes->latencyPrefetchTargets(false)),
            (QStringList{"10.0.0.12:443", "10.0.0.1:443", "10.0.0.3:443", "10.0.0.4:443", "10.0.0.5:443",
                         "10.0.0.6:443", "10.0.0.7:443", "10.0.0.8:443", "10.0.0.9:443"}));
  // With force the fresh node is measured as well, which makes exactly the ten allowed.
  EXPECT_EQ(keys(nodes->latencyPrefetchTargets(true)),
            (QStringList{"10.0.0.12:443", "10.0.0.1:443", "10.0.0.2:443", "10.0.0.3:443", "10.0.0.4:443",
                         "10.0.0.5:443", "10.0.0.6:443", "10.0.0.7:443", "10.0.0.8:443", "10.0.0.9:443"}));
}

TEST_F(NodeListTest, NoProbeWhileAConnectionIsActiveAndOfflineEveryNodeIsUnavailable) {
  load({endpoint(1, "", "10.0.0.1", 443)});
  nodes->selectServer(nodes->servers()[0]);
  // Picking a node starts a prefetch of its own. Waiting for it here makes it call one of the two
  // counted at the end.
  ASSERT_TRUE(waitUntil([&] { return measurer->finished() == 1; }));
  nodes->setConnectionActive(true);
  // Even a forced prefetch is refused while a connection is active.
  nodes->prefetchLatency(true);
  nodes->setConnectionActive(false);
  nodes->setOffline(true);
  nodes->prefetchLatency(true);
  // Checked without waiting: the marking happens inside the call.
  EXPECT_EQ(nodes->servers()[0].pingStatus, PingStatus::unavailable()) << "offline: marked, not probed";
  nodes->setOffline(false);
  nodes->prefetchLatency(true);
  // Had the refused prefetches started, they would have run before this one.
  ASSERT_TRUE(waitUntil([&] { return measurer->finished() == 2; }));
  // One call for the pick and one after coming back online; neither refused prefetch reached the
  // measurer.
  EXPECT_EQ(measurer->callCount(), 2);
}

TEST_F(NodeListTest, FullTestsAreSpacedTwoMinutesUnlessForced) {
  // The first two nodes have the same address and port, so three nodes make two targets.
  load({endpoint(1, "", "10.0.0.1", 443), endpoint(2, "", "10.0.0.1", 443), endpoint(3, "", "10.0.0.2", 443)});
  ASSERT_TRUE(nodes->runFullSpeedTest(false, true));
  ASSERT_TRUE(waitUntil([&] { return measurer->callCount() >= 1; }));
  EXPECT_EQ(measurer->call(measurer->callCount() - 1).size(), 2u) << "each address once";
  clock.advance(119s);
  // One second too early, so it is refused; the first argument of the next call overrides the
  // spacing.
  EXPECT_FALSE(nodes->runFullSpeedTest(false, false));
  EXPECT_TRUE(nodes->runFullSpeedTest(true, false));
  // A full two minutes after the forced test too, so it makes no difference which of the two the
  // spacing counts from.
  clock.advance(120s);
  EXPECT_TRUE(nodes->runFullSpeedTest(false, false));
}

TEST_F(NodeListTest, PerResultAndBatchApplicationsReachTheListAndTheCache) {
  load({endpoint(1, "", "10.0.0.1", 443), endpoint(2, "", "10.0.0.2", 443)});
  measurer->outcomes = {{"10.0.0.1:443", LatencyOutcome::valued(44, 40)}};
  ASSERT_TRUE(nodes->runFullSpeedTest(false, false));
  // Waits for the failing node, the later one in the list, before the first one is looked at.
  ASSERT_TRUE(waitUntil([&] { return nodes->servers()[1].pingStatus == PingStatus::unavailable(); }));
  EXPECT_EQ(nodes->servers()[0].pingStatus, PingStatus::result(44));
  EXPECT_EQ(nodes->servers()[0].latencyMinMs, std::optional<std::int64_t>(40));
  // A failure is dated as well, since its age decides when the node is due again.
  EXPECT_EQ(nodes->servers()[1].latencyMeasuredAt,
            std::optional<ReferenceDate>(ReferenceDate::fromDateTime(clock.now())));
  EXPECT_EQ(nodes->latencyStore().entries().at("10.0.0.1:443").displayMs, std::optional<std::int64_t>(44));
  // The entry has to exist, or at() throws; it just holds no number.
  EXPECT_FALSE(nodes->latencyStore().entries().at("10.0.0.2:443").displayMs.has_value());
}

// A full round over a node list at its cap: the results that arrive together are saved in one go
// (saving the whole map per result wrote about a hundred megabytes for one round), what is saved
// holds every result, and a result recorded just before quitting is saved on the way out.
TEST_F(NodeListTest, ARoundOfTwoThousandResultsSavesTheCacheOnceAndLosesNothing) {
  constexpr int count = 2000;
  std::vector<EndpointInfo> endpoints;
  for (int i = 0; i < count; ++i) {
    // One address with ports 20000 to 21999, which gives 2000 different keys.
    endpoints.push_back(endpoint(i + 1, "", "10.0.0.1", 20000 + i));
    // Every third node cannot be reached; the others answer in 1 to 997 ms.
    if (i % 3 != 0) measurer->outcomes.emplace(hostPort("10.0.0.1", 20000 + i), LatencyOutcome::valued(i % 997 + 1, 1));
  }
  load(std::move(endpoints));
  drainMainQueue();  // what the load's prefetch saved is not this round's

  // Saves are counted by their debug lines, so the category has to be on before the round starts.
  QLoggingCategory::setFilterRules(QStringLiteral("tivolan.settings.debug=true"));
  // Puts the rules back on every way out, including an ASSERT that returns early, so later tests
  // don't run with them.
  const auto rules = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
  // Capturing starts after the load, so its own saves are not counted.
  const LogCapture log;
  // Each change of the list orders all of it again for the picker: once for the round, not once
  // per result (which grew with the square of the list).
  int orderings = 0;
  QObject::connect(nodes.get(), &NodeListViewModel::serverGroupsChanged, [&] { ++orderings; });
  ASSERT_TRUE(nodes->runFullSpeedTest(true, false));
  ASSERT_TRUE(waitUntil([&] { return measurer->finished() == 1; }));
  // The measurer being done is not enough: the list update and the save are queued and run here.
  drainMainQueue();
  EXPECT_EQ(orderings, 1) << "the results of one pass of the event loop, ordered once";
  const QStringList writes = log.linesContaining(QStringLiteral("set node.latency.cache"));
  qint64 bytes = 0;
  // Takes the number between the first "<" and the next space; a line without one adds 0. The sum
  // is used only in the failure message.
  for (const QString& line : writes) bytes += line.section(u'<', 1).section(u' ', 0, 0).toLongLong();
  EXPECT_EQ(writes.size(), 1) << "one batch of results, one save; the round saved " << bytes << " bytes";

  // With nothing stored this parses an empty object, so the size check fails plainly instead of
  // the parser throwing.
  const auto stored = nlohmann::json::parse(settings.data(AppSettings::Key::nodeLatencyCache).value_or("{}"));
  ASSERT_EQ(stored.size(), static_cast<std::size_t>(count));
  // Counted instead of expected one by one, so a broken save gives one failure and not up to 2000.
  int wrong = 0;
  for (int i = 0; i < count; ++i) {
    const auto& entry = stored.at(hostPort("10.0.0.1", 20000 + i).toStdString());
    const bool valued = entry.contains("displayMs");
    // An entry is wrong if it has a number where the node could not be reached, lacks one where it
    // could, or holds another number. For i = 1000 the node answers and 1000 % 997 + 1 = 4 is
    // expected.
    if (valued != (i % 3 != 0) || (valued && entry.at("displayMs") != i % 997 + 1)) ++wrong;
  }
  EXPECT_EQ(wrong, 0) << "stored entries that differ from the round's results";

  // Quitting right after a result: the store goes with the view model, before the event loop runs.
  nodes->applyLatencyResults({{hostPort("10.0.0.1", 20000), LatencyOutcome::valued(7, 6)}},
                             ReferenceDate::fromDateTime(clock.now()));
  // The main queue has not run since the last result, so only the destruction of the store can
  // save it.
  nodes.reset();
  // The second AppSettings reads the file, so the values have to be written out first.
  settings.sync();
  const AppSettings reopened(dir.filePath(QStringLiteral("settings.ini")));
  const auto kept = nlohmann::json::parse(reopened.data(AppSettings::Key::nodeLatencyCache).value_or("{}"));
  EXPECT_EQ(kept.size(), static_cast<std::size_t>(count));
  // Port 20000 is i = 0, unavailable in the round, so a 7 can only come from the last result. The
  // full count above shows that the late save did not drop the others.
  EXPECT_EQ(kept.value("10.0.0.1:20000", nlohmann::json()).value("displayMs", 0), 7);
}

// Results that arrive in one pass of the event loop reach the cache at once and the list together
// when the pass ends; a change to every node's latency made in that pass (the network gone) comes
// after them, as it came.
TEST_F(NodeListTest, ResultsOfOnePassReachTheListTogetherAndBeforeLaterChanges) {
  load({endpoint(1, "", "10.0.0.1", 443, 10), endpoint(2, "", "10.0.0.2", 443, 10),
        endpoint(3, "", "10.0.0.3", 443, 10)});
  // Runs what the load left queued, so it is not counted as an ordering below.
  drainMainQueue();
  // With a service latency of 10 each, the local legs are 80, 10 and 40, so the order is second,
  // third, first.
  measurer->outcomes = {{"10.0.0.1:443", LatencyOutcome::valued(90, 90)},
                        {"10.0.0.2:443", LatencyOutcome::valued(20, 20)},
                        {"10.0.0.3:443", LatencyOutcome::valued(50, 50)}};
  int orderings = 0;
  QObject::connect(nodes.get(), &NodeListViewModel::serverGroupsChanged, [&] { ++orderings; });
  // The group's rows as the picker lists them.
  const auto shown = [&] {
    QStringList rows;
    const ServerListModel* group = nodes->serverGroupsModel()->serversAt(0);
    for (int i = 0; i < group->count(); ++i) {
      const Server server = group->get(i).value<Server>();
      // A node without a result shows as "-", whether it is still being tested or unavailable.
      rows << server.ip + (server.pingStatus.isResult() ? QStringLiteral(" %1").arg(server.pingStatus.value())
                                                        : QStringLiteral(" -"));
    }
    return rows;
  };

  // Lets two results through and holds the third, so a pass can end in the middle of a round.
  measurer->holdAfter(2);
  ASSERT_TRUE(nodes->runFullSpeedTest(true, false));
  EXPECT_EQ(orderings, 0) << "two results in, the pass not over yet";
  // The store already has what the list doesn't show yet: results are recorded one by one and
  // applied to the list together.
  EXPECT_TRUE(nodes->latencyStore().entries().contains(QStringLiteral("10.0.0.2:443")));
  drainMainQueue();
  EXPECT_EQ(orderings, 1);
  // The third node has no number yet and therefore comes last.
  EXPECT_EQ(shown(), (QStringList{"10.0.0.2 20", "10.0.0.1 90", "10.0.0.3 -"}));
  EXPECT_EQ(nodes->selectedServer()->ip, "10.0.0.2") << "the recommendation follows the batch";
  measurer->open();
  ASSERT_TRUE(waitUntil([&] { return measurer->finished() == 1; }));
  EXPECT_EQ(shown(), (QStringList{"10.0.0.2 20", "10.0.0.3 50", "10.0.0.1 90"}));

  // Two results arrive, and the network goes in the same pass: every node ends unavailable.
  measurer->holdAfter(2);
  // Forced, because the clock has not moved since the round before.
  ASSERT_TRUE(nodes->runFullSpeedTest(true, false));
  // The two results are still waiting to be applied. They have to go in before this mark, or two
  // nodes would show a latency with the network gone.
  nodes->markAllLatencyUnavailable();
  drainMainQueue();
  // With no numbers left the rows are back in the order of the load.
  EXPECT_EQ(shown(), (QStringList{"10.0.0.1 -", "10.0.0.2 -", "10.0.0.3 -"}));
  // The held round is let go and waited for, so it is over before the fixture is torn down.
  measurer->open();
  ASSERT_TRUE(waitUntil([&] { return measurer->finished() == 2; }));
}

}  // namespace

namespace {

class PickerBoundary : public testing::Test, public NodeListRig {};

TEST_F(PickerBoundary, ThePickersValuesReachTheListAndTheModelsFollowInPlace) {
  // Before any load the models already show the mock servers.
  EXPECT_EQ(nodes->serversModel()->count(), static_cast<int>(Server::mockServers().size()));
  load({endpoint(1, "", "10.0.0.1", 443), endpoint(2, "", "10.0.0.2", 443)});
  EXPECT_EQ(nodes->serverGroupsModel()->count(), 1);
  EXPECT_EQ(nodes->serversModel()->count(), 2);

  // The picker hands back a Server value and a group's upper-case uuid text.
  nodes->setSmartRecommend(false);
  // QML passes a variant, so this goes through the overload that unpacks a Server from it.
  nodes->selectServer(QVariant::fromValue(nodes->servers()[1]));
  ASSERT_TRUE(nodes->selectedServer().has_value());
  EXPECT_EQ(nodes->selectedServer()->ip, "10.0.0.2");
  EXPECT_EQ(nodes->selectedServerForView().value<Server>().ip, "10.0.0.2");
  // The same form in which the models give out uuids, so the text from a row can be handed
  // straight back.
  const QString uuid = nodes->serverGroups()[0].id.toString(QUuid::WithoutBraces).toUpper();
  nodes->toggleGroupExpansion(uuid);
  EXPECT_TRUE(nodes->serverGroups()[0].isExpanded);
  EXPECT_TRUE(nodes->serverGroupsModel()
                  ->data(nodes->serverGroupsModel()->index(0), ServerGroupListModel::isExpandedRole)
                  .toBool());

  // A latency result changes the row in place: no reset.
  int resets = 0;
  // Connected after the load, so it counts only what the latency result does. A reset would make a
  // view build all its delegates again.
  QObject::connect(nodes->serversModel(), &QAbstractItemModel::modelReset, [&] { ++resets; });
  nodes->applyLatencyResults({{"10.0.0.1:443", LatencyOutcome::valued(33, 30)}},
                             ReferenceDate::fromDateTime(clock.now()));
  EXPECT_EQ(resets, 0);
  EXPECT_EQ(nodes->serversModel()->get(0).value<Server>().pingStatus, PingStatus::result(33));
}

}  // namespace
