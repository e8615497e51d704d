/*
 * Checks how an entitlement's end is worked out and how it is watched. The calculator part is
 * pure: a calendar day or a zoned date-time becomes an instant, and the latest of several
 * deadlines is chosen. The scheduler part runs on a fake clock, where time moves only through
 * `advance`, so ticks and reports can be placed to the millisecond. Both parts share the deadlines
 * `tenAM` and `elevenAM`.
 */
#include "Account/EntitlementExpiryCalculator.h"
#include "Home/ExpiryScheduler.h"
#include "Platform/fake/FakeClock.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QTimeZone>

#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace Calc = EntitlementExpiryCalculator;

// Names UTC explicitly, so the expected instants do not shift with the zone of the machine running
// the tests.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

// Uses one kind throughout, so two deadlines made here differ only by their time.
EntitlementDeadline deadlineAt(const QDateTime& at) { return {at, EntitlementExpiryKind::member}; }

// Names a row's test after its `name` field. GoogleTest wants these names unique within a suite
// and without spaces, hence the underscores in the tables.
template <class Row>
std::string rowName(const ::testing::TestParamInfo<Row>& info) {
  return info.param.name;
}

// ---- memberDeadline ----

struct MemberDeadlineRow {
  const char* name;
  std::optional<QString> vipEndsAt;
  std::optional<QDateTime> expected;
};

class MemberDeadlineTest : public ::testing::TestWithParam<MemberDeadlineRow> {};

// The named day still belongs to the membership, so the deadline is the start of the next one:
// "2025-03-01" ends at 2025-03-02 00:00 UTC.
TEST_P(MemberDeadlineTest, IsMidnightUTCAfterTheNamedDay) {
  const auto deadline = Calc::memberDeadline(GetParam().vipEndsAt);
  // Comparing presence first makes the dereference of `expected` below valid.
  ASSERT_EQ(deadline.has_value(), GetParam().expected.has_value());
  if (deadline) {
    EXPECT_EQ(deadline->expireAt, *GetParam().expected);
    EXPECT_EQ(deadline->kind, EntitlementExpiryKind::member);
  }
}

// Anything but a real day written as yyyy-MM-dd gives no deadline, including a full date-time and
// 30 February. The last two rows carry the added day into a leap day and into a new year.
INSTANTIATE_TEST_SUITE_P(
    Rows, MemberDeadlineTest,
    ::testing::Values(MemberDeadlineRow{"absent", std::nullopt, std::nullopt},
                      MemberDeadlineRow{"empty", QString(), std::nullopt},
                      MemberDeadlineRow{"slashes", QStringLiteral("2025/03/01"), std::nullopt},
                      MemberDeadlineRow{"date_time", QStringLiteral("2025-03-01T00:00:00Z"), std::nullopt},
                      MemberDeadlineRow{"no_such_day", QStringLiteral("2025-02-30"), std::nullopt},
                      MemberDeadlineRow{"words", QStringLiteral("tomorrow"), std::nullopt},
                      MemberDeadlineRow{"plain_day", QStringLiteral("2025-03-01"), utc(2025, 3, 2)},
                      MemberDeadlineRow{"leap_day_next", QStringLiteral("2024-02-28"), utc(2024, 2, 29)},
                      MemberDeadlineRow{"year_end", QStringLiteral("2024-12-31"), utc(2025, 1, 1)}),
    rowName<MemberDeadlineRow>);

// Runs the same day under zones 8 hours ahead of, 8 hours behind and 14 hours ahead of UTC. Were
// local midnight used, Shanghai would give 2025-03-01T16:00:00Z instead of the expected
// 2025-03-02T00:00:00Z.
TEST(MemberDeadline, DoesNotDependOnTheMachineTimeZone) {
  const QByteArray saved = qgetenv("TZ");
  for (const char* zone : {"Asia/Shanghai", "America/Los_Angeles", "Pacific/Kiritimati"}) {
    SCOPED_TRACE(zone);
    qputenv("TZ", zone);
    // The C library takes over a changed TZ for certain only after this call.
    tzset();
    const auto deadline = Calc::memberDeadline(QStringLiteral("2025-03-01"));
    ASSERT_TRUE(deadline);
    EXPECT_EQ(deadline->expireAt.toUTC().toString(Qt::ISODate), QStringLiteral("2025-03-02T00:00:00Z"));
  }
  // A null value means that TZ was not set, so it is removed again instead of being left empty.
  if (saved.isNull())
    qunsetenv("TZ");
  else
    qputenv("TZ", saved);
  tzset();
}

// ---- internet date-times ("expires_at") ----

struct DateTimeRow {
  const char* name;
  QString text;
  std::optional<QDateTime> expected;
};

class InternetDateTimeTest : public ::testing::TestWithParam<DateTimeRow> {};

TEST_P(InternetDateTimeTest, ParsesOnlyZonedDateTimes) {
  // QDateTime compares instants, so a text with an offset equals its UTC counterpart.
  EXPECT_EQ(Calc::parseInternetDateTime(GetParam().text), GetParam().expected);
}

// A zone is required, and offsets are worked out to UTC: 23:30 on 28 February at -10:30 is 34:00,
// thus 10:00 on 1 March. Digits past the millisecond are cut, not rounded (.123456 becomes 123
// ms). Lower-case t and z pass, but hour 24 and a trailing space do not.
INSTANTIATE_TEST_SUITE_P(
    Rows, InternetDateTimeTest,
    ::testing::Values(
        DateTimeRow{"zulu", QStringLiteral("2025-03-01T10:00:00Z"), utc(2025, 3, 1, 10)},
        DateTimeRow{"fraction", QStringLiteral("2025-03-01T10:00:00.250Z"), utc(2025, 3, 1, 10, 0, 0, 250)},
        DateTimeRow{"long_fraction_cut", QStringLiteral("2025-03-01T10:00:00.123456Z"), utc(2025, 3, 1, 10, 0, 0, 123)},
        DateTimeRow{"east_offset", QStringLiteral("2025-03-01T18:00:00+08:00"), utc(2025, 3, 1, 10)},
        DateTimeRow{"west_offset_crosses_day", QStringLiteral("2025-02-28T23:30:00-10:30"), utc(2025, 3, 1, 10)},
        DateTimeRow{"no_zone", QStringLiteral("2025-03-01T10:00:00"), std::nullopt},
        DateTimeRow{"day_only", QStringLiteral("2025-03-01"), std::nullopt},
        DateTimeRow{"basic_form", QStringLiteral("20250301T100000Z"), std::nullopt},
        DateTimeRow{"hour_25", QStringLiteral("2025-03-01T25:00:00Z"), std::nullopt},
        DateTimeRow{"hour_24", QStringLiteral("2025-03-01T24:00:00Z"), std::nullopt},
        DateTimeRow{"no_such_day", QStringLiteral("2025-02-30T10:00:00Z"), std::nullopt},
        DateTimeRow{"lower_case_separators", QStringLiteral("2025-03-01t10:00:00z"), utc(2025, 3, 1, 10)},
        DateTimeRow{"trailing_text", QStringLiteral("2025-03-01T10:00:00Z "), std::nullopt},
        DateTimeRow{"empty", QString(), std::nullopt}),
    rowName<DateTimeRow>);

// ---- effective ----

struct EffectiveRow {
  const char* name;
  std::vector<std::optional<EntitlementDeadline>> deadlines;
  std::optional<EntitlementDeadline> expected;
};

class EffectiveTest : public ::testing::TestWithParam<EffectiveRow> {};

// Absent entries are skipped, and with nothing left the result is absent too. The latest is found
// wherever it stands in the list.
TEST_P(EffectiveTest, LatestWinsFirstAmongEquals) {
  EXPECT_EQ(Calc::effective(GetParam().deadlines), GetParam().expected);
}

// Three seconds after the start of the scheduler fixture's clock, which its tests count on.
const auto tenAM = deadlineAt(utc(2025, 3, 1, 10));
const auto elevenAM = deadlineAt(utc(2025, 3, 1, 11));

INSTANTIATE_TEST_SUITE_P(Rows, EffectiveTest,
                         ::testing::Values(EffectiveRow{"empty", {}, std::nullopt},
                                           EffectiveRow{"only_absent", {std::nullopt, std::nullopt}, std::nullopt},
                                           EffectiveRow{"absent_then_one", {std::nullopt, tenAM}, tenAM},
                                           EffectiveRow{"equal_pair", {tenAM, tenAM}, tenAM},
                                           EffectiveRow{"latest_wins", {tenAM, elevenAM, elevenAM}, elevenAM},
                                           EffectiveRow{"latest_first", {elevenAM, tenAM}, elevenAM}),
                         rowName<EffectiveRow>);

// The 250 ms show that the time is stored finer than whole seconds. The last check reuses the
// valid time with an unknown kind, so the kind alone makes it fail.
TEST(EntitlementDeadlineJson, RoundTripsWithItsKeys) {
  const auto deadline = deadlineAt(utc(2025, 3, 2, 0, 0, 0, 250));
  const QJsonObject json = deadline.toJson();
  EXPECT_EQ(json.value(QStringLiteral("kind")).toString(), QStringLiteral("member"));
  EXPECT_EQ(EntitlementDeadline::fromJson(json), deadline);
  EXPECT_FALSE(EntitlementDeadline::fromJson({{QStringLiteral("expireAt"), json.value(QStringLiteral("expireAt"))},
                                              {QStringLiteral("kind"), QStringLiteral("trial")}}));
}

// ---- ExpiryScheduler ----

class ExpirySchedulerTest : public ::testing::Test {
 protected:
  ExpirySchedulerTest() {
    QObject::connect(&scheduler, &ExpiryScheduler::expire,
                     [this](const EntitlementDeadline& deadline) { reported.push_back(deadline); });
  }

  // Declared before the scheduler, so it is built first and is still there when the scheduler is
  // destroyed and drops its timer.
  FakeClock clock{utc(2025, 3, 1, 9, 59, 57)};
  // One second is the tick interval; a deadline between two ticks is noticed at the later one
  // unless the caller ticks first.
  ExpiryScheduler scheduler{1s, clock};
  std::vector<EntitlementDeadline> reported;
};

// A deadline already behind the clock needs no watching: `start` reports it before returning, and
// later ticks have nothing left to report.
TEST_F(ExpirySchedulerTest, PassedDeadlineIsReportedInsideStartWithoutTimer) {
  const auto past = deadlineAt(clock.now().addSecs(-5));
  scheduler.start(past);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], past);
  EXPECT_EQ(clock.pendingTimers(), 0);
  EXPECT_TRUE(scheduler.fired());
  EXPECT_FALSE(scheduler.deadline());
  EXPECT_FALSE(scheduler.tick());
  EXPECT_EQ(reported.size(), 1u);
}

// The boundary belongs to the past: a deadline equal to now is reported at once.
TEST_F(ExpirySchedulerTest, DeadlineExactlyNowCountsAsPassed) {
  scheduler.start(deadlineAt(clock.now()));
  EXPECT_EQ(reported.size(), 1u);
}

TEST_F(ExpirySchedulerTest, WatchedDeadlineIsReportedOnceByTheTimer) {
  scheduler.start(tenAM);  // three seconds ahead
  EXPECT_TRUE(scheduler.isWatching());
  // Stops one millisecond short, so an early report would be caught here and a late one after the
  // next step.
  clock.advance(2999ms);  // ticks at +1 s and +2 s find it ahead
  EXPECT_TRUE(reported.empty());
  clock.advance(1ms);  // the tick at +3 s
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], tenAM);
  EXPECT_EQ(clock.pendingTimers(), 0);
  clock.advance(10s);
  EXPECT_FALSE(scheduler.tick());
  EXPECT_EQ(reported.size(), 1u);
}

TEST_F(ExpirySchedulerTest, CallerTickReportsAndReturnsTrueOnce) {
  scheduler.start(tenAM);
  EXPECT_FALSE(scheduler.tick());
  clock.advance(3500ms);  // the timer reports at +3 s
  ASSERT_EQ(reported.size(), 1u);
  // A scheduler that has fired can be started again. This deadline lies 300 ms ahead, within the
  // first tick interval, so only the caller's own tick can find it.
  scheduler.start(deadlineAt(clock.now().addMSecs(300)));
  clock.advance(300ms);  // before the timer's first second
  EXPECT_TRUE(scheduler.tick());
  EXPECT_FALSE(scheduler.tick());
  EXPECT_EQ(reported.size(), 2u);
}

// The second start leaves a single timer, and the ten seconds run past both deadlines, so a
// leftover of the first would show as an extra report.
TEST_F(ExpirySchedulerTest, StartWhileWatchingReplacesDeadlineAndTimer) {
  scheduler.start(tenAM);
  const auto later = deadlineAt(utc(2025, 3, 1, 10, 0, 5));
  scheduler.start(later);
  EXPECT_EQ(clock.pendingTimers(), 1);
  clock.advance(10s);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], later);
}

// Cancelling drops the deadline without marking it as fired, which tells it apart from one that
// was reported.
TEST_F(ExpirySchedulerTest, CancelIsIdempotentAndStopsReports) {
  scheduler.cancel();  // idle: nothing to do
  scheduler.start(tenAM);
  scheduler.cancel();
  scheduler.cancel();
  EXPECT_EQ(clock.pendingTimers(), 0);
  EXPECT_FALSE(scheduler.deadline());
  EXPECT_FALSE(scheduler.fired());
  clock.advance(10s);
  EXPECT_FALSE(scheduler.tick());
  EXPECT_TRUE(reported.empty());
}

TEST_F(ExpirySchedulerTest, StateIsClearedBeforeTheCallbackWhichMayRestart) {
  const auto next = deadlineAt(utc(2025, 3, 1, 11));
  bool sawCleared = false;
  // With the fixture's connection still in place, each deadline would be recorded twice.
  QObject::disconnect(&scheduler, &ExpiryScheduler::expire, nullptr, nullptr);  // this test's own receiver instead
  QObject::connect(&scheduler, &ExpiryScheduler::expire, [&](const EntitlementDeadline& deadline) {
    sawCleared = scheduler.fired() && !scheduler.deadline() && !scheduler.isWatching();
    reported.push_back(deadline);
    // Only the first deadline restarts. Starting again with `next` once it has passed would report
    // inside `start` and call this receiver without end.
    if (deadline == tenAM) scheduler.start(next);
  });
  scheduler.start(tenAM);
  clock.advance(3s);
  EXPECT_TRUE(sawCleared);
  // The start made inside the receiver must survive: the scheduler may not clear its state after
  // emitting.
  EXPECT_TRUE(scheduler.isWatching());
  EXPECT_EQ(scheduler.deadline(), next);
  clock.advance(1h);
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[1], next);
}

// A timer outliving its scheduler would call into a destroyed object; advancing past 10:00 shows
// that none is left.
TEST(ExpirySchedulerLifetime, ReleasingAWatchingSchedulerStopsItsTimer) {
  FakeClock clock{utc(2025, 3, 1, 9)};
  int reports = 0;
  {
    ExpiryScheduler scheduler{1s, clock};
    QObject::connect(&scheduler, &ExpiryScheduler::expire, [&](const EntitlementDeadline&) { ++reports; });
    scheduler.start(tenAM);
    EXPECT_EQ(clock.pendingTimers(), 1);
  }
  EXPECT_EQ(clock.pendingTimers(), 0);
  clock.advance(2h);
  EXPECT_EQ(reports, 0);
}

}  // namespace
