// The connection manager, the connection view model, the node list and the network notices wired
// to each other as the app wires them (AppWiring::connectConnectionParts), over the home fakes: what
// the node list does when the connection's state or the network changes.
#include "HomeFakes.h"

#include "support/WaitUntil.h"

#include <gtest/gtest.h>

namespace {

class ConnectionWiring : public testing::Test, public HomeFixture {};

TEST_F(ConnectionWiring, NoPrefetchWhileAConnectionIsBeingSetUpIsUpOrIsBeingTakenDown) {
  load({endpoint(1, "", "10.0.0.1", 443)});
  nodes->selectServer(nodes->servers()[0]);
  ASSERT_TRUE(waitUntil([&] { return measurer->finished() == 1; }));
  for (VPNStatus status : {VPNStatus::connecting, VPNStatus::connected, VPNStatus::disconnecting}) {
    manager.setStatus(status);
    nodes->prefetchLatency(true);
  }
  manager.setStatus(VPNStatus::connectionFailed);
  nodes->prefetchLatency(true);
  // Had the three refused prefetches started, they would have run before this one.
  ASSERT_TRUE(waitUntil([&] { return measurer->finished() == 2; }));
  EXPECT_EQ(measurer->callCount(), 2);
}

TEST_F(ConnectionWiring, LosingTheNetworkMarksNodesUnavailableAndItsReturnPrefetchesWithForce) {
  const NetworkPath wifi{true, true, false};
  const NetworkPath offline{false, false, false};
  load({endpoint(1, "RJTT", "10.0.0.1", 443), endpoint(2, "RJAA", "10.0.0.2", 443)});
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
  const int calls = measurer->callCount();
  nodes->prefetchLatency(true);
  EXPECT_EQ(measurer->callCount(), calls) << "offline: nothing is probed";
  networkPath->deliver(wifi);
  drainMainQueue();
  ASSERT_TRUE(waitUntil([&] { return measurer->callCount() == calls + 1; }));
  EXPECT_EQ(measurer->call(calls).front().key(), "10.0.0.1:443") << "forced: fresh entries are probed again";
}

}  // namespace
