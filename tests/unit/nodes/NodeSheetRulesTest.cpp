/*
 * Checks the calculations behind the node sheet: drawer heights and dragging, what a route row
 * shows, corner radii, and the conversion of groups to and from QML values. Most are called with
 * plain numbers and compared with exact results, so the limits can be read from the rows. In the
 * route row tests a server is first turned into slots, tones and bars, and a slot is then turned
 * into the number on display, with or without wobble. Time enters as an argument, which keeps the
 * wobble tests repeatable.
 */
#include "Nodes/LatencyWobble.h"
#include "Nodes/NodeSheetRules.h"
#include "Nodes/NodeVariant.h"
#include "Nodes/RoundedCorner.h"
#include "Nodes/RouteRowPresentation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace NodeSheetRules;
using Slot = RouteRowDisplay::Slot;

// ---- drawer geometry ----

struct PanelRow {
  const char* name;
  double window;
  // Unset when no screen is known; the rows then expect a fixed upper limit of 804 instead of one
  // taken from the screen.
  std::optional<double> screen;
  double expected;
};

class PanelMaxHeightTest : public ::testing::TestWithParam<PanelRow> {};

TEST_P(PanelMaxHeightTest, CapsByWindowAndScreen) {
  EXPECT_EQ(panelMaxHeight(GetParam().window, GetParam().screen), GetParam().expected);
}

// The results fit the smaller of window and screen less 70, never below 0: 900 and 800 give 730,
// while 50 would give -20 and becomes 0. A window of 0 or NaN counts as unknown and leaves the
// screen to decide.
INSTANTIATE_TEST_SUITE_P(Rows, PanelMaxHeightTest,
                         ::testing::Values(PanelRow{"window_900_screen_800", 900, 800, 730},
                                           PanelRow{"window_600", 600, 800, 530},
                                           PanelRow{"window_0_uses_screen", 0, 800, 730},
                                           PanelRow{"window_nan_uses_screen", std::nan(""), 800, 730},
                                           PanelRow{"window_50_floors_at_0", 50, 800, 0},
                                           PanelRow{"no_screen_window_1000", 1000, std::nullopt, 804},
                                           PanelRow{"no_screen_window_500", 500, std::nullopt, 430},
                                           PanelRow{"no_screen_no_window", 0, std::nullopt, 804}),
                         [](const auto& info) { return std::string(info.param.name); });

// The results fit the first argument less 77, capped by the second and floored at 0: 600 leaves
// 523 and is capped to 300, 300 leaves 223, and 60 would go negative.
TEST(NodeSheetRules, ScrollViewIsAsTallAsItsContentUpToThePanel) {
  EXPECT_EQ(scrollViewHeight(600, 300), 300);
  EXPECT_EQ(scrollViewHeight(300, 300), 223);
  EXPECT_EQ(scrollViewHeight(60, 300), 0);
  EXPECT_EQ(scrollViewHeight(600, -5), 0);
}

// A change of less than one point keeps the old height, as with 400.6 and 399.2, so tiny layout
// differences do not cause another resize. Larger moves land on a whole point: 401.5 becomes 402
// and 120.5 becomes 121.
TEST(NodeSheetRules, ContentHeightMovesInWholePoints) {
  EXPECT_EQ(nextContentHeight(400, 400.6), 400);
  EXPECT_EQ(nextContentHeight(400, 401.5), 402);
  EXPECT_EQ(nextContentHeight(400, 399.2), 400);
  EXPECT_EQ(nextContentHeight(400, 120.5), 121);
}

// The limit itself does not dismiss, and neither does a long drag in the opposite direction, since
// the sign counts.
TEST(NodeSheetRules, DragBeyondEightyPointsDismisses) {
  EXPECT_FALSE(dragDismisses(80));
  EXPECT_TRUE(dragDismisses(80.5));
  EXPECT_FALSE(dragDismisses(-200));
}

// The tick is the number of full 1.6-second steps since the reference date: 16.0 / 1.6 is 10,
// while 15.99 is still inside step 9.
TEST(NodeSheetRules, WobbleTickAdvancesEvery1point6Seconds) {
  EXPECT_EQ(wobbleTick(ReferenceDate{16.0}), 10);
  EXPECT_EQ(wobbleTick(ReferenceDate{15.99}), 9);
  EXPECT_EQ(wobbleTick(ReferenceDate{0}), 0);
}

// ---- route row ----

Server rowServer(PingStatus status, std::optional<std::int64_t> serverMs,
                 std::optional<QString> icao = QStringLiteral("RJTT")) {
  Server s;
  // A fresh id keeps rows distinct, since servers compare equal by id alone.
  s.id = QUuid::createUuid();
  s.pingStatus = status;
  s.serverLatencyMs = serverMs;
  s.icao = icao;
  return s;
}

struct RowCase {
  const char* name;
  PingStatus status;
  // Part of the total in status, not an addition to it: the local slot shows the total minus this.
  std::optional<std::int64_t> serverMs;
  Slot localSlot;
  LatencyTone localTone;
  int bars;
};

class RouteRowPresentationTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(RouteRowPresentationTest, SlotsTonesAndBars) {
  const auto row = RouteRowPresentation::make(rowServer(GetParam().status, GetParam().serverMs));
  EXPECT_EQ(row.localSlot, GetParam().localSlot);
  EXPECT_EQ(row.localTone, GetParam().localTone);
  EXPECT_EQ(row.bars, GetParam().bars);
}

// A total of 400 with 40 on the server side leaves 360 for the local slot. Bars and tone follow
// separate scales: at 700 there is one bar, yet the tone is still good. Without a server latency
// the total is shown whole and no bars are lit, even though there is a result.
INSTANTIATE_TEST_SUITE_P(
    Rows, RouteRowPresentationTest,
    ::testing::Values(
        RowCase{"t400_s40_two_bars_good_slot", PingStatus::result(400), 40, Slot::value(360), LatencyTone::good, 2},
        RowCase{"t700_s40_one_bar_good_slot", PingStatus::result(700), 40, Slot::value(660), LatencyTone::good, 1},
        RowCase{"t1000_s40_mid_slot", PingStatus::result(1000), 40, Slot::value(960), LatencyTone::mid, 1},
        RowCase{"t100_s40_three_bars", PingStatus::result(100), 40, Slot::value(60), LatencyTone::good, 3},
        RowCase{"no_server_latency_total_shown", PingStatus::result(90), std::nullopt, Slot::value(90),
                LatencyTone::good, 0},
        RowCase{"testing_pending_no_bars", PingStatus::testing(), 40, Slot::pending(), LatencyTone::none, 0},
        RowCase{"unavailable_blank_no_bars", PingStatus::unavailable(), 40, Slot::blank(), LatencyTone::none, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The code is trimmed and upper-cased before the lookup, so " rjtt" finds HND. An airport with no
// iata entry, or one not in the table, falls back to its own cleaned code; a missing or blank code
// gives an empty string.
TEST(RouteRowPresentation, CityCodeFromTheAirportTable) {
  const auto airports = AirportCatalog::fromJson(R"({"airports":{"RJTT":{"iata":"HND"},"VHHH":{}}})");
  EXPECT_EQ(RouteRowPresentation::cityCodeOf(QStringLiteral(" rjtt"), airports), QStringLiteral("HND"));
  EXPECT_EQ(RouteRowPresentation::cityCodeOf(QStringLiteral("VHHH"), airports), QStringLiteral("VHHH"));
  EXPECT_EQ(RouteRowPresentation::cityCodeOf(QStringLiteral(" kxyz\n"), airports), QStringLiteral("KXYZ"));
  EXPECT_EQ(RouteRowPresentation::cityCodeOf(std::nullopt, airports), QString());
  EXPECT_EQ(RouteRowPresentation::cityCodeOf(QStringLiteral("  "), airports), QString());
}

TEST(RouteRowPresentation, SlotNumbers) {
  // rowSalt 1 at tick 10: seeds 79222 and 79223.
  EXPECT_EQ(LatencyWobble::slotSeed(10, RouteRowPresentation::localSeed(1)), 79222);
  // The two slots of a row get different seeds at the same tick, so they need not move in step.
  EXPECT_EQ(LatencyWobble::slotSeed(10, RouteRowPresentation::serverSeed(1)), 79223);
  const auto wobbled = RouteRowPresentation::slotNumber(Slot::value(360), 3, 32, 10, true);
  ASSERT_TRUE(wobbled);
  // With wobble on, 360 is divided by 3 to give 120, and the result may stray by a tenth either
  // way, hence 108 to 132.
  EXPECT_GE(*wobbled, 108);
  EXPECT_LE(*wobbled, 132);
  EXPECT_EQ(RouteRowPresentation::slotNumber(Slot::value(360), 3, 32, 10, false), 360) << "undivided without wobble";
  // A value of 0 is raised to 1, so a measured slot does not show zero. A pending slot has no
  // number at all, even with wobble on.
  EXPECT_EQ(RouteRowPresentation::slotNumber(Slot::value(0), 3, 32, 10, false), 1);
  EXPECT_EQ(RouteRowPresentation::slotNumber(Slot::pending(), 3, 32, 10, true), std::nullopt);
}

// ---- rounded corners ----

TEST(RoundedCorner, OnlyTheChosenCornersAreRounded) {
  const int top = static_cast<int>(RectCorner::topLeft) | static_cast<int>(RectCorner::topRight);
  EXPECT_EQ((RoundedCorner{24, top}.radii(400, 600)), (RoundedCorner::Radii{24, 24, 0, 0}));
  EXPECT_EQ((RoundedCorner{24, 0}.radii(400, 600)), (RoundedCorner::Radii{0, 0, 0, 0}));
  // A radius is limited to half the shorter side, so 24 on a width of 30 becomes 15 and opposite
  // corners cannot overlap.
  EXPECT_EQ((RoundedCorner{24, RoundedCorner::allCorners}.radii(30, 600)), (RoundedCorner::Radii{15, 15, 15, 15}));
  const RoundedCorner plain{24, 0};
  // Square corners produce straight lines only, with no zero-sized arcs in the path.
  EXPECT_EQ(plain.svgPath(10, 20), QStringLiteral("M0.00,0 L10.00,0 L10.00,20.00 L0.00,20.00 L0,0.00 Z"));
  const RoundedCorner topOnly{24, top};
  EXPECT_EQ(topOnly.svgPath(100, 100).count(QStringLiteral(" A24.00,24.00")), 2);
}

// ---- QML form ----

TEST(NodeVariant, GroupsSurviveTheTripThroughQml) {
  std::vector<ServerGroup> groups = ServerGroup::mockGroups();
  groups[0].servers[0].latencyMeasuredAt = ReferenceDate{768000000.5};
  const QVariantList forQml = NodeVariant::fromGroups(groups);
  ASSERT_EQ(forQml.size(), 6);
  EXPECT_EQ(forQml[0].toMap().value(QStringLiteral("groupId")).toString(), QStringLiteral("JP"));
  const auto back = NodeVariant::toGroups(forQml);
  // Comparing the encoded lists covers the stored fields; comparing the servers would look at
  // their ids and miss a lost date or latency.
  EXPECT_EQ(ServerGroup::encodeList(back), ServerGroup::encodeList(groups));
  // Bad input from QML is answered with an empty result rather than the DecodingError that the
  // JSON readers throw.
  EXPECT_FALSE(NodeVariant::toServer(QVariantMap{{"name", "x"}}));
  EXPECT_TRUE(NodeVariant::toGroups(QVariantList{QVariantMap{{"id", "bad"}}}).empty());
}

}  // namespace
