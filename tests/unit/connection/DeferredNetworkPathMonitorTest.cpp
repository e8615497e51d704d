/*
 * Checks a wrapper that holds back an inner network monitor until release is called. The inner one
 * starts once both a handler and the release are there, in either order, and a cancel before the
 * release keeps it from starting. The tests drive a fake through the wrapper and look at what
 * reached the handler.
 */
#include "Platform/DeferredNetworkPathMonitor.h"
#include "Platform/fake/FakeNetworkPathMonitor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Deferred {
  Deferred() {
    auto fake = std::make_unique<FakeNetworkPathMonitor>();
    // Taken before the move, since the wrapper then owns the fake; the pointer is valid only while
    // monitor lives.
    inner = fake.get();
    monitor = std::make_unique<DeferredNetworkPathMonitor>(std::move(fake));
  }
  void start() {
    // The handler captures this, so a Deferred must stay where it is once started.
    monitor->start([this](const NetworkPath& path) { seen.push_back(path); });
  }

  FakeNetworkPathMonitor* inner = nullptr;
  std::unique_ptr<DeferredNetworkPathMonitor> monitor;
  std::vector<NetworkPath> seen;
};

const NetworkPath offline{.satisfied = false};

}  // namespace

TEST(DeferredNetworkPathMonitor, StartsTheInnerMonitorOnlyAtReleaseWithTheCallersHandler) {
  Deferred d;
  d.start();
  EXPECT_EQ(d.inner->starts(), 0);
  d.inner->deliver(offline);
  EXPECT_TRUE(d.seen.empty());

  d.monitor->release();
  // A second release must not start the inner monitor again.
  d.monitor->release();
  EXPECT_EQ(d.inner->starts(), 1);
  d.inner->deliver(offline);
  ASSERT_EQ(d.seen.size(), 1U);
  EXPECT_EQ(d.seen.front(), offline);
}

TEST(DeferredNetworkPathMonitor, AfterReleaseStartIsImmediate) {
  Deferred d;
  d.monitor->release();
  EXPECT_EQ(d.inner->starts(), 0) << "nothing to start before a handler";
  d.start();
  EXPECT_EQ(d.inner->starts(), 1);
  d.inner->deliver(offline);
  EXPECT_EQ(d.seen.size(), 1U);
}

TEST(DeferredNetworkPathMonitor, CancelBeforeReleaseMeansTheInnerMonitorNeverStarts) {
  Deferred d;
  d.start();
  d.monitor->cancel();
  d.monitor->release();
  EXPECT_EQ(d.inner->starts(), 0);
  EXPECT_FALSE(d.inner->cancelled()) << "an inner monitor never started is not cancelled";
}

TEST(DeferredNetworkPathMonitor, CancelAfterReleaseStopsTheInnerMonitor) {
  Deferred d;
  d.start();
  d.monitor->release();
  d.monitor->cancel();
  EXPECT_TRUE(d.inner->cancelled());
  d.inner->deliver(offline);
  EXPECT_TRUE(d.seen.empty());
}
