// The network notices on a fake network path and a fake clock: which changes become notices, what
// is announced for the node list, and how long a notice shows.
#include "Connection/NetworkMonitor.h"
#include "Connection/NetworkNoticeViewModel.h"
#include "Platform/fake/FakeClock.h"
#include "Platform/fake/FakeNetworkPathMonitor.h"

#include "support/DrainMainQueue.h"
#include "support/QtPrinters.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

const NetworkPath wifi{true, true, false};
const NetworkPath cellular{true, false, true};
const NetworkPath wired{true, false, false};
const NetworkPath offline{false, false, false};

struct NoticeFixture {
  NoticeFixture() {
    auto made = std::make_unique<FakeNetworkPathMonitor>();
    path = made.get();
    network = std::make_unique<NetworkNoticeViewModel>(std::move(made), clock);
    drainMainQueue();
    QObject::connect(network.get(), &NetworkNoticeViewModel::networkToastChanged, [this] {
      if (network->networkToast()) notices << network->networkToast()->text;
    });
  }

  FakeClock clock;
  FakeNetworkPathMonitor* path = nullptr;
  std::unique_ptr<NetworkNoticeViewModel> network;
  QStringList notices;  // every notice shown, in order
};

struct NoticeRow {
  const char* name;
  std::vector<NetworkPath> paths;
  const char* textId;  // nullptr: no notice
};

class NetworkNotices : public testing::TestWithParam<NoticeRow>, public NoticeFixture {};

TEST_P(NetworkNotices, ChangesOfTheNetworkBecomeNotices) {
  for (const NetworkPath& change : GetParam().paths) {
    path->deliver(change);
    drainMainQueue();
  }
  if (GetParam().textId) {
    ASSERT_TRUE(network->networkToast().has_value());
    EXPECT_EQ(network->networkToast()->text, qtTrId(GetParam().textId));
    EXPECT_EQ(network->networkToast()->type, ToastType::networkWarning);
  } else {
    EXPECT_FALSE(network->networkToast().has_value());
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, NetworkNotices,
                         testing::Values(NoticeRow{"wifiToCellular", {cellular}, "network.usingCellular"},
                                         NoticeRow{"cellularToWifi", {cellular, wifi}, "network.usingWifi"},
                                         NoticeRow{
                                             "cellularToWiredCountsAsWifi", {cellular, wired}, "network.usingWifi"},
                                         NoticeRow{"wiredToWifiShowsNothing", {wired, wifi}, nullptr},
                                         NoticeRow{"lost", {offline}, "network.lost"},
                                         NoticeRow{"restored", {offline, wired}, "network.restored"}),
                         [](const auto& info) { return std::string(info.param.name); });

class NetworkNoticeViewModelTest : public testing::Test, public NoticeFixture {};

// Changes that come faster than the main loop turns are each judged by the network before them as
// it was at that change: the way back from no network is told (and announced for the node list)
// even when a move to cellular follows within the same pass.
TEST_F(NetworkNoticeViewModelTest, ChangesInOnePassAreEachJudgedByTheNetworkBeforeThem) {
  QSignalSpy lost(network.get(), &NetworkNoticeViewModel::networkLost);
  QSignalSpy restored(network.get(), &NetworkNoticeViewModel::networkRestored);
  path->deliver(offline);
  path->deliver(wifi);
  path->deliver(cellular);
  drainMainQueue();
  EXPECT_EQ(notices,
            (QStringList{qtTrId("network.lost"), qtTrId("network.restored"), qtTrId("network.usingCellular")}));
  EXPECT_EQ(lost.count(), 1);
  EXPECT_EQ(restored.count(), 1) << "the node list is measured again";
}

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

}  // namespace
