// Session figures: the formatters' boundaries and the accumulator across counter restarts.
#include "Connection/ConnectionSessionStats.h"
#include "Connection/SessionTrafficAccumulator.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using F = ConnectionSessionStats::Formatted;

struct SpeedCase {
  const char* name;
  double input;
  F expected;
};
class FormatSpeedTest : public testing::TestWithParam<SpeedCase> {};
TEST_P(FormatSpeedTest, Formats) {
  EXPECT_EQ(ConnectionSessionStats::formatSpeed(GetParam().input), GetParam().expected);
}
// The rows sit on the unit boundaries: 999 stays in B/s and 1000 becomes "1" KB/s. 999999 shows
// that the unit is picked before rounding: it stays in KB/s and reads "1000" instead of moving up
// to "1.0" MB/s. Zero, negative, infinite and nan inputs all share one idle text, "0.0" MB/s.
INSTANTIATE_TEST_SUITE_P(
    Stats, FormatSpeedTest,
    testing::Values(SpeedCase{"zero", 0, {"0.0", "MB/s"}}, SpeedCase{"negative", -5, {"0.0", "MB/s"}},
                    SpeedCase{"infinite", std::numeric_limits<double>::infinity(), {"0.0", "MB/s"}},
                    SpeedCase{"nan", std::nan(""), {"0.0", "MB/s"}}, SpeedCase{"b_999", 999, {"999", "B/s"}},
                    SpeedCase{"kb_1000", 1000, {"1", "KB/s"}}, SpeedCase{"kb_999999", 999999, {"1000", "KB/s"}},
                    SpeedCase{"mb_1500000", 1500000, {"1.5", "MB/s"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct TrafficCase {
  const char* name;
  std::uint64_t input;
  F expected;
};
class FormatTrafficTest : public testing::TestWithParam<TrafficCase> {};
TEST_P(FormatTrafficTest, Formats) {
  EXPECT_EQ(ConnectionSessionStats::formatTraffic(GetParam().input), GetParam().expected);
}
// The input is an unsigned byte count, so there are no negative or nan rows here. Precision grows
// with the unit: whole KB, one decimal for MB and two for GB, so 1234567890 / 10^9 = 1.2345...
// reads "1.23".
INSTANTIATE_TEST_SUITE_P(Stats, FormatTrafficTest,
                         testing::Values(TrafficCase{"b_999", 999, {"999", "B"}},
                                         TrafficCase{"kb_999999", 999999, {"1000", "KB"}},
                                         TrafficCase{"mb_1000000", 1000000, {"1.0", "MB"}},
                                         TrafficCase{"gb_1234567890", 1234567890, {"1.23", "GB"}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DurationCase {
  const char* name;
  double input;
  QString expected;
};
class FormatDurationTest : public testing::TestWithParam<DurationCase> {};
TEST_P(FormatDurationTest, Formats) {
  EXPECT_EQ(ConnectionSessionStats::formatDuration(GetParam().input), GetParam().expected);
}
// Fractions are cut, not rounded, so 59.9 does not become "1:00". The hour part appears from 3600
// on and never rolls over into days: 90061 = 25 * 3600 + 1 * 60 + 1 gives "25:01:01".
INSTANTIATE_TEST_SUITE_P(Stats, FormatDurationTest,
                         testing::Values(DurationCase{"fraction_floored", 59.9, "0:59"},
                                         DurationCase{"under_an_hour", 3599, "59:59"},
                                         DurationCase{"one_hour", 3600, "1:00:00"},
                                         DurationCase{"negative", -5, "0:00"},
                                         DurationCase{"over_a_day", 90061, "25:01:01"}),
                         [](const auto& info) { return std::string(info.param.name); });

class AccumulatorTest : public testing::Test {
 protected:
  QDateTime at(int seconds) const { return t0.addSecs(seconds); }
  QDateTime t0 = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
  SessionTrafficAccumulator acc;
};

TEST_F(AccumulatorTest, FirstSampleIsTheBaseline) {
  EXPECT_EQ(acc.ingest(500, 700, at(0)), 0);
  EXPECT_EQ(acc.snapshot, (SessionTrafficAccumulator::Snapshot{0, 0, 0}));
  // The rate joins both directions: (1000 up + 1000 down) / 2 s = 1000 bytes per second.
  EXPECT_DOUBLE_EQ(acc.ingest(1500, 1700, at(2)), 1000);
  EXPECT_EQ(acc.snapshot, (SessionTrafficAccumulator::Snapshot{1000, 1000, 1000}));
}

TEST_F(AccumulatorTest, RestartKeepsTotalsAndNeverRatesNegative) {
  acc.ingest(0, 0, at(0));
  acc.ingest(4000, 2000, at(1));
  // Both counters fell, so this sample adds nothing to the totals and becomes the new baseline; a
  // plain difference would give 10 - 4000 = -3990.
  EXPECT_EQ(acc.ingest(10, 5, at(2)), 0);
  EXPECT_EQ(acc.snapshot.totalUpBytes, 4000u);
  acc.ingest(1010, 5, at(3));
  // Up is 4000 + (1010 - 10) = 5000 and down stays 2000. The peak is still the 6000 of the first
  // second, as the last one carried only 1000.
  EXPECT_EQ(acc.snapshot, (SessionTrafficAccumulator::Snapshot{5000, 2000, 6000}));
}

TEST_F(AccumulatorTest, SameTimestampChangesNoRate) {
  acc.ingest(0, 0, at(0));
  // With no time elapsed there is no rate to compute, yet the 9000 bytes still count towards the
  // totals.
  EXPECT_EQ(acc.ingest(9000, 9000, at(0)), 0);
  EXPECT_EQ(acc.snapshot.peakBytesPerSecond, 0);
  EXPECT_EQ(acc.snapshot.totalUpBytes, 9000u);
}

}  // namespace
