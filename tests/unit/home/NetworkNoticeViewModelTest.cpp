// The network notices on a fake network path and a fake clock: which changes become notices, how
// long one shows, and what the node list does when the network goes and comes back.
#include "Connection/NetworkMonitor.h"

#include "HomeFakes.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// GoogleTest builds a new object for each test, so every case starts with view models freshly made
// and connected by HomeFixture's default constructor.
class NetworkNoticeViewModelTest : public testing::Test, public HomeFixture {};

struct NoticeRow {
  const char* name;
  // Delivered in order to a newly built fixture; only the notice standing after the last one is
  // compared.
  std::vector<NetworkPath> paths;
  const char* textId;  // nullptr: no notice
};

class NetworkNotices : public testing::TestWithParam<NoticeRow>, public HomeFixture {};

TEST_P(NetworkNotices, ChangesOfTheNetworkBecomeNotices) {
  for (const NetworkPath& path : GetParam().paths) {
    // Draining after each delivery lets the queued work of one change finish before the next path
    // arrives, so a two-step row is seen as two changes.
    networkPath->deliver(path);
    drainMainQueue();
  }
  if (GetParam().textId) {
    ASSERT_TRUE(network->networkToast().has_value());
    // The fake clock stands still here, so an earlier notice cannot run out by itself: in the
    // "restored" row the second path has to replace the "lost" text.
    EXPECT_EQ(network->networkToast()->text, qtTrId(GetParam().textId));
  } else {
    // With no time passing, a notice raised by either step would still be standing, so this covers
    // the whole sequence.
    EXPECT_FALSE(network->networkToast().has_value());
  }
}

// The second flag is set only for Wi-Fi and the third only for cellular; wired has a network with
// neither, and offline has no flag set.
const NetworkPath wifi{true, true, false};
const NetworkPath cellular{true, false, true};
const NetworkPath wired{true, false, false};
const NetworkPath offline{false, false, false};

INSTANTIATE_TEST_SUITE_P(Rows, NetworkNotices,
                         testing::Values(NoticeRow{"wifiToCellular", {cellular}, "network.usingCellular"},
                                         NoticeRow{"cellularToWifi", {cellular, wifi}, "network.usingWifi"},
                                         NoticeRow{
                                             "cellularToWiredCountsAsWifi", {cellular, wired}, "network.usingWifi"},
                                         NoticeRow{"wiredToWifiShowsNothing", {wired, wifi}, nullptr},
                                         NoticeRow{"lost", {offline}, "network.lost"},
                                         NoticeRow{"restored", {offline, wired}, "network.restored"}),
                         [](const auto& info) { return std::string(info.param.name); });

// On the clock, the first notice starts at 0 s and the second at 1 s. The first alone would end at
// 3 s, yet one still shows at 3.5 s and is gone at 4 s.
TEST_F(NetworkNoticeViewModelTest, ANoticeLastsThreeSecondsAndANewOneRestartsTheTime) {
  network->showNetworkToast(QStringLiteral("first"));
  clock.advance(1s);
  network->showNetworkToast(QStringLiteral("second"));
  const QUuid second = network->networkToast()->id;
  clock.advance(2500ms);
  ASSERT_TRUE(network->networkToast().has_value()) << "3.5 s after the first, 2.5 s after the second";
  EXPECT_EQ(network->networkToast()->id, second);
  clock.advance(500ms);
  EXPECT_FALSE(network->networkToast().has_value());
}

TEST_F(NetworkNoticeViewModelTest, LosingTheNetworkMarksNodesUnavailableAndItsReturnPrefetchesWithForce) {
  load({endpoint(1, "RJTT", "10.0.0.1", 443), endpoint(2, "RJAA", "10.0.0.2", 443)});
  // Only the first node gets a measurement, stamped with the current fake time so that it counts
  // as fresh when the network returns.
  nodes->applyLatencyResults({{"10.0.0.1:443", LatencyOutcome::valued(50, 40)}},
                             ReferenceDate::fromDateTime(clock.now()));
  nodes->selectServer(nodes->servers()[0]);
  networkPath->deliver(offline);
  drainMainQueue();
  for (const Server& s : nodes->servers()) {
    EXPECT_EQ(s.pingStatus, PingStatus::unavailable());
    EXPECT_FALSE(s.latencyMinMs.has_value());
  }
  EXPECT_TRUE(nodes->latencyStore().entries().at("10.0.0.1:443").displayMs.has_value()) << "the cache stays";
  // The count so far is also the index of the next call, which is how the last check finds the
  // probe made after the return.
  const int calls = measurer->callCount();
  // Even a forced prefetch must start no probe while the path is offline.
  nodes->prefetchLatency(true);
  EXPECT_EQ(measurer->callCount(), calls) << "offline: nothing is probed";
  networkPath->deliver(wifi);
  drainMainQueue();
  // The probe starts asynchronously, so the test waits for it; asserting here keeps the next line
  // from reading a call that was not made.
  ASSERT_TRUE(waitUntil([&] { return measurer->callCount() == calls + 1; }));
  EXPECT_EQ(measurer->call(calls).front().key(), "10.0.0.1:443") << "forced: fresh entries are probed again";
}

}  // namespace
