// The connection view model on a real VPNManager with fake parts and a fake clock: the status
// mirror, the connect road, expiry arming and the usage-report offer.
#include "Common/HostPort.h"
#include "Connection/NetworkMonitor.h"
#include "Home/ExpiryScheduler.h"
#include "Sharing/ShareReportComposer.h"

#include "HomeFakes.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// GoogleTest builds a new fixture for each test, so the manager, the fake clock and the recorded
// analytics start afresh and no test depends on another having run.
class VPNViewModelTest : public testing::Test, public HomeFixture {};

TEST_F(VPNViewModelTest, StatusMirrorArrivesOnePassLateInOrderCurrentValueFirst) {
  // A view model made while the manager is already connecting learns it on the next pass.
  reachConnecting(addressed("HKG 1", "10.0.0.1", 443));
  makeViewModel();
  EXPECT_EQ(vm->status(), VPNStatus::connecting);
  EXPECT_TRUE(vm->isConnecting());

  // The slot is attached after the first value has been checked, so `seen` holds just the two
  // later changes.
  QList<VPNStatus::Value> seen;
  QObject::connect(vm.get(), &VPNViewModel::statusChanged, [&] { seen << vm->statusValue(); });
  manager.setStatus(VPNStatus::connectionFailed);
  manager.setStatus(VPNStatus::disconnected);
  // The manager is already disconnected here, but its changes are queued for the next pass, so the
  // mirror and the button still show connecting.
  EXPECT_EQ(vm->status(), VPNStatus::connecting) << "nothing reaches the mirror in the same pass";
  EXPECT_TRUE(vm->isButtonDisabled());
  drainMainQueue();
  // Queued changes are not folded into the last one: the brief connectionFailed is reported before
  // disconnected, so a view can still react to it.
  EXPECT_EQ(seen, (QList<VPNStatus::Value>{VPNStatus::connectionFailed, VPNStatus::disconnected}));
  EXPECT_FALSE(vm->isConnecting());
}

TEST_F(VPNViewModelTest, SpeedsAreCopiedInTheSamePass) {
  manager.setStatus(VPNStatus::connected);
  // The first sample is the baseline. The second comes one fake second later, so the speeds stand
  // for 2048 and 4096 bytes in one second.
  manager.applyTrafficSample(0, 0);
  clock.advance(1s);
  manager.applyTrafficSample(2048, 4096);
  // Without this check the two comparisons below would also pass if no speed had been worked out.
  // There is no drain before them either: unlike the status, speeds must not wait for the next
  // pass.
  ASSERT_NE(manager.downloadSpeed(), "0 KB/s");
  EXPECT_EQ(vm->uploadSpeed(), manager.uploadSpeed());
  EXPECT_EQ(vm->downloadSpeed(), manager.downloadSpeed());
}

TEST_F(VPNViewModelTest, ConnectDecisionReadsTheManagersOwnStatus) {
  // The mirror still says disconnected, but the manager is connecting: the press disconnects.
  reachConnecting(addressed("HKG 1", "10.0.0.1", 443));
  // No drain has run since the manager began connecting, which makes the mirror stale on purpose.
  // A decision taken from it would try to connect instead of disconnecting.
  ASSERT_EQ(vm->status(), VPNStatus::disconnected);
  vm->toggleConnection();
  EXPECT_EQ(manager.status(), VPNStatus::disconnected);
  ASSERT_EQ(analytics.named("vpn_disconnect_click").size(), 1);
  EXPECT_EQ(analytics.named("vpn_disconnect_click").front().value("source"), "user");
}

TEST_F(VPNViewModelTest, OnConnectedRunsOncePerEntryIntoConnected) {
  int calls = 0;
  QObject::connect(&*vm, &VPNViewModel::connected, [&] { ++calls; });
  // The second call repeats the same status, so it is no new entry into connected and must not
  // raise the signal again.
  manager.setStatus(VPNStatus::connected);
  manager.setStatus(VPNStatus::connected);
  drainMainQueue();
  EXPECT_EQ(calls, 1);
  // The failure leaves connected, which makes the next connected a fresh entry. Both changes are
  // queued before one drain, so this also needs the failure to be delivered in between and not
  // skipped.
  manager.setStatus(VPNStatus::connectionFailed);
  manager.setStatus(VPNStatus::connected);
  drainMainQueue();
  EXPECT_EQ(calls, 2) << "a connection reached after a failure counts again";
}

TEST_F(VPNViewModelTest, FormattedTimePollsEverySecondWhileConnectedAndKeepsItsLastValue) {
  reachConnected(addressed("HKG 1", "10.0.0.1", 443));
  EXPECT_EQ(vm->formattedTime(), "00:00:00");
  // Moving the fake clock is what fires the one-second poll, so the text changes without real
  // waiting: 1 s gives 00:00:01, and 2 s more give 00:00:03.
  clock.advance(1s);
  EXPECT_EQ(vm->formattedTime(), manager.formattedTime());
  EXPECT_EQ(vm->formattedTime(), "00:00:01");
  clock.advance(2s);
  EXPECT_EQ(vm->formattedTime(), "00:00:03");
  // The drain lets the view model see the disconnect and stop polling. The 5 s that follow then
  // leave the text at 00:00:03, so the length of the finished session stays readable.
  manager.disconnect(QStringLiteral("user"));
  drainMainQueue();
  clock.advance(5s);
  EXPECT_EQ(vm->formattedTime(), "00:00:03");
}

// One status per row, with whether a deadline set in that status must start the watch at once.
struct ExpiryRow {
  const char* name;
  VPNStatus managerStatus;  // the manager's own status when the deadline arrives
  bool watches;
};

class ExpiryArming : public testing::TestWithParam<ExpiryRow>, public HomeFixture {};

TEST_P(ExpiryArming, UpdatingTheDeadlineArmsOnlyWhileConnectingOrConnected) {
  manager.setStatus(GetParam().managerStatus);  // the mirror has not seen it: the manager's own counts
  // The deadline lies 30 s ahead and the clock does not move afterwards, so the watch cannot have
  // ended by firing before it is checked.
  vm->updateEntitlementDeadline(EntitlementDeadline{clock.now().addSecs(30), EntitlementExpiryKind::member});
  EXPECT_EQ(vm->expiryScheduler().isWatching(), GetParam().watches);
  // The deadline is kept in every row, also where nothing was armed, because a later entry into
  // connected needs it.
  ASSERT_TRUE(vm->entitlementDeadline().has_value());
}

// The last argument names each case after its row, so a failure reads as "timedOut" and not as an
// index. GoogleTest wants these names unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, ExpiryArming,
                         testing::Values(ExpiryRow{"connected", VPNStatus::connected, true},
                                         ExpiryRow{"connecting", VPNStatus::connecting, true},
                                         ExpiryRow{"disconnected", VPNStatus::disconnected, false},
                                         ExpiryRow{"disconnecting", VPNStatus::disconnecting, false},
                                         ExpiryRow{"failed", VPNStatus::connectionFailed, false},
                                         ExpiryRow{"timedOut", VPNStatus::connectionTimeout, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VPNViewModelTest, ExpirySchedulerFollowsTheStatusAndDisconnectsWhenTheDeadlinePasses) {
  // Set while disconnected, so it is stored but not armed. The deadline is a point in time 20 s
  // from now, not 20 s of connection.
  vm->updateEntitlementDeadline(EntitlementDeadline{clock.now().addSecs(20), EntitlementExpiryKind::member});
  EXPECT_FALSE(vm->expiryScheduler().isWatching()) << "kept for the next entry into connected";
  reachConnected(addressed("HKG 1", "10.0.0.1", 443));
  EXPECT_TRUE(vm->expiryScheduler().isWatching());
  // Going back from connected to connecting must not cancel the watch, or a reconnect would let a
  // session outlive its deadline.
  manager.setStatus(VPNStatus::connecting);
  drainMainQueue();
  EXPECT_TRUE(vm->expiryScheduler().isWatching()) << "connecting leaves it running";
  manager.setStatus(VPNStatus::connected);
  drainMainQueue();
  // 25 s is past the 20 s deadline however much fake time the connect has already used. The
  // manager is disconnected within this call, before any drain.
  clock.advance(25s);
  EXPECT_EQ(manager.status(), VPNStatus::disconnected);
  ASSERT_EQ(analytics.named("vpn_disconnect_click").size(), 1);
  EXPECT_EQ(analytics.named("vpn_disconnect_click").front().value("source"), "memberExpired");
  // The watch ends once the view model has seen the disconnect, which takes one more pass of the
  // queue.
  drainMainQueue();
  EXPECT_FALSE(vm->expiryScheduler().isWatching());
}

TEST_F(VPNViewModelTest, ADeadlineAlreadyPastDisconnectsOnEntryIntoConnected) {
  // The deadline is 5 s in the past, but the manager is disconnected, so nothing happens until the
  // connection is up.
  vm->updateEntitlementDeadline(EntitlementDeadline{clock.now().addSecs(-5), EntitlementExpiryKind::member});
  manager.connect(addressed("HKG 1", "10.0.0.1", 443));
  // These 3 s of fake time bring the connect to its verification. The call count is checked first,
  // because a verification can be resolved only after it was asked for.
  clock.advance(3s);
  ASSERT_TRUE(waitUntil([&] { return vesk.verificationCalls() == 1; }));
  vesk.resolveVerification(1);
  // The expiry follows from entering connected, so the test waits for the recorded disconnect
  // event, which also carries the reason checked below.
  ASSERT_TRUE(waitUntil([&] { return !analytics.named("vpn_disconnect_click").isEmpty(); }));
  EXPECT_EQ(manager.status(), VPNStatus::disconnected);
  EXPECT_EQ(analytics.named("vpn_disconnect_click").front().value("source"), "memberExpired");
}

TEST_F(VPNViewModelTest, LeavingTheWatchedStatesOrClearingTheDeadlineCancelsTheWatch) {
  reachConnected(addressed("HKG 1", "10.0.0.1", 443));
  vm->updateEntitlementDeadline(EntitlementDeadline{clock.now().addSecs(300), EntitlementExpiryKind::member});
  EXPECT_TRUE(vm->expiryScheduler().isWatching());
  // Clearing the deadline acts in the same call, while the manager stays connected.
  vm->updateEntitlementDeadline(std::nullopt);
  EXPECT_FALSE(vm->expiryScheduler().isWatching());
  // Arms the watch again, so that the failure below has something to cancel. This path needs the
  // drain, as the scheduler learns of the status through the queued mirror.
  vm->updateEntitlementDeadline(EntitlementDeadline{clock.now().addSecs(300), EntitlementExpiryKind::member});
  manager.setStatus(VPNStatus::connectionFailed);
  drainMainQueue();
  EXPECT_FALSE(vm->expiryScheduler().isWatching());
}

TEST_F(VPNViewModelTest, ConnectWithOnlyPlaceholdersAsksForANode) {
  // No node list was loaded, so there is nothing to connect to. The press must end in a notice,
  // with no connect and no measurement.
  vm->toggleConnection();
  EXPECT_EQ(manager.status(), VPNStatus::disconnected);
  ASSERT_TRUE(network->networkToast().has_value());
  EXPECT_EQ(network->networkToast()->text, qtTrId("vpn.selectNodeFirst"));
  EXPECT_EQ(network->networkToast()->type, ToastType::networkWarning);
  EXPECT_EQ(measurer->callCount(), 0);
}

TEST_F(VPNViewModelTest, ConnectWithEveryNodeRecentlyUnavailableShowsNodeUnavailableWithoutATest) {
  load({endpoint(1, "RJTT", "10.0.0.1", 443), endpoint(2, "RJAA", "10.0.0.2", 443)});
  // Results are keyed by "ip:port" and stamped with the fake time, which later decides whether
  // they still count as recent.
  nodes->applyLatencyResults(
      {{"10.0.0.1:443", LatencyOutcome::unavailable()}, {"10.0.0.2:443", LatencyOutcome::unavailable()}},
      ReferenceDate::fromDateTime(clock.now()));
  // Loading the list may already have asked for measurements, so the check below compares against
  // this count and not against zero.
  const int calls = measurer->callCount();
  // 200 s later both failures still count as recent: the press answers from them and does not
  // measure again.
  clock.advance(200s);
  vm->toggleConnection();
  EXPECT_EQ(network->networkToast()->text, qtTrId("vpn.nodeUnavailable"));
  EXPECT_EQ(measurer->callCount(), calls);
  EXPECT_EQ(manager.status(), VPNStatus::disconnected);
}

TEST_F(VPNViewModelTest, FirstConnectWithoutMeasurementsRunsTheSpeedTestThenConnectsToTheFastest) {
  load({endpoint(1, "RJTT", "10.0.0.1", 443), endpoint(2, "RJAA", "10.0.0.2", 443)});
  // Let the load's own prefetch (nothing recent, nothing selected) settle.
  drainMainQueue();
  // The faster node is second in the list, so connecting to it shows that the latency decides and
  // not the position.
  measurer->outcomes = {{"10.0.0.1:443", LatencyOutcome::valued(80, 70)},
                        {"10.0.0.2:443", LatencyOutcome::valued(40, 35)}};
  // Holding the measurer freezes the speed test halfway, so the flags, the button and the nodes'
  // testing marks can be checked before any result arrives.
  measurer->hold();
  ASSERT_TRUE(nodes->needsSpeedTestForAutoRoute());
  vm->toggleConnection();
  EXPECT_TRUE(vm->isConnectSpeedTesting());
  EXPECT_TRUE(vm->isAutoRouteSpeedTesting());
  EXPECT_TRUE(vm->isButtonDisabled());
  EXPECT_EQ(vm->buttonText(), qtTrId("vpn.connectingEllipsis"));
  for (const Server& s : nodes->servers()) EXPECT_EQ(s.pingStatus, PingStatus::testing());
  vm->toggleConnection();  // a second press during the test does nothing
  measurer->open();
  ASSERT_TRUE(waitUntil([&] { return manager.status() == VPNStatus::connecting; }));
  // This is the count since the start of the test, so neither the prefetch nor the second press
  // has added a measurement.
  EXPECT_EQ(measurer->callCount(), 1);
  EXPECT_FALSE(vm->isConnectSpeedTesting());
  EXPECT_FALSE(vm->isAutoRouteSpeedTesting());
  ASSERT_TRUE(manager.connectedServer().has_value());
  // 40 ms beats 80 ms, so the connect goes to the second node.
  EXPECT_EQ(manager.connectedServer()->ip, "10.0.0.2");
  EXPECT_FALSE(manager.allTunnel);
}

TEST_F(VPNViewModelTest, ConnectWithinTwoMinutesOfAFullTestGoesStraightToTheRoute) {
  load({endpoint(1, "RJTT", "10.0.0.1", 443)});
  // The full test is started but held, so it counts as recent while no node has a latency yet.
  measurer->hold();
  ASSERT_TRUE(nodes->runFullSpeedTest(false, false));
  const int calls = measurer->callCount();
  // 100 s is inside the two-minute window, so the press must not start another test. With no
  // result there is no route either, which leaves the notice.
  clock.advance(100s);
  vm->toggleConnection();  // no result yet, no route: the notice, no second test
  EXPECT_EQ(network->networkToast()->text, qtTrId("vpn.nodeUnavailable"));
  EXPECT_FALSE(vm->isConnectSpeedTesting());
  EXPECT_EQ(measurer->callCount(), calls);
}

TEST_F(VPNViewModelTest, AHandPickedNodeNamesTheRouteButTheFastestIsTheTarget) {
  load({endpoint(1, "RJTT", "10.0.0.1", 443), endpoint(2, "RJAA", "10.0.0.2", 443)});
  // With the recommendation on, the hand-picked node would not be what names the route.
  nodes->setSmartRecommend(false);
  nodes->applyLatencyResults(
      {{"10.0.0.1:443", LatencyOutcome::valued(90, 90)}, {"10.0.0.2:443", LatencyOutcome::valued(20, 20)}},
      ReferenceDate::fromDateTime(clock.now()));
  nodes->selectServer(nodes->servers()[0]);
  EXPECT_EQ(vm->routeDisplayName(), nodes->servers()[0].name);
  vm->toggleConnection();
  ASSERT_TRUE(manager.connectedServer().has_value());
  EXPECT_EQ(manager.connectedServer()->ip, "10.0.0.2");
}

TEST_F(VPNViewModelTest, RetryFromErrorGoesToTheAutomaticRouteWithoutATest) {
  // A connect without a server fails inside the manager, which sets both the connection error and
  // the node error once the queue has run.
  manager.connect(std::nullopt);  // the manager's own no-node failure
  drainMainQueue();
  ASSERT_TRUE(vm->hasConnectionError());
  ASSERT_TRUE(vm->hasNodeError());
  // The retry skips the speed test that a first press would run. With no list loaded it fails
  // again before the call returns, so no drain is needed before the check.
  vm->retryConnectionFromError();
  EXPECT_EQ(manager.status(), VPNStatus::connectionFailed) << "no measured node: the placeholder fails at once";
  EXPECT_EQ(manager.lastError(), std::optional<QString>(QStringLiteral("请先选择节点")));
  EXPECT_EQ(measurer->callCount(), 0);
  // The manager's status and error are cleared at once, but the view model's flag follows on the
  // next pass.
  vm->dismissConnectionError();
  EXPECT_EQ(manager.status(), VPNStatus::disconnected);
  EXPECT_FALSE(manager.lastError().has_value());
  drainMainQueue();
  EXPECT_FALSE(vm->hasConnectionError());
}

// Under the popup's title: the cause of a refusal (the proxy left alone for a full disk, another
// running Tivolan) while that failure shows; nothing for another failure, nothing once dismissed.
TEST_F(VPNViewModelTest, TheErrorPopupSaysARefusalsCauseUntilItIsDismissed) {
  load({endpoint(1, "", "10.0.0.1", 443)});
  // The fake core refuses the next start with this error, which makes the connect fail with a
  // cause that has a text of its own.
  vesk.startError = VeskProcessError::proxySetupRefused(VeskProcessError::Refusal::proxyHeldByAnotherInstance, "pid 7");
  manager.connect(nodes->servers()[0]);
  drainMainQueue();
  ASSERT_TRUE(vm->hasConnectionError());
  EXPECT_EQ(vm->connectionErrorDetail(), qtTrId("connection.proxyLeftAlone.otherInstance"));
  vm->dismissConnectionError();
  drainMainQueue();
  EXPECT_EQ(vm->connectionErrorDetail(), QString());

  // This error replaces the refusal. The popup shows again, but without a detail line, so the
  // first cause must not linger.
  vesk.startError = VeskProcessError::portNotFound();
  manager.connect(nodes->servers()[0]);
  drainMainQueue();
  ASSERT_TRUE(vm->hasConnectionError());
  EXPECT_EQ(vm->connectionErrorDetail(), QString()) << "no cause the person can act on";
}

// `autoRouteTesting` asks for a held speed test before the status is set, for the one row where
// the status alone does not decide the text.
struct ButtonRow {
  const char* name;
  VPNStatus status;
  bool autoRouteTesting;
  const char* textId;
  bool disabled;
};

class ButtonTexts : public testing::TestWithParam<ButtonRow>, public HomeFixture {};

TEST_P(ButtonTexts, FollowTheMirroredStatus) {
  const ButtonRow& row = GetParam();
  // The manager stays disconnected during this test. The same status gives an enabled
  // "vpn.connectNow" without it and a disabled "vpn.connectingEllipsis" with it.
  if (row.autoRouteTesting) {
    load({endpoint(1, "RJTT", "10.0.0.1", 443)});
    measurer->hold();
    vm->toggleConnection();
    ASSERT_TRUE(vm->isAutoRouteSpeedTesting());
  }
  // The texts follow the mirror, so the drain below must come before they are read.
  manager.setStatus(row.status);
  drainMainQueue();
  EXPECT_EQ(vm->buttonText(), qtTrId(row.textId));
  EXPECT_EQ(vm->isButtonDisabled(), row.disabled);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ButtonTexts,
    testing::Values(ButtonRow{"disconnected", VPNStatus::disconnected, false, "vpn.connectNow", false},
                    ButtonRow{"failed", VPNStatus::connectionFailed, false, "vpn.connectNow", false},
                    ButtonRow{"timedOut", VPNStatus::connectionTimeout, false, "vpn.connectNow", false},
                    ButtonRow{"testingBeforeConnect", VPNStatus::disconnected, true, "vpn.connectingEllipsis", true},
                    ButtonRow{"connecting", VPNStatus::connecting, false, "vpn.connectingEllipsis", true},
                    ButtonRow{"connected", VPNStatus::connected, false, "vpn.disconnect", false},
                    ButtonRow{"disconnecting", VPNStatus::disconnecting, false, "vpn.disconnectingEllipsis", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VPNViewModelTest, RouteNameFallsBackToTheAutomaticRouteAndThenToTheGenericName) {
  // Nothing is picked and nothing is loaded, so the generic name is all that is left.
  nodes->setSmartRecommend(false);
  EXPECT_EQ(vm->routeDisplayName(), qtTrId("vpn.autoRoute"));
  load({endpoint(1, "RJTT", "10.0.0.1", 443)}, "XX-odd");
  // An automatic route exists only once a node has a latency. From then on its region names the
  // route, and "XX-odd" is put into the text as it is.
  nodes->applyLatencyResults({{"10.0.0.1:443", LatencyOutcome::valued(50, 40)}},
                             ReferenceDate::fromDateTime(clock.now()));
  EXPECT_EQ(vm->routeDisplayName(), qtTrId("route.autoRegion").arg("XX-odd"));
}

TEST_F(VPNViewModelTest, TheAuthorizationHookResolvesTheAutomaticRoute) {
  // With no measured node the hook gives no server, and the manager has to cope with that.
  EXPECT_FALSE(manager.resolveServerOnAuthorization().has_value());
  load({endpoint(1, "RJTT", "10.0.0.1", 443)});
  nodes->applyLatencyResults({{"10.0.0.1:443", LatencyOutcome::valued(50, 40)}},
                             ReferenceDate::fromDateTime(clock.now()));
  EXPECT_EQ(manager.resolveServerOnAuthorization()->ip, "10.0.0.1");
  EXPECT_FALSE(network->showNoNetworkDialog());

  // Held weakly: once the view models are gone the hooks do nothing.
  dropViewModels();
  // The manager outlives the view models here, so the hook and the signal below must not reach
  // destroyed objects.
  EXPECT_FALSE(manager.resolveServerOnAuthorization().has_value());
  emit manager.sessionEnded(ConnectionSessionStats{});
}

// --- Usage report after a session ---

struct ReportFixture : HomeFixture {
  // The keychain lives in memory and is shared with the composer, so a user id saved by a test is
  // the one the report is made for.
  ReportFixture() {
    auto backend = std::make_shared<InMemoryKeychainBackend>();
    reportKeychain = std::make_shared<KeychainManager>(QString::fromLatin1(KeychainManager::defaultService), backend);
  }
  // Separate from the constructor, because a view model without a composer is a case of its own.
  void useComposer() {
    composer = std::make_shared<ShareReportComposer>(nullptr, nullptr, reportKeychain, settings, clock,
                                                     [] { return AppLanguage(AppLanguage::english); });
    vm->setShareReportComposer(composer);
  }
  // A session that ends now and began `seconds` ago by the fake clock, so its length is exact:
  // session(900) lasts fifteen minutes.
  ConnectionSessionStats session(int seconds) {
    ConnectionSessionStats stats;
    stats.startedAt = clock.now().addSecs(-seconds);
    stats.endedAt = clock.now();
    return stats;
  }
  std::shared_ptr<KeychainManager> reportKeychain;
  std::shared_ptr<ShareReportComposer> composer;
};

class UsageReport : public testing::Test, public ReportFixture {};

TEST_F(UsageReport, WithoutAComposerNothingIsOffered) {
  // An hour is long enough for a report, so only the lack of a composer holds it back. The week
  // must stay unmarked, or it would be used up without an offer.
  vm->handleSessionEnded(session(3600));
  EXPECT_FALSE(vm->isPreparingShareReport());
  EXPECT_FALSE(settings.number(AppSettings::Key::shareReportLastWeekAnchor, "guest").has_value());
}

TEST_F(UsageReport, ShortSessionsAndSessionsWithoutStartOfferNothing) {
  useComposer();
  // One second below the limit: 899 s offers nothing, while 900 s does in the next test. The
  // default stats after it have no start, so they have no length to judge.
  vm->handleSessionEnded(session(899));
  vm->handleSessionEnded(ConnectionSessionStats{});
  EXPECT_FALSE(vm->isPreparingShareReport());
  EXPECT_FALSE(settings.number(AppSettings::Key::shareReportLastWeekAnchor, "guest").has_value());
}

TEST_F(UsageReport, ALongSessionMarksTheWeekBeforeComposingOncePerAccountAndWeek) {
  await(reportKeychain->save(KeychainManaging::Key::uid, QStringLiteral("u-42")));
  useComposer();
  int preparing = 0;
  bool markedFirst = false;
  QObject::connect(vm.get(), &VPNViewModel::shareReportChanged, [&] {
    // Only notifications during the preparation count, as the signal may also tell of its end or
    // of a changed report.
    if (!vm->isPreparingShareReport()) return;
    ++preparing;
    // Read inside the notification, so it shows the order: had the mark been written after
    // composing began, it would be missing here.
    markedFirst = settings.number(AppSettings::Key::shareReportLastWeekAnchor, "u-42").has_value();
  });
  vm->handleSessionEnded(session(900));
  EXPECT_EQ(preparing, 1);
  EXPECT_TRUE(markedFirst) << "the week is marked before the report is composed";
  ASSERT_TRUE(waitUntil([&] { return !vm->isPreparingShareReport(); }));
  ASSERT_TRUE(vm->shareReport().canConvert<SharePosterModel>());
  EXPECT_EQ(vm->shareReport().value<SharePosterModel>().nodeName, qtTrId("vpn.autoRoute"));

  // Drops the finished report, so that the week's mark alone stands in the way of a second offer.
  vm->setShareReport({});
  vm->handleSessionEnded(session(2000));
  EXPECT_EQ(preparing, 1) << "once per week";
  // Weeks start on Monday: the fake clock's Wednesday 2024-05-01 plus four days is still that
  // week, plus five is the next one.
  clock.advance(std::chrono::hours(24 * 4));
  vm->handleSessionEnded(session(2000));
  EXPECT_EQ(preparing, 1);
  clock.advance(std::chrono::hours(24));
  vm->handleSessionEnded(session(2000));
  EXPECT_EQ(preparing, 2);
  // Lets the second report finish before the fixture it works with is torn down.
  ASSERT_TRUE(waitUntil([&] { return !vm->isPreparingShareReport(); }));
}

TEST_F(UsageReport, WithoutAUserIdTheWeekIsTheGuestsOne) {
  useComposer();
  vm->handleSessionEnded(session(1200));
  // With no user id saved, the mark is kept under "guest", so signed-out use is limited to one
  // offer a week as well.
  EXPECT_TRUE(settings.number(AppSettings::Key::shareReportLastWeekAnchor, "guest").has_value());
  ASSERT_TRUE(waitUntil([&] { return vm->shareReport().isValid(); }));
}

}  // namespace
