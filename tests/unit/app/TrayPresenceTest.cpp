/*
 * Runs TrayPresence against FakeSystemTray and checks what it shows, which signals it passes on
 * and when it notifies. TrayRig wires the two together, with a plain variable as the VPN status.
 * The tests change that variable, call refresh() or windowClosed(), and then read the fake's
 * record. One test covers a desktop with a tray, the parameterized one a desktop without.
 */
#include "App/TrayPresence.h"
#include "Platform/fake/FakeSystemTray.h"

#include <gtest/gtest.h>

namespace {

struct TrayRig {
  TrayRig() {
    QObject::connect(&presence, &TrayPresence::openRequested, [this] { ++opens; });
    QObject::connect(&presence, &TrayPresence::quitRequested, [this] { ++quits; });
  }
  FakeSystemTray tray;
  VPNStatus status = VPNStatus::disconnected;
  int opens = 0;
  int quits = 0;
  // Declared last because it is built with the tray and a callback that reads status; members are
  // initialized in declaration order.
  TrayPresence presence{tray, [this] { return status; }};
};

TEST(TrayPresenceTest, TrayShowsTheStateOpensAndQuits) {
  TrayRig rig;
  rig.presence.start();
  // The optional is dereferenced from here on, so an empty one must end the test.
  ASSERT_TRUE(rig.tray.shown.has_value());
  const QString notConnected = rig.tray.shown->status;

  rig.status = VPNStatus::connected;
  // Setting the variable announces nothing by itself; refresh() makes the presence read it again.
  rig.presence.refresh();
  EXPECT_NE(rig.tray.shown->status, notConnected);
  EXPECT_FALSE(rig.tray.shown->open.isEmpty());
  EXPECT_FALSE(rig.tray.shown->quit.isEmpty());

  rig.tray.clickOpen();
  rig.tray.clickQuit();
  EXPECT_EQ(rig.opens, 1);
  EXPECT_EQ(rig.quits, 1);

  // The icon already says it: closing the window notifies nobody.
  rig.presence.windowClosed();
  EXPECT_TRUE(rig.tray.notifications.isEmpty());
}

struct ClosingRow {
  const char* name;
  VPNStatus status;
  bool notifies;
};

class TrayPresenceWithoutTrayTest : public testing::TestWithParam<ClosingRow> {};

TEST_P(TrayPresenceWithoutTrayTest, ClosingTheWindowNotifiesOnlyWhileSomethingRuns) {
  TrayRig rig;
  // Has to come before start(), which would otherwise show the icon.
  rig.tray.available = false;
  rig.presence.start();
  EXPECT_FALSE(rig.tray.shown.has_value());

  rig.status = GetParam().status;
  rig.presence.refresh();
  rig.presence.windowClosed();
  ASSERT_EQ(rig.tray.notifications.size(), GetParam().notifies ? 1 : 0);
  if (GetParam().notifies) {
    EXPECT_FALSE(rig.tray.notifications[0].first.isEmpty());
    EXPECT_FALSE(rig.tray.notifications[0].second.isEmpty());
  }
}

// Disconnecting still counts as running, while a failed or timed-out connection does not.
INSTANTIATE_TEST_SUITE_P(Rows, TrayPresenceWithoutTrayTest,
                         testing::Values(ClosingRow{"connected", VPNStatus::connected, true},
                                         ClosingRow{"connecting", VPNStatus::connecting, true},
                                         ClosingRow{"disconnecting", VPNStatus::disconnecting, true},
                                         ClosingRow{"disconnected", VPNStatus::disconnected, false},
                                         ClosingRow{"failed", VPNStatus::connectionFailed, false},
                                         ClosingRow{"timed_out", VPNStatus::connectionTimeout, false}),
                         [](const testing::TestParamInfo<ClosingRow>& info) { return std::string(info.param.name); });

}  // namespace
