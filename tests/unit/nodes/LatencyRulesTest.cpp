/*
 * Pins down the rules that turn a ping result and a server-reported latency into row slots, tones,
 * list order and a recommendation. Most of them rest on one value, the local latency: total minus
 * server latency, never below 1. A server needs both numbers to have it; without it the server
 * sorts after those that do and cannot be recommended. Ties fall to keys compared as text, so "10"
 * comes before "9". The last part covers the displayed number, which is divided and then varied by
 * a seed in a repeatable way.
 */
#include "Nodes/EndpointListOrdering.h"
#include "Nodes/LatencyMath.h"
#include "Nodes/LatencyWobble.h"
#include "Nodes/RecommendedEndpoint.h"
#include "Nodes/RouteRowDisplay.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using Slot = RouteRowDisplay::Slot;
using Tone = LatencyTone;
// The ceiling at which the saturating helpers stop. The same number also appears as text in the
// ordering tests, where it stands in for a missing displayId.
constexpr auto kMax = std::numeric_limits<std::int64_t>::max();

// Builds a server with a new random id on each call, so two servers never match by id unless one
// is copied from the other. The name repeats the ip, and the port stays at 443 unless given, which
// leaves latency, displayId and ip as the inputs that tests vary.
Server server(const char* ip, std::optional<std::int64_t> displayId, PingStatus status,
              std::optional<std::int64_t> serverMs, std::int64_t port = 443) {
  Server s;
  s.id = QUuid::createUuid();
  s.ip = QString::fromLatin1(ip);
  s.port = port;
  s.name = s.ip;
  s.displayId = displayId;
  s.pingStatus = status;
  s.serverLatencyMs = serverMs;
  return s;
}

// The values are positional, so this line depends on the order of ServerGroup's fields. An absent
// groupId makes the group sort by its name.
ServerGroup group(const char* name, std::optional<QString> groupId, std::vector<Server> servers) {
  return {QUuid::createUuid(), QString::fromUtf8(name), QString(), std::move(groupId), std::move(servers), false};
}

// Reduces the result to its ips so that one comparison checks both the order and the number of
// servers, and a failure prints the whole list.
QStringList ips(const std::vector<Server>& servers) {
  QStringList out;
  for (const Server& s : servers) out << s.ip;
  return out;
}

QStringList names(const std::vector<ServerGroup>& groups) {
  QStringList out;
  for (const ServerGroup& g : groups) out << g.name;
  return out;
}

// ---- rounding ----

TEST(LatencyMath, RoundsHalvesAwayFromZeroAndSaturates) {
  // A half moves away from zero on both sides, so -2.5 gives -3 and not -2.
  EXPECT_EQ(LatencyMath::roundHalfAway(2.5), 3);
  EXPECT_EQ(LatencyMath::roundHalfAway(-2.5), -3);
  EXPECT_EQ(LatencyMath::roundHalfAway(2.4999), 2);
  // 1e300 lies far outside the 64-bit range, where a plain cast would be undefined behaviour, so
  // the result must be clamped first.
  EXPECT_EQ(LatencyMath::roundHalfAway(1e300), kMax);
  // The smallest value minus 1 would overflow; it stays at the minimum.
  EXPECT_EQ(LatencyMath::saturatingSub(std::numeric_limits<std::int64_t>::min(), 1),
            std::numeric_limits<std::int64_t>::min());
  // 10 minus the minimum is 10 + 2^63, above the largest value, so the subtraction inside must
  // saturate before the floor of 1 is applied.
  EXPECT_EQ(LatencyMath::localLatency(10, std::numeric_limits<std::int64_t>::min()), kMax);
  EXPECT_EQ(LatencyMath::localLatency(41, 40), 1);
  // 30 - 40 is -10, which the floor raises to 1. A total below the server's own latency therefore
  // still counts as a usable, and very good, local latency.
  EXPECT_EQ(LatencyMath::localLatency(30, 40), 1);
}

// ---- RouteRowDisplay.make ----

struct MakeRow {
  // Becomes the suffix of the generated test name, so it must be unique within the suite and hold
  // only letters, digits and underscores.
  const char* name;
  PingStatus status;
  std::optional<std::int64_t> serverMs;
  // Filled by position in the table below: total slot, server slot, unavailable flag, then three
  // tones. The last tone belongs to the server latency, as the row with a total of 700 and a
  // server value of 40 shows by ending in good.
  RouteRowDisplay expected;
};

class RouteRowMakeTest : public ::testing::TestWithParam<MakeRow> {};

TEST_P(RouteRowMakeTest, FillsTheRow) {
  const RouteRowDisplay row = RouteRowDisplay::make(GetParam().status, GetParam().serverMs);
  EXPECT_EQ(row, GetParam().expected);
  // Holds for every row, so a table entry that expected two different values here would fail even
  // if make() produced it.
  EXPECT_EQ(row.tone, row.localTone);
}

// The idle and testing rows walk the server tone's limits: 299 is good, 300 and 599 are mid, 600
// is bad. A total without a server value is still shown, but all tones stay none. Unavailable is
// different from pending: it blanks both slots and sets the flag, even when a server value of 40
// was passed in.
INSTANTIATE_TEST_SUITE_P(
    Rows, RouteRowMakeTest,
    ::testing::Values(MakeRow{"result_with_server_good",
                              PingStatus::result(250),
                              40,
                              {Slot::value(250), Slot::value(40), false, Tone::good, Tone::good, Tone::good}},
                      MakeRow{"result_with_server_mid",
                              PingStatus::result(400),
                              40,
                              {Slot::value(400), Slot::value(40), false, Tone::mid, Tone::mid, Tone::good}},
                      MakeRow{"result_with_server_bad",
                              PingStatus::result(700),
                              40,
                              {Slot::value(700), Slot::value(40), false, Tone::bad, Tone::bad, Tone::good}},
                      MakeRow{"total_below_server_is_good",
                              PingStatus::result(30),
                              40,
                              {Slot::value(30), Slot::value(40), false, Tone::good, Tone::good, Tone::good}},
                      MakeRow{"result_without_server",
                              PingStatus::result(90),
                              std::nullopt,
                              {Slot::value(90), Slot::pending(), false, Tone::none, Tone::none, Tone::none}},
                      MakeRow{"idle_with_server_299",
                              PingStatus::idle(),
                              299,
                              {Slot::pending(), Slot::value(299), false, Tone::none, Tone::none, Tone::good}},
                      MakeRow{"testing_with_server_300",
                              PingStatus::testing(),
                              300,
                              {Slot::pending(), Slot::value(300), false, Tone::none, Tone::none, Tone::mid}},
                      MakeRow{"testing_with_server_599",
                              PingStatus::testing(),
                              599,
                              {Slot::pending(), Slot::value(599), false, Tone::none, Tone::none, Tone::mid}},
                      MakeRow{"idle_with_server_600",
                              PingStatus::idle(),
                              600,
                              {Slot::pending(), Slot::value(600), false, Tone::none, Tone::none, Tone::bad}},
                      MakeRow{"idle_without_server",
                              PingStatus::idle(),
                              std::nullopt,
                              {Slot::pending(), Slot::pending(), false, Tone::none, Tone::none, Tone::none}},
                      MakeRow{"unavailable_hides_server_value",
                              PingStatus::unavailable(),
                              40,
                              {Slot::blank(), Slot::blank(), true, Tone::none, Tone::none, Tone::none}},
                      MakeRow{"unavailable_without_server",
                              PingStatus::unavailable(),
                              std::nullopt,
                              {Slot::blank(), Slot::blank(), true, Tone::none, Tone::none, Tone::none}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- localDisplaySlot ----

struct DisplaySlotRow {
  const char* name;
  PingStatus status;
  std::optional<std::int64_t> serverMs;
  // The slot after division, not the raw local latency: a total of 100 with a server value of 40
  // leaves 60 and is shown as 20.
  Slot expected;
};

class LocalDisplaySlotTest : public ::testing::TestWithParam<DisplaySlotRow> {};

// Goes through make() rather than building a row by hand, so the slots being divided are the ones
// a real status produces.
TEST_P(LocalDisplaySlotTest, DividesTheLocalLeg) {
  EXPECT_EQ(RouteRowDisplay::make(GetParam().status, GetParam().serverMs).localDisplaySlot(), GetParam().expected);
}

// The divisor is 3 and the result is rounded, then floored at 1. With 47 and 40 the local part is
// 7, and 7 / 3 = 2.33 gives 2; with 41 and 40 it is 1 / 3, which rounds to 0 and is lifted to 1.
// While the server value is pending the whole total is divided, so 90 gives 30. Pending and blank
// slots pass through unchanged because they carry no number.
INSTANTIATE_TEST_SUITE_P(
    Rows, LocalDisplaySlotTest,
    ::testing::Values(DisplaySlotRow{"t100_s40", PingStatus::result(100), 40, Slot::value(20)},
                      DisplaySlotRow{"t41_s40_floor_one", PingStatus::result(41), 40, Slot::value(1)},
                      DisplaySlotRow{"total_below_server", PingStatus::result(10), 400, Slot::value(1)},
                      DisplaySlotRow{"t90_server_pending", PingStatus::result(90), std::nullopt, Slot::value(30)},
                      DisplaySlotRow{"half_rounds_up_t47_s40", PingStatus::result(47), 40, Slot::value(2)},
                      DisplaySlotRow{"t1_no_server", PingStatus::result(1), std::nullopt, Slot::value(1)},
                      DisplaySlotRow{"pending_unchanged", PingStatus::testing(), 40, Slot::pending()},
                      DisplaySlotRow{"blank_unchanged", PingStatus::unavailable(), 40, Slot::blank()}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- ordering ----

TEST(SortedServers, ServersWithKeysFirstThenSmallerLocalLatency) {
  // The two servers without a key still need a fixed order: they fall back to the text key, where
  // displayId 1 comes before 3.
  const auto sorted = EndpointListOrdering::sortedServers({
      server("10.0.0.1", 1, PingStatus::result(90), std::nullopt),  // no server latency: no key
      server("10.0.0.2", 2, PingStatus::result(200), 20),           // 180
      server("10.0.0.3", 3, PingStatus::idle(), 20),                // no key
      server("10.0.0.4", 4, PingStatus::result(100), 40),           // 60
  });
  EXPECT_EQ(ips(sorted), QStringList({"10.0.0.4", "10.0.0.2", "10.0.0.1", "10.0.0.3"}));
}

TEST(SortedServers, EqualLatencyOrdersByStableKeyAsText) {
  const auto sorted = EndpointListOrdering::sortedServers({
      server("a", 9, PingStatus::result(100), 40),
      server("b", std::nullopt, PingStatus::result(100), 40),
      server("c", 95, PingStatus::result(100), 40),
      server("d", 10, PingStatus::result(100), 40),
  });
  // "10-" < "9-" < "9223372036854775807-" < "95-"
  EXPECT_EQ(ips(sorted), QStringList({"d", "a", "b", "c"}));
}

TEST(SortedServers, EqualStableKeysKeepInputOrder) {
  Server first = server("10.0.0.1", 1, PingStatus::idle(), std::nullopt);
  // The copy keeps displayId, ip and port, and changes only id and name. If the random id took
  // part in the comparison, the result would vary from run to run.
  Server second = first;
  second.id = QUuid::createUuid();
  second.name = QStringLiteral("second");
  const auto sorted = EndpointListOrdering::sortedServers({first, second});
  // Compared by id because both servers have the same ip, so ips() could not tell them apart.
  EXPECT_EQ(sorted[0].id, first.id);
  EXPECT_EQ(sorted[1].id, second.id);
}

TEST(SortedServers, LocalLatencyFloorMakesTiesByText) {
  // Both local legs are max(1, ...) = 1; the text key decides.
  const auto sorted = EndpointListOrdering::sortedServers({
      server("10.0.0.2", 2, PingStatus::result(10), 50),
      server("10.0.0.1", 2, PingStatus::result(41), 40),
  });
  // The raw differences are -40 and 1. Without the floor the first server would win; with it both
  // are 1, and since the displayIds are equal too, the ip in the text key decides.
  EXPECT_EQ(ips(sorted), QStringList({"10.0.0.1", "10.0.0.2"}));
}

TEST(BestSum, SmallestLocalLatencyOfQualifyingServers) {
  // The candidates are 60 and 40. The third server has the smallest total, 5, but no server
  // latency, so it is skipped instead of being taken as 5.
  EXPECT_EQ(EndpointListOrdering::bestSum(
                group("g", "JP",
                      {server("a", 1, PingStatus::result(100), 40), server("b", 2, PingStatus::result(90), 50),
                       server("c", 3, PingStatus::result(5), std::nullopt)})),
            40);
  // A group with no qualifying server, or no servers at all, gives nullopt rather than 0, which
  // would otherwise rank it as the fastest.
  EXPECT_EQ(EndpointListOrdering::bestSum(group("g", "JP", {server("a", 1, PingStatus::result(100), std::nullopt)})),
            std::nullopt);
  EXPECT_EQ(EndpointListOrdering::bestSum(group("g", "JP", {})), std::nullopt);
}

TEST(SortedGroups, BestSumFirstThenGroupKeyAsText) {
  // The sums are 30 for "fast" and 200 for "slow"; the other two have none and follow by group
  // key. Sorting those by name would put "no-latency-a" first, so the expected order also shows
  // that a groupId takes precedence over the name.
  const auto sorted = EndpointListOrdering::sortedGroups({
      group("no-latency-b", QStringLiteral("US"), {server("a", 1, PingStatus::idle(), 10)}),
      group("slow", QStringLiteral("DE"), {server("b", 1, PingStatus::result(300), 100)}),
      group("no-latency-a", std::nullopt, {}),  // key is the name "no-latency-a"
      group("fast", QStringLiteral("JP"), {server("c", 1, PingStatus::result(60), 30)}),
  });
  // US < no-latency-a in code-point order (upper case before lower case).
  EXPECT_EQ(names(sorted), QStringList({"fast", "slow", "no-latency-b", "no-latency-a"}));
}

TEST(SortedGroups, NoLatencyAnywhereKeepsGroupKeyOrderAndNoRecommendation) {
  // Each group misses the local latency in its own way: one server has a total but no server
  // value, one has a server value but no result, and the last group is empty.
  const std::vector<ServerGroup> groups = {
      group("s", QStringLiteral("SG"), {server("a", 1, PingStatus::result(50), std::nullopt)}),
      group("h", QStringLiteral("HK"), {server("b", 1, PingStatus::idle(), 10)}),
      group("j", QStringLiteral("JP"), {}),
  };
  EXPECT_EQ(names(EndpointListOrdering::sortedGroups(groups)), QStringList({"h", "j", "s"}));
  EXPECT_EQ(RecommendedEndpoint::recommendedGroupId(groups), std::nullopt);
  EXPECT_EQ(RecommendedEndpoint::recommendedServer(groups), std::nullopt);
}

// ---- recommendation ----

TEST(Recommendation, SmallestLocalLatencyWins) {
  const std::vector<ServerGroup> groups = {
      group("jp", QStringLiteral("JP"), {server("a", 12, PingStatus::result(68), 27)}),  // 41
      group("hk", QStringLiteral("HK"),
            {server("b", 1, PingStatus::result(38), 12),    // 26
             server("c", 2, PingStatus::result(42), 20)}),  // 22
  };
  // Compared through the input vector because group() assigns random ids.
  EXPECT_EQ(RecommendedEndpoint::recommendedGroupId(groups), groups[1].id);
  EXPECT_EQ(RecommendedEndpoint::recommendedServer(groups)->ip, QStringLiteral("c"));
}

TEST(Recommendation, TiesGoToTheSmallerDisplayIdAsText) {
  const std::vector<ServerGroup> groups = {
      group("nine", QStringLiteral("JP"), {server("a", 9, PingStatus::result(100), 40)}),
      group("ten", QStringLiteral("HK"), {server("b", 10, PingStatus::result(100), 40)}),
  };
  // Both local latencies are 60. A numeric comparison would choose 9 and the first group.
  EXPECT_EQ(RecommendedEndpoint::recommendedGroupId(groups), groups[1].id) << "\"10\" < \"9\"";
}

TEST(Recommendation, FullTieKeepsTheEarlierCandidate) {
  const std::vector<ServerGroup> groups = {
      group("first", QStringLiteral("JP"), {server("a", 3, PingStatus::result(100), 40)}),
      group("second", QStringLiteral("HK"), {server("b", 3, PingStatus::result(100), 40)}),
  };
  // Latency and displayId are both equal. The group keys would favour HK over JP, so they must not
  // be used as a further tie-break here.
  EXPECT_EQ(RecommendedEndpoint::recommendedGroupId(groups), groups[0].id);
}

TEST(Recommendation, ServerWithoutReportedLatencyTakesNoPart) {
  const std::vector<ServerGroup> groups = {
      group("fast-no-server-latency", QStringLiteral("JP"), {server("a", 1, PingStatus::result(5), std::nullopt)}),
      group("slow", QStringLiteral("HK"), {server("b", 2, PingStatus::result(500), 40)}),
  };
  // The total of 5 would win easily if it counted. The chosen server has a local latency of 460,
  // so a slow but complete measurement beats a fast incomplete one.
  EXPECT_EQ(RecommendedEndpoint::recommendedGroupId(groups), groups[1].id);
}

// ---- wobble ----

struct BaseRow {
  // A divisor of zero or less acts as 1, which is why 7 stays 7 for both 0 and -2. Otherwise the
  // quotient is rounded with halves away from zero, so 5 / 2 = 2.5 gives 3, and results below 1
  // become 1.
  std::int64_t realMs, divisor, expected;
};

class DisplayBaseTest : public ::testing::TestWithParam<BaseRow> {};

TEST_P(DisplayBaseTest, DividesAndFloorsAtOne) {
  EXPECT_EQ(LatencyWobble::displayBase(GetParam().realMs, GetParam().divisor), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, DisplayBaseTest,
                         ::testing::Values(BaseRow{60, 3, 20}, BaseRow{5, 2, 3}, BaseRow{1, 3, 1}, BaseRow{0, 1, 1},
                                           BaseRow{-7, 1, 1}, BaseRow{7, 0, 7}, BaseRow{7, -2, 7},
                                           BaseRow{360, 3, 120}),
                         [](const auto& info) {
                           // A minus sign is not allowed in a test name, so negative inputs are
                           // written as 0. The number after "_div" is the row index, not the
                           // divisor; it keeps names unique, as with 0 and -7, which become
                           // real0_div3 and real0_div4.
                           return "real" + std::to_string(info.param.realMs < 0 ? 0 : info.param.realMs) + "_div" +
                                  std::to_string(info.index);
                         });

struct WobbleRow {
  const char* name;
  // The expected values are exact, so a change to how the seed is mixed breaks these rows even if
  // the result stays within the amplitude.
  std::int64_t base, seed, expected;
};

class WobbleTest : public ::testing::TestWithParam<WobbleRow> {};

TEST_P(WobbleTest, IsDeterministic) {
  EXPECT_EQ(LatencyWobble::wobble(GetParam().base, GetParam().seed), GetParam().expected);
  // The second, identical call would catch a result that depended on state left by the first.
  EXPECT_EQ(LatencyWobble::wobble(GetParam().base, GetParam().seed), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, WobbleTest,
                         ::testing::Values(WobbleRow{"base100_seed0", 100, 0, 102},
                                           WobbleRow{"base100_seed1", 100, 1, 107}, WobbleRow{"base1_seed0", 1, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The limits 108 and 132 are 120 plus or minus 10 percent. Negative seeds are included because a
// signed remainder could otherwise push the offset out of range. Bases of 0 and below must still
// give at least 1.
TEST(Wobble, StaysWithinTheAmplitudeAndNeverBelowOne) {
  for (std::int64_t seed = -500; seed < 500; ++seed) {
    const auto v = LatencyWobble::wobble(120, seed);
    EXPECT_GE(v, 108);
    EXPECT_LE(v, 132);
    EXPECT_GE(LatencyWobble::wobble(0, seed), 1);
    EXPECT_GE(LatencyWobble::wobble(-50, seed), 1);
  }
  // Saturates at the top instead of wrapping to a negative number (which would floor to 1).
  EXPECT_GT(LatencyWobble::wobble(kMax, 1), kMax / 2);
}

TEST(Wobble, SlotSeedsOfARow) {
  // The first argument is multiplied by 7919 and the second is added: 10 * 7919 + 32 = 79222.
  // Neighbouring slots thus get neighbouring seeds. The multiplication has to be done unsigned,
  // since signed overflow is undefined while unsigned arithmetic wraps.
  EXPECT_EQ(LatencyWobble::slotSeed(10, 1 * 31 + 1), 79222);
  EXPECT_EQ(LatencyWobble::slotSeed(10, 1 * 31 + 2), 79223);
  // Wraps instead of overflowing.
  EXPECT_EQ(LatencyWobble::slotSeed(kMax, 0), static_cast<std::int64_t>(static_cast<std::uint64_t>(kMax) * 7919ULL));
}

}  // namespace
