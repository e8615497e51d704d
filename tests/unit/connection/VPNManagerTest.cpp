// The connection state machine on a fake clock with fake collaborators: transitions, failure
// counting, the time-out, stale verification results, the core dying, and the monitoring figures.
#include "Connection/VPNManager.h"
#include "Platform/fake/FakeClock.h"

#include "support/VPNManagerRig.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

namespace {

using namespace std::chrono_literals;

// Each call makes a new id, so two nodes with the same address are still different servers; a test
// that compares servers has to keep the one it passed in. An empty ip or port 0 gives a node that
// connect refuses. The latency of 38 is what the session node is later expected to show.
Server node(const QString& ip = "10.0.0.1", std::int64_t port = 443) {
  Server s;
  s.id = QUuid::createUuid();
  s.name = "HKG 1";
  s.country = "香港";
  s.ip = ip;
  s.port = port;
  s.latencyMinMs = 38;
  return s;
}

// The rig supplies the manager and its fakes: clock, core process, keychain, conflict detector and
// analytics. Time passes only through clock.advance, so delays and time-outs need no real waiting.
class VPNManagerTest : public testing::Test, public VPNManagerRig {
 protected:
  VPNManagerTest() {
    // Fixes the network type that the time-out event reports.
    manager.networkTypeProvider = [] { return QStringLiteral("wifi"); };
  }

  // Hides the rig's function of the same name, so tests that do not care about the node can leave
  // it out.
  void connectAndVerify() { VPNManagerRig::connectAndVerify(node()); }
  // The cheapest counted failure: the node has no address, so the attempt fails at once without
  // starting the core.
  void failOnce() { manager.connect(node("", 0)); }
};

TEST_F(VPNManagerTest, ConnectsAfterReadinessDelayAndVerification) {
  int authorized = 0;
  QObject::connect(&manager, &VPNManager::authorizationSucceeded, [&] { ++authorized; });
  // An IPv6 address, because its colons would run into the port: it has to reach the core in
  // brackets, as [::1]:8443.
  const Server target = node("::1", 8443);
  manager.connect(target);

  EXPECT_EQ(manager.status(), VPNStatus::connecting);
  ASSERT_EQ(vesk.starts.size(), 1);
  EXPECT_EQ(vesk.starts[0].sid, "000000ff");
  EXPECT_EQ(vesk.starts[0].server, "[::1]:8443");
  EXPECT_EQ(vesk.starts[0].key, QString(64, 'k'));
  EXPECT_FALSE(vesk.starts[0].allTunnel);
  EXPECT_TRUE(vesk.starts[0].setupSystemProxy);
  // Stops 100 ms short of the 3 s readiness delay; reachVerification then brings the attempt to
  // the point where the verification is waiting.
  clock.advance(2900ms);
  EXPECT_EQ(vesk.waitingVerifications(), 0) << "verification waits for the readiness delay";
  reachVerification();
  vesk.resolveVerification(1);
  ASSERT_TRUE(waitUntil([&] { return manager.status() == VPNStatus::connected; }));

  EXPECT_EQ(authorized, 1);
  EXPECT_EQ(manager.consecutiveFailures(), 0);
  EXPECT_EQ(manager.connectedServer(), target);
  // Analytics gets the id in capitals and without braces, which is not how QUuid prints it by
  // default.
  EXPECT_EQ(analytics.named("vpn_connect_click").value(0).value("target_node_id"),
            target.id.toString(QUuid::WithoutBraces).toUpper());
  EXPECT_EQ(analytics.named("vpn_connect_result"), (QList<QVariantMap>{{{"result", "success"}}}));
  EXPECT_EQ(manager.sessionNode()->latencyMs, 38);
  // Counting the timers proves that the time-out was cancelled. Left running, it would hit a
  // connection that is already up.
  EXPECT_EQ(clock.pendingTimers(), 2) << "the time-out is gone; clock and speed ticks run";
}

struct RejectCase {
  const char* name;
  std::optional<Server> server;
  bool withCredentials;
  // The text shown to the user; code below is the value that analytics gets for the same failure.
  QString reason;
  QString code;
};

class RejectedAttemptTest : public VPNManagerTest, public testing::WithParamInterface<RejectCase> {};

TEST_P(RejectedAttemptTest, FailsAtOnceWithoutStartingTheCore) {
  // Without this key there is nothing to hand to the core, even though the node itself is valid.
  if (!GetParam().withCredentials) keychain.items.erase(KeychainManaging::Key::sessionKey);
  manager.connect(GetParam().server);
  EXPECT_EQ(manager.status(), VPNStatus::connectionFailed);
  EXPECT_EQ(manager.lastError(), GetParam().reason);
  EXPECT_TRUE(vesk.starts.isEmpty());
  EXPECT_EQ(vesk.stops, 1) << "every failure stops the core, started or not";
  EXPECT_EQ(analytics.named("vpn_connect_result").value(0).value("error_code"), GetParam().code);
  EXPECT_TRUE(analytics.named("error_proxy_conflict").isEmpty()) << "no inferred conflict for these";
}

// No node, an empty ip and port 0 all read as "no node chosen". The last row has a valid node, so
// the session key is the one thing wanting.
INSTANTIATE_TEST_SUITE_P(
    Connect, RejectedAttemptTest,
    testing::Values(RejectCase{"no_node", std::nullopt, true, "请先选择节点", "invalid_server"},
                    RejectCase{"empty_ip", node("", 443), true, "请先选择节点", "invalid_server"},
                    RejectCase{"port_zero", node("10.0.0.1", 0), true, "请先选择节点", "invalid_server"},
                    RejectCase{"no_session_key", node(), false, "缺少连接凭证，请重新登录", "no_credentials"}),
    [](const auto& info) { return std::string(info.param.name); });

// The detector found no conflict here, but a core that cannot start hints at one. It is therefore
// reported with the type "inferred", in contrast to the rejected attempts above, which report
// none.
TEST_F(VPNManagerTest, StartErrorBecomesTheReasonAndInfersAConflict) {
  vesk.startError = VeskProcessError::portNotFound();
  manager.connect(node());
  EXPECT_EQ(manager.lastError(), "找不到可用端口 (1080-1179)");
  EXPECT_EQ(analytics.named("vpn_connect_result").value(0).value("error_code"), "tunnel_failed");
  EXPECT_EQ(analytics.named("error_proxy_conflict"), (QList<QVariantMap>{{{"conflict_type", "inferred"}}}));
}

// A connect refused before any proxy change (a full disk, a journal that could not be written,
// another running Tivolan) keeps its cause with the failure, for the error popup, and is no failed
// attempt to reach the node: refused again and again it never reads as repeated time-outs, and the
// failures around it count as if it had not been.
TEST_F(VPNManagerTest, ARefusalKeepsItsCauseAndDoesNotCountAsAFailedAttempt) {
  using Refusal = VeskProcessError::Refusal;
  // The first three rows are refusals with a message key of their own; the last two are plain
  // failures that must be counted. Running both kinds through the same loop shows that the refusal
  // kind decides, not the fact that the start failed.
  const struct {
    VeskProcessError error;
    const char* key;  // nullptr: no cause the person can act on, a counted failure
  } rows[] = {
      {VeskProcessError::proxySetupRefused(Refusal::diskFull, "full"), "connection.proxyLeftAlone.diskFull"},
      {VeskProcessError::proxySetupRefused(Refusal::journalNotWritten, "read-only"),
       "connection.proxyLeftAlone.notSaved"},
      {VeskProcessError::proxySetupRefused(Refusal::proxyHeldByAnotherInstance, "pid 7"),
       "connection.proxyLeftAlone.otherInstance"},
      {VeskProcessError::proxySetupFailed("Wi-Fi：denied"), nullptr},
      {VeskProcessError::portNotFound(), nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.error.localizedDescription().toStdString());
    // Three rounds, because the third counted failure in a row turns the status into
    // connectionTimeout. A refusal must still read as connectionFailed by then.
    for (int attempt = 1; attempt <= 3; ++attempt) {
      vesk.startError = row.error;
      manager.connect(node());
      if (row.key) {
        EXPECT_EQ(manager.status(), VPNStatus::connectionFailed) << "refusal " << attempt << " in a row";
        EXPECT_EQ(manager.lastError(), row.error.localizedDescription());
        EXPECT_EQ(manager.consecutiveFailures(), 0);
        EXPECT_EQ(manager.lastRefusal(), row.error.refusal());
        EXPECT_EQ(VPNManager::refusalMessage(manager.lastRefusal()), qtTrId(row.key));
      } else {
        EXPECT_EQ(manager.consecutiveFailures(), attempt);
        EXPECT_EQ(manager.lastRefusal(), Refusal::none);
      }
    }
    EXPECT_EQ(manager.status(), row.key ? VPNStatus::connectionFailed : VPNStatus::connectionTimeout);
    // Dismissed, the cause goes with the error.
    manager.setStatus(VPNStatus::disconnected);
    // Clearing the error clears the refusal with it, so a dismissed popup cannot bring an old
    // cause back.
    manager.setLastError(std::nullopt);
    EXPECT_EQ(manager.lastRefusal(), Refusal::none);
    // Only a success resets the count.
    vesk.startError.reset();
    // Sets the count back to 0, so the next row can expect it to equal its own attempt number.
    connectAndVerify();
    manager.disconnect("user");
    ASSERT_TRUE(waitUntil([&] { return manager.status() == VPNStatus::disconnected; }));
  }

  // Between two failed attempts a refusal neither counts nor resets the count.
  failOnce();
  failOnce();
  // The count stands at 2 here. If the refusal counted, this attempt would already read as a
  // time-out; if it reset the count, the next failure would be the first and not the third.
  vesk.startError = VeskProcessError::proxySetupRefused(Refusal::diskFull, "full");
  manager.connect(node());
  EXPECT_EQ(manager.status(), VPNStatus::connectionFailed);
  EXPECT_EQ(manager.consecutiveFailures(), 2);
  vesk.startError.reset();
  failOnce();
  EXPECT_EQ(manager.status(), VPNStatus::connectionTimeout) << "the third failed attempt to reach a node";
  // The later failure has no refusal of its own, so the earlier cause must be gone.
  EXPECT_EQ(manager.lastRefusal(), Refusal::none);
}

// The count runs over failures in a row whatever their reason, and a retry adds to it like a
// connect. From the third on, the status and text change to the repeated time-out, although none
// of these attempts ran out of time. A successful connection starts the count again.
TEST_F(VPNManagerTest, ThirdAndLaterFailuresInARowReadAsTimeout) {
  failOnce();
  failOnce();
  EXPECT_EQ(manager.status(), VPNStatus::connectionFailed);
  manager.retryConnection(node("", 0));
  EXPECT_EQ(manager.status(), VPNStatus::connectionTimeout);
  EXPECT_EQ(manager.lastError(), "多次连接超时，请检查你的网络及配置");
  manager.disconnect("user");
  // The disconnect leaves the count at 3, so this failure makes it 4.
  failOnce();
  EXPECT_EQ(manager.consecutiveFailures(), 4) << "disconnect and retry do not reset the count";
  EXPECT_EQ(manager.status(), VPNStatus::connectionTimeout);

  connectAndVerify();
  EXPECT_EQ(manager.consecutiveFailures(), 0);
  manager.disconnect("user");
  failOnce();
  EXPECT_EQ(manager.status(), VPNStatus::connectionFailed);
}

TEST_F(VPNManagerTest, TimeOutFailsTheAttemptAndReportsItsDuration) {
  manager.connect(node());
  reachVerification();
  // Together with the 3 s before the verification this makes 60 s from connect, the 60000 ms
  // reported below. The time-out covers the whole attempt, not just the verification.
  clock.advance(57s);
  EXPECT_EQ(manager.status(), VPNStatus::connectionFailed);
  EXPECT_EQ(manager.lastError(), "连接超时");
  EXPECT_EQ(analytics.named("error_network_timeout"),
            (QList<QVariantMap>{{{"duration_ms", qint64(60000)}, {"current_network_type", "wifi"}}}));
  const int stops = vesk.stops;
  vesk.resolveVerification(1);  // the late success of the timed-out attempt
  // A success that comes too late still stops the core once more, so that no core is left running
  // for an attempt that has already failed.
  ASSERT_TRUE(waitUntil([&] { return vesk.stops == stops + 1; }));
  EXPECT_EQ(manager.status(), VPNStatus::connectionFailed);
}

TEST_F(VPNManagerTest, TogglingWhileConnectingCancelsAndLateResultsChangeNothing) {
  manager.toggleConnection(node());
  reachVerification();
  // While connecting, a click means cancel: the attempt ends as disconnected, not as a failure.
  manager.toggleConnection(node());
  EXPECT_EQ(manager.status(), VPNStatus::disconnected);
  EXPECT_EQ(manager.connectedServer(), std::nullopt);
  EXPECT_EQ(vesk.stops, 1);
  vesk.resolveVerification(1);
  ASSERT_TRUE(waitUntil([&] { return vesk.stops == 2; })) << "late success stops the core once more";
  EXPECT_EQ(manager.status(), VPNStatus::disconnected);
  // Goes past the point where the cancelled attempt would have timed out.
  clock.advance(60s);
  EXPECT_EQ(manager.status(), VPNStatus::disconnected) << "the time-out was cancelled";
  // The duration counts from the start of the attempt, so it is the 3 s up to the verification
  // even though no connection came about.
  EXPECT_EQ(analytics.named("vpn_disconnect_click"),
            (QList<QVariantMap>{{{"connect_duration", qint64(3)}, {"source", "user"}}}));
}

// The keychain answers while the event loop runs: whatever settles or replaces the attempt
// meanwhile wins, and the answer that arrives afterwards starts no core and touches no proxy.
struct KeychainRaceCase {
  const char* name;
  // What happens between the question to the keychain and its answer. It gets the clock too, so a
  // row can let the attempt time out.
  std::function<void(VPNManager&, FakeClock&)> interrupt;
  VPNStatus expectedStatus;
  int expectedStarts;  // cores started once every read is answered
};

class KeychainRaceTest : public VPNManagerTest, public testing::WithParamInterface<KeychainRaceCase> {};

TEST_P(KeychainRaceTest, AnAttemptSettledWhileTheKeychainAnswersStartsNothing) {
  // Keeps the read unanswered, so the attempt stays in connecting with no core started.
  keychain.hold();
  manager.toggleConnection(node());
  EXPECT_EQ(manager.status(), VPNStatus::connecting);
  EXPECT_EQ(keychain.waitingReads(), 1);

  GetParam().interrupt(manager, clock);
  const auto settled = manager.status();
  // Taken after the interruption, which may stop the core itself; from here on the late answer
  // must not add a stop.
  const int stops = vesk.stops;
  keychain.release();
  ASSERT_TRUE(waitUntil([&] { return keychain.waitingReads() == 0; }));
  // The read has left the queue, but the code that waits for it may still have to run. Without
  // this the checks could pass too early.
  QCoreApplication::processEvents();

  EXPECT_EQ(manager.status(), GetParam().expectedStatus);
  EXPECT_EQ(vesk.starts.size(), GetParam().expectedStarts);
  // Leaves out the row with a newer attempt, where the answers rightly start one core.
  if (GetParam().expectedStarts == 0) {
    EXPECT_EQ(manager.status(), settled);
    EXPECT_EQ(vesk.stops, stops) << "nothing to stop: no core was started";
    // Longer than the 3 s readiness delay, so a verification that was wrongly scheduled would show
    // up.
    clock.advance(10s);
    EXPECT_EQ(vesk.waitingVerifications(), 0) << "no verification for a settled attempt";
  }
}

INSTANTIATE_TEST_SUITE_P(Connect, KeychainRaceTest,
                         testing::Values(KeychainRaceCase{"disconnect_click",
                                                          [](VPNManager& m, FakeClock&) { m.toggleConnection(node()); },
                                                          VPNStatus::disconnected, 0},
                                         KeychainRaceCase{"time_out", [](VPNManager&, FakeClock& c) { c.advance(60s); },
                                                          VPNStatus::connectionFailed, 0},
                                         // Cancelled and connected again: only the newer attempt starts a core.
                                         KeychainRaceCase{"newer_attempt",
                                                          [](VPNManager& m, FakeClock&) {
                                                            // The first toggle cancels the attempt and the
                                                            // second begins a new one, so two reads are out when
                                                            // the keychain answers.
                                                            m.toggleConnection(node());
                                                            m.toggleConnection(node());
                                                          },
                                                          VPNStatus::connecting, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The conflict check, the core's start and its stop are awaited: whatever ends the attempt while
// one is out wins, and its answer, when it comes, starts nothing, stops nothing more and settles
// nothing.
struct OutstandingCase {
  const char* name;
  // Picks which of the two steps stays unanswered while the attempt is ended.
  bool holdCheck;  // else the core's start is held
  std::function<void(VPNManager&, FakeClock&)> interrupt;
  VPNStatus expectedStatus;
};

class OutstandingWorkTest : public VPNManagerTest, public testing::WithParamInterface<OutstandingCase> {};

TEST_P(OutstandingWorkTest, AnAttemptEndedMeanwhileIsLeftAlone) {
  // Exactly one step is held per row, so the attempt is known to be waiting at that point.
  detector.hold = GetParam().holdCheck;
  vesk.holdStarts = !GetParam().holdCheck;
  manager.connect(node());
  EXPECT_EQ(manager.status(), VPNStatus::connecting);
  // A held start has already been asked for and is recorded, so it counts as 1. While the conflict
  // check is out, the core has not been asked to start.
  EXPECT_EQ(vesk.starts.size(), GetParam().holdCheck ? 0 : 1);

  GetParam().interrupt(manager, clock);
  // Read after the interruption, so a stop made by the interruption itself is not blamed on the
  // late answer.
  const int stops = vesk.stops;
  ASSERT_EQ(manager.status(), GetParam().expectedStatus);
  if (GetParam().holdCheck) {
    detector.gate.resolve(true);
  } else {
    vesk.startGate.resolve(true);
  }
  QCoreApplication::processEvents();

  EXPECT_EQ(manager.status(), GetParam().expectedStatus);
  EXPECT_EQ(vesk.starts.size(), GetParam().holdCheck ? 0 : 1) << "a core started for an ended attempt";
  EXPECT_EQ(vesk.stops, stops);
  EXPECT_FALSE(vesk.hasProcess);
  // Passes both the readiness delay and the time-out, so any timer left over from the ended
  // attempt would fire here.
  clock.advance(60s);
  EXPECT_EQ(vesk.verificationCalls(), 0);
  EXPECT_EQ(manager.status(), GetParam().expectedStatus);
}

INSTANTIATE_TEST_SUITE_P(
    Connect, OutstandingWorkTest,
    testing::Values(OutstandingCase{"disconnect_during_the_conflict_check", true,
                                    [](VPNManager& m, FakeClock&) { m.disconnect("user"); }, VPNStatus::disconnected},
                    OutstandingCase{"time_out_during_the_conflict_check", true,
                                    [](VPNManager&, FakeClock& c) { c.advance(60s); }, VPNStatus::connectionFailed},
                    OutstandingCase{"disconnect_during_the_start", false,
                                    [](VPNManager& m, FakeClock&) { m.disconnect("user"); }, VPNStatus::disconnected},
                    OutstandingCase{"time_out_during_the_start", false,
                                    [](VPNManager&, FakeClock& c) { c.advance(60s); }, VPNStatus::connectionFailed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VPNManagerTest, ANewRequestDuringTheConflictCheckReplacesTheOldOne) {
  detector.hold = true;
  manager.connect(node("10.0.0.1"));
  manager.connect(node("10.0.0.2"));
  // One answer releases the check, and with it whatever still waits there. The first request has
  // been replaced and must not go on to start a core for 10.0.0.1.
  detector.gate.resolve(true);
  ASSERT_EQ(vesk.starts.size(), 1) << "one core for the request in progress";
  EXPECT_EQ(vesk.starts[0].server, "10.0.0.2:443");
}

TEST_F(VPNManagerTest, DisconnectingLastsUntilTheProxySettingsAreBack) {
  connectAndVerify();
  // Keeps the stop unfinished. Until it ends the proxy may still point at the core, so the manager
  // must not report disconnected yet.
  vesk.holdStops = true;
  manager.disconnect("user");
  EXPECT_EQ(manager.status(), VPNStatus::disconnecting);
  manager.toggleConnection(node());
  EXPECT_EQ(manager.status(), VPNStatus::disconnecting) << "a click while disconnecting does nothing";
  // The server is kept while the stop is under way and cleared once it is done.
  EXPECT_TRUE(manager.connectedServer().has_value());
  vesk.stopGate.resolve(true);
  EXPECT_EQ(manager.status(), VPNStatus::disconnected);
  EXPECT_EQ(manager.connectedServer(), std::nullopt);
  EXPECT_EQ(vesk.starts.size(), 1);
}

// A stop whose restore did not take (the settings tool stored nothing) is said, for a disconnect and
// for the stop after the core died; one that took says nothing.
TEST_F(VPNManagerTest, AStopThatCouldNotPutTheProxyBackIsSaid) {
  // Counts the signal over the whole test, so the expected numbers add up: 0 after a good stop, 1
  // after the failed disconnect and 2 after the core died.
  QSignalSpy said(&manager, &VPNManager::proxySettingsNotRestored);
  connectAndVerify();
  manager.disconnect("user");
  EXPECT_EQ(said.count(), 0);

  connectAndVerify();
  vesk.restores = false;
  manager.disconnect("user");
  // The state still reaches disconnected. A proxy that did not go back is reported beside it and
  // does not hold the disconnect up.
  EXPECT_EQ(manager.status(), VPNStatus::disconnected);
  EXPECT_EQ(said.count(), 1);

  vesk.restores = true;
  connectAndVerify();
  vesk.restores = false;
  vesk.coreDies(1);
  EXPECT_EQ(said.count(), 2);
}

TEST_F(VPNManagerTest, ASlowCounterReadHoldsNoTickAndALateOneSetsNothing) {
  connectAndVerify();
  vesk.holdTraffic = true;
  vesk.sample = TrafficSample{4096, 1024};
  clock.advance(3s);
  // The first of the three ticks asks for the counters and gets no answer, so the next two must
  // not ask again; otherwise a slow source would pile up reads.
  EXPECT_EQ(vesk.trafficQueries, 1) << "ticks while the read is out read no more";
  EXPECT_DOUBLE_EQ(manager.connectedTime(), 3.0) << "the clock ticks on";
  manager.disconnect("user");
  // The answer arrives after the session has ended and must be dropped, both for the speed text
  // and for the totals.
  vesk.trafficGate.resolve(true);
  EXPECT_EQ(manager.uploadSpeed(), "0 KB/s");
  EXPECT_EQ(manager.sessionStats().totalUpBytes, 0u) << "the read of an ended session counted";
}

struct StaleCase {
  const char* name;
  // Empty means that the verification passed; a text is the reason it failed. Both are tried, as
  // either could wrongly settle the newer attempt.
  std::optional<QString> staleResult;
};

class StaleResultTest : public VPNManagerTest, public testing::WithParamInterface<StaleCase> {};

TEST_P(StaleResultTest, EarlierAttemptNeitherSettlesNorStopsTheNewerOne) {
  manager.connect(node());
  reachVerification();  // call 1: attempt A
  manager.disconnect("user");
  manager.connect(node());
  reachVerification();  // call 2: attempt B
  const int stops = vesk.stops;

  // Verifications are addressed by call number, counted from 1, so the answer of attempt A can be
  // given while that of B is still out.
  vesk.resolveVerification(1, GetParam().staleResult);
  // One waiting verification left means that A's answer was taken; the event loop then runs
  // whatever follows from it before the checks.
  ASSERT_TRUE(waitUntil([&] { return vesk.waitingVerifications() == 1; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(manager.status(), VPNStatus::connecting);
  EXPECT_EQ(vesk.stops, stops);

  vesk.resolveVerification(2);
  ASSERT_TRUE(waitUntil([&] { return manager.status() == VPNStatus::connected; }));
  // In contrast to a late success with no newer attempt, there is no extra stop here: it would
  // take down the core that B is using.
  EXPECT_EQ(vesk.stops, stops);
}

INSTANTIATE_TEST_SUITE_P(Verification, StaleResultTest,
                         testing::Values(StaleCase{"stale_success", std::nullopt},
                                         StaleCase{"stale_failure", QString("大陆出口=基线")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VPNManagerTest, FailedVerificationExplainsAnExitedCore) {
  manager.connect(node());
  reachVerification();
  // Marks the process as ended without coreDies, so the manager is not told. It finds out when the
  // verification fails, and then puts the exit and its code ahead of the verification's own
  // reason.
  vesk.process.running = false;
  vesk.exit = 1;
  vesk.resolveVerification(1, QString("外网出口≠基线"));
  ASSERT_TRUE(waitUntil([&] { return manager.status() == VPNStatus::connectionFailed; }));
  EXPECT_EQ(manager.lastError(), "vesk-client 进程已退出 (exit code: 1)：出口判据未通过: 外网出口≠基线");
  EXPECT_EQ(analytics.named("vpn_connect_result").value(0).value("error_code"), "tunnel_failed");
}

TEST_F(VPNManagerTest, CoreDyingWhileConnectedRestoresAndFailsAtOnce) {
  int sessions = 0;
  QObject::connect(&manager, &VPNManager::sessionEnded, [&](const ConnectionSessionStats&) { ++sessions; });
  connectAndVerify();
  const int stops = vesk.stops;
  clock.advance(5s);
  vesk.coreDies(1);

  EXPECT_EQ(manager.status(), VPNStatus::connectionFailed);
  EXPECT_EQ(manager.lastError(), "vesk-client 进程已退出 (exit code: 1)");
  EXPECT_EQ(vesk.stops, stops + 1) << "the proxy goes back with the stop";
  EXPECT_EQ(sessions, 1);
  // 3 s of connecting and 5 s connected make 8: this duration starts with the attempt, while the
  // session's own start time is taken when the connection is up.
  EXPECT_EQ(analytics.named("error_tunnel_dropped_abnormal"),
            (QList<QVariantMap>{{{"session_duration_sec", qint64(8)}}}));
  // Further ticks must not report the same death again.
  clock.advance(3s);
  EXPECT_EQ(analytics.named("error_tunnel_dropped_abnormal").size(), 1);
}

TEST_F(VPNManagerTest, CoreDyingWhileConnectingFailsTheAttempt) {
  manager.connect(node());
  // The core dies before the readiness delay is over. The 3 s further down would have reached the
  // verification had the attempt not been settled.
  vesk.coreDies(2);
  EXPECT_EQ(manager.status(), VPNStatus::connectionFailed);
  EXPECT_EQ(manager.lastError(), "vesk-client 进程已退出 (exit code: 2)");
  clock.advance(3s);
  EXPECT_EQ(vesk.waitingVerifications(), 0) << "no verification for a failed attempt";
}

TEST_F(VPNManagerTest, NotedConflictSuppressesLaterInferredOnes) {
  // The conflict check runs even for an attempt that is refused for its node, so the conflict is
  // noted with its real type.
  detector.next = ProxyConflictResult{"utun3"};
  failOnce();
  EXPECT_EQ(analytics.named("error_proxy_conflict"), (QList<QVariantMap>{{{"conflict_type", "utun3"}}}));
  detector.next.reset();
  // A failed start would normally add an "inferred" conflict. As a real one has been noted before,
  // no second event is sent, and the noted conflict is kept although the detector now finds none.
  vesk.startError = VeskProcessError::binaryNotFound();
  manager.connect(node());
  EXPECT_EQ(analytics.named("error_proxy_conflict").size(), 1);
  EXPECT_EQ(manager.detectedProxyConflict(), ProxyConflictResult{"utun3"});
}

TEST_F(VPNManagerTest, TogglingWhileDisconnectingDoesNothing) {
  connectAndVerify();
  // The signal is sent in the middle of the disconnect, so the handler calls back into the
  // manager. The toggle must neither begin a connection nor break off the one that is ending.
  QObject::connect(&manager, &VPNManager::sessionEnded, [&](const ConnectionSessionStats&) {
    manager.toggleConnection(node());  // runs while the state is disconnecting
  });
  manager.toggleConnection(node());
  EXPECT_EQ(manager.status(), VPNStatus::disconnected);
  EXPECT_EQ(vesk.starts.size(), 1);
}

TEST_F(VPNManagerTest, SpeedsTotalsAndPeakFromCounterSamples) {
  connectAndVerify();
  // The first sample is only the baseline, so 10000 and 20000 bytes from before the session do not
  // show as speed or total.
  manager.applyTrafficSample(10000, 20000);
  EXPECT_EQ(manager.uploadSpeed(), "0 KB/s");
  clock.advance(1s);  // the tick finds no sample (vesk.sample is empty) and ingests nothing
  // 12048 - 10000 = 2048 bytes in the one second that passed.
  manager.applyTrafficSample(12048, 20000);
  EXPECT_EQ(manager.uploadSpeed(), "2 KB/s");
  EXPECT_EQ(manager.downloadSpeed(), "0 KB/s");
  EXPECT_EQ(manager.sessionStats().totalUpBytes, 2048u);
  EXPECT_DOUBLE_EQ(manager.sessionStats().peakBytesPerSecond, 2048);

  manager.applyTrafficSample(100, 50);  // the counters started again
  EXPECT_EQ(manager.sessionStats().totalUpBytes, 2048u);
  clock.advance(1s);
  // 1100 - 100 = 1000 bytes since the restart, so the total is 2048 + 1000 = 3048. The peak stays
  // at 2048, as this second was slower.
  manager.applyTrafficSample(1100, 50);
  EXPECT_EQ(manager.sessionStats().totalUpBytes, 3048u);
  EXPECT_EQ(manager.sessionStats().totalDownBytes, 0u);
  EXPECT_DOUBLE_EQ(manager.sessionStats().peakBytesPerSecond, 2048);
}

TEST_F(VPNManagerTest, SpeedTickWithoutSampleShowsZero) {
  connectAndVerify();
  // The first tick needs a sample for its baseline; the second then measures 4096 bytes over one
  // second.
  vesk.sample = TrafficSample{0, 0};
  clock.advance(1s);
  vesk.sample = TrafficSample{4096, 1024};
  clock.advance(1s);
  EXPECT_EQ(manager.uploadSpeed(), "4 KB/s");
  // Without a sample the speed drops to zero instead of freezing at the last value, and the
  // connected time goes on.
  vesk.sample.reset();
  clock.advance(1s);
  EXPECT_EQ(manager.uploadSpeed(), "0 KB/s");
  EXPECT_DOUBLE_EQ(manager.connectedTime(), 3.0);
}

TEST_F(VPNManagerTest, FormattedTimeCountsHoursWithoutWrapping) {
  EXPECT_EQ(manager.formattedTime(), "00:00:00");
  connectAndVerify();
  // 3725 = 1 * 3600 + 2 * 60 + 5.
  clock.advance(3725s);
  EXPECT_EQ(manager.formattedTime(), "01:02:05");
  // Brings the total to exactly 100 hours, where the hour part grows to three digits instead of
  // wrapping at a day or at 99.
  clock.advance(std::chrono::hours(100) - 3725s);
  EXPECT_EQ(manager.formattedTime(), "100:00:00");
}

TEST_F(VPNManagerTest, SessionEndsOnceAndOnlyAfterAConnection) {
  QList<ConnectionSessionStats> ended;
  QObject::connect(&manager, &VPNManager::sessionEnded, [&](const ConnectionSessionStats& s) { ended << s; });
  manager.connect(node());
  // This attempt was never connected, so there is no session to end and the signal must not be
  // sent.
  manager.disconnect("user");
  EXPECT_TRUE(ended.isEmpty());

  connectAndVerify();
  const QDateTime started = manager.sessionStats().startedAt;
  clock.advance(10s);
  manager.disconnect("logout");
  // A second disconnect finds the session already closed and must not report it again.
  manager.disconnect("logout");
  ASSERT_EQ(ended.size(), 1);
  EXPECT_EQ(ended[0].startedAt, started);
  EXPECT_EQ(started.secsTo(ended[0].endedAt), 10);
  EXPECT_EQ(manager.connectedServer(), std::nullopt);
  EXPECT_TRUE(manager.sessionNode().has_value()) << "kept until the next session";
}

TEST_F(VPNManagerTest, AuthorizationTargetPrefersGivenThenResolvedThenConnected) {
  const Server given = node("1.1.1.1");
  const Server resolved = node("2.2.2.2");
  EXPECT_EQ(manager.authorizationTarget(given), given);
  EXPECT_EQ(manager.authorizationTarget(std::nullopt), std::nullopt);
  // With no node given, the target comes from this hook. Before it was set the answer was empty,
  // as nothing was connected either.
  manager.resolveServerOnAuthorization = [&] { return std::optional<Server>(resolved); };
  EXPECT_EQ(manager.authorizationTarget(std::nullopt), resolved);
}

// The code is worked out from the localized text of the error, so a reworded message also changes
// what analytics gets. An exit message is recognised even with a diagnostic behind it.
TEST(VPNManagerStatics, ErrorCodes) {
  EXPECT_EQ(VPNManager::errorCode("连接超时"), "timeout");
  EXPECT_EQ(VPNManager::errorCode("请先选择节点"), "invalid_server");
  EXPECT_EQ(VPNManager::errorCode("缺少连接凭证，请重新登录"), "no_credentials");
  EXPECT_EQ(VPNManager::errorCode("vesk-client 进程已退出 (exit code: 1)：x"), "tunnel_failed");
}

// The text passes through unchanged while there is no process or while it still runs. Once it has
// exited the message says so, and the exit code is added only when it is known.
TEST(VPNManagerStatics, DiagnosticOnlyNamesAnExitedCore) {
  FakeVesk vesk;
  EXPECT_EQ(VPNManager::failureDiagnostic(vesk, "e"), "e");
  vesk.hasProcess = true;
  EXPECT_EQ(VPNManager::failureDiagnostic(vesk, "e"), "e");
  vesk.process.running = false;
  EXPECT_EQ(VPNManager::failureDiagnostic(vesk, "e"), "vesk-client 进程已退出：e");
  vesk.exit = 1;
  EXPECT_EQ(VPNManager::failureDiagnostic(vesk, "e"), "vesk-client 进程已退出 (exit code: 1)：e");
}

TEST(VPNStatusText, RawValuesRoundTrip) {
  // The order must be that of VPNStatus::allCases, as the loop pairs the two by index, and a new
  // status needs its text here too.
  const QStringList raw{"未连接", "连接中...", "已连接", "断开中...", "连接失败", "连接超时"};
  for (size_t i = 0; i < VPNStatus::allCases.size(); ++i) {
    EXPECT_EQ(VPNStatus::allCases[i].rawValue(), raw[static_cast<qsizetype>(i)]);
    EXPECT_EQ(VPNStatus::fromRawValue(raw[static_cast<qsizetype>(i)]), VPNStatus::allCases[i]);
  }
  // The stored text ends in three dots; the single ellipsis character looks alike but is a
  // different string, and it is not accepted.
  EXPECT_EQ(VPNStatus::fromRawValue("连接中…"), std::nullopt);
}

}  // namespace
