/*
 * Checks the rule that offers the share report at most once per local calendar week and account,
 * and only after a session of at least 900 seconds. The gate compares the Monday midnight of the
 * current week with the one stored by markShown(). Tests build a new gate for each question, so
 * what is remembered between calls lives in the settings, while the fake clock supplies the
 * present. The time zone is passed in, which makes the results independent of the machine.
 */
#include "API/AppSettings.h"
#include "Platform/fake/FakeClock.h"
#include "Sharing/ShareReportGate.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace {

const QTimeZone berlin("Europe/Berlin");

QDateTime local(int y, int m, int d, int h = 0, int min = 0) {
  return QDateTime(QDate(y, m, d), QTime(h, min), berlin);
}
// Anchors are stored as seconds since the epoch, so expected local times are converted the same
// way.
double secs(const QDateTime& t) { return static_cast<double>(t.toSecsSinceEpoch()); }

class ShareReportGateTest : public ::testing::Test {
 protected:
  ShareReportGate gate(const QString& account = QStringLiteral("u1")) {
    return ShareReportGate(settings, account, clock, berlin);
  }
  // Reads the anchor behind the gate's back; 0 stands for nothing stored.
  double stored(const QString& account = QStringLiteral("u1")) {
    return settings.number(AppSettings::Key::shareReportLastWeekAnchor, account).value_or(0);
  }

  QTemporaryDir dir;
  AppSettings settings{dir.filePath(QStringLiteral("defaults.ini"))};
  FakeClock clock{local(2024, 5, 1, 15, 30)};  // a Wednesday
};

using Kind = ShareReportGate::Kind;

TEST_F(ShareReportGateTest, SessionLengthDecidesBeforeTheWeek) {
  struct Row {
    const char* name;
    double seconds;
    Kind expected;
  };
  // The limit is exact and inclusive: 899.999 is not rounded up, and 900 passes. A plain "seconds
  // < 900" is false for NaN, so that row makes sure the gate handles it on its own.
  const Row rows[] = {
      {"899 s is too short", 899, Kind::tooShort},
      {"899.999 s is too short", 899.999, Kind::tooShort},
      {"not a number counts as too short", std::numeric_limits<double>::quiet_NaN(), Kind::tooShort},
      {"negative is too short", -5, Kind::tooShort},
      {"900 s with nothing stored shows", 900, Kind::show},
      {"a day-long session shows", 86400, Kind::show},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto decision = gate().decision(row.seconds);
    EXPECT_EQ(decision.kind, row.expected);
    // For a session that is too short, the value carries its length. NaN is left out because it
    // does not equal even itself.
    if (row.expected == Kind::tooShort && !std::isnan(row.seconds)) {
      EXPECT_EQ(decision.value, row.seconds);
    }
  }
  // Stores the anchor of the clock's current week, so both reasons to refuse apply at once and the
  // length has to win.
  settings.setNumber(AppSettings::Key::shareReportLastWeekAnchor, secs(local(2024, 4, 29)), QStringLiteral("u1"));
  EXPECT_EQ(gate().decision(100).kind, Kind::tooShort) << "a short session never reads as already shown";
}

TEST_F(ShareReportGateTest, WeekAnchorIsMondayMidnightLocal) {
  struct Row {
    const char* name;
    QDateTime at;
    QDateTime anchor;
  };
  // The anchor has to be found by calendar days, not by subtracting seconds. Going back 6 days and
  // 12 hours of elapsed time from 31 March 12:00 would give Sunday 23:00, as the clocks moved
  // forward that morning.
  const Row rows[] = {
      {"wednesday afternoon", local(2024, 5, 1, 15, 30), local(2024, 4, 29)},
      {"monday at midnight is its own anchor", local(2024, 4, 29), local(2024, 4, 29)},
      {"sunday goes back six days", local(2024, 5, 5, 23, 59), local(2024, 4, 29)},
      // 22:30 UTC on Sunday is already Monday 00:30 in Berlin (summer time).
      {"utc sunday evening is local monday", QDateTime(QDate(2024, 5, 5), QTime(22, 30), Qt::UTC), local(2024, 5, 6)},
      {"week that holds the spring clock change", local(2024, 3, 31, 12), local(2024, 3, 25)},
      {"week across new year", local(2025, 1, 1, 9), local(2024, 12, 30)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(gate().weekAnchor(row.at), row.anchor);
  }
}

TEST_F(ShareReportGateTest, OnceAWeekFromTheStoredAnchor) {
  ASSERT_EQ(gate().decision(1000).kind, Kind::show);
  // Asking for a decision stores nothing; the week is used up when markShown() is called.
  gate().markShown();
  EXPECT_EQ(stored(), secs(local(2024, 4, 29))) << "Wednesday stores the preceding Monday 00:00";

  // Moves the clock to Wednesday 17:30, the time from which the later jump to Sunday is measured.
  // A longer session in the same week does not bring the report back.
  clock.advance(std::chrono::hours(2));
  auto again = gate().decision(5000);
  EXPECT_EQ(again.kind, Kind::alreadyShownThisWeek);
  EXPECT_EQ(again.value, secs(local(2024, 4, 29)));

  // Sunday 23:59 is still the same week; Monday 00:00 is the next.
  clock.advance(std::chrono::milliseconds(local(2024, 5, 1, 17, 30).msecsTo(local(2024, 5, 5, 23, 59))));
  EXPECT_EQ(gate().decision(5000).kind, Kind::alreadyShownThisWeek);
  clock.advance(std::chrono::minutes(1));
  EXPECT_EQ(clock.now(), local(2024, 5, 6));
  EXPECT_EQ(gate().decision(5000).kind, Kind::show);
}

TEST_F(ShareReportGateTest, ClockSetBackCountsAsShown) {
  // The report was offered in a later week than the clock now says.
  settings.setNumber(AppSettings::Key::shareReportLastWeekAnchor, secs(local(2024, 6, 3)), QStringLiteral("u1"));
  const auto decision = gate().decision(1000);
  EXPECT_EQ(decision.kind, Kind::alreadyShownThisWeek);
  // The value is the stored anchor, not the one of the current week.
  EXPECT_EQ(decision.value, secs(local(2024, 6, 3)));
}

TEST_F(ShareReportGateTest, EachAccountHasItsOwnWeek) {
  gate(QStringLiteral("u1")).markShown();
  EXPECT_EQ(gate(QStringLiteral("u1")).decision(1000).kind, Kind::alreadyShownThisWeek);
  EXPECT_EQ(gate(QStringLiteral("u2")).decision(1000).kind, Kind::show);
  // The guest key is treated like any other account and keeps its own anchor, so marking it leaves
  // u2 untouched.
  gate(QStringLiteral("guest")).markShown();
  EXPECT_EQ(gate(QStringLiteral("guest")).decision(1000).kind, Kind::alreadyShownThisWeek);
  EXPECT_EQ(gate(QStringLiteral("u2")).decision(1000).kind, Kind::show);
}

}  // namespace
