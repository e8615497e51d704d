#pragma once

// The real connection state machine over a fake core manager, an in-memory keychain holding a
// session, recording analytics and a conflict detector that finds nothing; on a fake clock unless a
// test needs real time.
#include "Connection/VPNManager.h"
#include "Nodes/Server.h"
#include "Platform/fake/FakeClock.h"

#include "support/ConnectionFakes.h"
#include "support/InMemoryKeychain.h"
#include "support/RecordingAnalytics.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>

template <typename RigClock>
struct BasicVPNManagerRig {
  BasicVPNManagerRig() { keychain.storeSession(255, QString(64, 'k')); }
  // Unanswered verifications return before the manager joins them.
  ~BasicVPNManagerRig() { vesk.release(); }

  // Runs the readiness delay and lets the verification thread reach the fake.
  void reachVerification() {
    const int calls = vesk.verificationCalls();
    clock.advance(std::chrono::seconds(3));
    ASSERT_TRUE(waitUntil([&] { return vesk.verificationCalls() == calls + 1; }));
  }
  // Connects to `node` and passes its verification.
  void connectAndVerify(const Server& node) {
    manager.connect(node);
    reachVerification();
    vesk.resolveVerification(vesk.verificationCalls());
    ASSERT_TRUE(waitUntil([&] { return manager.status() == VPNStatus::connected; }));
  }

  RigClock clock;
  FakeVesk vesk;
  InMemoryKeychain keychain;
  RecordingAnalytics analytics;
  FakeConflictDetector detector;
  VPNManager manager{keychain, vesk, 60, 3, analytics, detector, clock};
};

using VPNManagerRig = BasicVPNManagerRig<FakeClock>;
