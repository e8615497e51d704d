/*
 * Takes the membership view model through its life: no report yet, active with or without a
 * countdown, ended, and logged out. Replies enter through `applyBenefit` directly or through
 * `loadBenefit` and a fake service, and time enters through the fake clock or a manual `tick`.
 * Both signals are written to one list, `calls`, so their relative order can be checked. The
 * static text and date helpers are tested last, without a model.
 */
#include "API/APIError.h"
#include "Account/MembershipViewModel.h"
#include "AccountFakes.h"
#include "Platform/fake/FakeClock.h"
#include "support/AwaitTask.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Kind = MembershipState::Kind;

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

// The order is the vip flag, the day, then the exact time; fields left out are absent, as in a
// reply that lacks them.
BenefitResponse benefit(bool vip, std::optional<std::string> vipEndsAt = std::nullopt,
                        std::optional<std::string> expiresAt = std::nullopt) {
  return BenefitResponse{vip, std::move(vipEndsAt), std::move(expiresAt)};
}

class MembershipViewModelTest : public ::testing::Test {
 protected:
  MembershipViewModelTest() {
    QObject::connect(&model, &MembershipViewModel::deadlineChanged, [this] { calls.push_back("deadline"); });
    QObject::connect(&model, &MembershipViewModel::entitlementExpired, [this](EntitlementExpiryKind kind) {
      // The kind is part of the entry, so "expired:member" checks the signal and its argument
      // together.
      calls.push_back("expired:" + rawValue(kind).toStdString());
    });
  }

  // At 09:00, so an expiry at 10:00 leaves 3600 seconds. Clock and service stand before the model,
  // which is built with them and destroyed first.
  FakeClock clock{utc(2025, 3, 1, 9, 0)};
  FakeUserService service;
  MembershipViewModel model{&service, clock};
  std::vector<std::string> calls;
};

TEST_F(MembershipViewModelTest, StartsNotReportedWithNoMembershipTexts) {
  EXPECT_EQ(model.stateKind(), Kind::notReported);
  EXPECT_EQ(model.timeRemaining(), 0);
  EXPECT_EQ(model.timerLabelText(), QStringLiteral("Membership expired"));
  EXPECT_EQ(model.memberExpiryText(), QStringLiteral("00:00"));
  // Neither a tick nor an explicit expiry may turn a state that was never reported into an ended
  // membership.
  model.tick();
  model.markMemberExpired();
  EXPECT_EQ(model.stateKind(), Kind::notReported);
  EXPECT_TRUE(calls.empty());
}

// The two dates serve different purposes when both are present: the exact time sets the deadline
// and the countdown, while the text shows the day from vipEndsAt.
TEST_F(MembershipViewModelTest, ExpiresAtWinsOverVipEndsAt) {
  model.applyBenefit(benefit(true, "2025-03-05", "2025-03-01T10:00:00Z"));
  EXPECT_EQ(model.membershipState(), MembershipState::memberActive(QStringLiteral("Member")));
  ASSERT_TRUE(model.memberDeadline());
  EXPECT_EQ(model.memberDeadline()->expireAt, utc(2025, 3, 1, 10));
  EXPECT_EQ(model.effectiveDeadline(), model.memberDeadline());
  EXPECT_EQ(model.timeRemaining(), 3600);
  EXPECT_EQ(model.memberExpiryText(), QStringLiteral("2025/03/05"));
  EXPECT_EQ(model.timerLabelText(), QStringLiteral("Member until"));
  EXPECT_TRUE(model.isTimerRunning());
  EXPECT_EQ(calls, std::vector<std::string>{"deadline"});
}

TEST_F(MembershipViewModelTest, FractionalExpiresAtParsesTheSameWay) {
  model.applyBenefit(benefit(true, "2025-03-05", "2025-03-01T10:00:00.250Z"));
  ASSERT_TRUE(model.entitlementExpiresAt());
  EXPECT_EQ(*model.entitlementExpiresAt(), utc(2025, 3, 1, 10, 0, 0, 250));
  EXPECT_EQ(model.memberDeadline()->expireAt, utc(2025, 3, 1, 10, 0, 0, 250));
}

// An unreadable exact time counts as absent. The deadline then comes from the day, which still
// belongs to the membership: 5 March ends at 6 March 00:00 UTC.
TEST_F(MembershipViewModelTest, WithoutExpiresAtTheDeadlineIsTheDayAfterVipEndsAt) {
  model.applyBenefit(benefit(true, "2025-03-05", "not a date"));
  EXPECT_FALSE(model.entitlementExpiresAt());
  ASSERT_TRUE(model.memberDeadline());
  EXPECT_EQ(model.memberDeadline()->expireAt, utc(2025, 3, 6));
}

// The vip flag alone makes the membership active. Without a readable date there is nothing to
// count down, yet the deadline signal is still sent once.
TEST_F(MembershipViewModelTest, NeitherDateUsableMeansActiveWithoutCountdown) {
  model.applyBenefit(benefit(true, "05.03.2025", std::nullopt));
  EXPECT_EQ(model.stateKind(), Kind::memberActive);
  EXPECT_FALSE(model.memberDeadline());
  EXPECT_FALSE(model.effectiveDeadline());
  EXPECT_FALSE(model.isTimerRunning());
  EXPECT_EQ(clock.pendingTimers(), 0);
  EXPECT_EQ(calls, std::vector<std::string>{"deadline"});
  // Fallback date: now plus the (zero) remaining time, rounded up to a UTC day.
  EXPECT_EQ(model.memberExpiryText(), QStringLiteral("2025/03/02"));
  clock.advance(10 * 24h);
  EXPECT_EQ(model.stateKind(), Kind::memberActive) << "no expiry is reported without a deadline";
}

// With vip false the dates in the reply are ignored and the stored ones cleared. The text loses
// its day and falls back to the remaining 3600 seconds, shown as 01:00.
TEST_F(MembershipViewModelTest, VipFalseClearsDeadlineButKeepsTimerAndRemainingTime) {
  model.applyBenefit(benefit(true, "2025-03-05", "2025-03-01T10:00:00Z"));
  // Drops the entry from the first reply, so what follows counts only the second.
  calls.clear();
  model.applyBenefit(benefit(false, "2025-03-05", "2025-03-01T10:00:00Z"));
  EXPECT_EQ(model.stateKind(), Kind::noMembership);
  EXPECT_FALSE(model.memberDeadline());
  EXPECT_FALSE(model.memberEndsAt());
  EXPECT_FALSE(model.entitlementExpiresAt());
  EXPECT_EQ(model.timeRemaining(), 3600);
  EXPECT_TRUE(model.isTimerRunning());
  EXPECT_EQ(model.memberExpiryText(), QStringLiteral("01:00"));
  EXPECT_EQ(calls, std::vector<std::string>{"deadline"});
  clock.advance(2h);  // the left-over ticks do nothing
  EXPECT_EQ(calls, std::vector<std::string>{"deadline"});
  EXPECT_EQ(model.timeRemaining(), 3600);
}

// Receivers hear that the deadline is gone before they hear of the expiry, so on "expired" the
// model already shows the ended state.
TEST_F(MembershipViewModelTest, TickAtTheDeadlineEndsMembershipDeadlineCallbackFirst) {
  model.applyBenefit(benefit(true, "2025-03-05", "2025-03-01T09:00:03Z"));
  calls.clear();
  clock.advance(2s);
  EXPECT_EQ(model.timeRemaining(), 1);
  EXPECT_EQ(model.stateKind(), Kind::memberActive);
  clock.advance(1s);  // remaining exactly 0 counts as ended
  EXPECT_EQ(model.stateKind(), Kind::noMembership);
  EXPECT_EQ(model.timeRemaining(), 0);
  EXPECT_FALSE(model.memberDeadline());
  EXPECT_FALSE(model.memberEndsAt());
  EXPECT_FALSE(model.isTimerRunning());
  EXPECT_EQ(clock.pendingTimers(), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"deadline", "expired:member"}));
  // Ending happens once: with the membership over, neither way of ending it sends a second signal.
  model.tick();
  model.markMemberExpired();
  EXPECT_EQ(calls.size(), 2u);
}

// Applying a reply does not end a membership by itself, even with a time an hour past; the next
// tick does. Hence two deadline entries: one from the reply, one from the ending.
TEST_F(MembershipViewModelTest, PastDeadlineFromTheServiceEndsAtTheNextTick) {
  model.applyBenefit(benefit(true, std::nullopt, "2025-03-01T08:00:00Z"));
  EXPECT_EQ(model.timeRemaining(), 0) << "never negative";
  EXPECT_EQ(model.stateKind(), Kind::memberActive);
  model.tick();
  EXPECT_EQ(model.stateKind(), Kind::noMembership);
  EXPECT_EQ(calls, (std::vector<std::string>{"deadline", "deadline", "expired:member"}));
}

// Unlike a reply with vip false, a logout also stops the timer and zeroes the remaining time, and
// it sends no signals.
TEST_F(MembershipViewModelTest, ResetOnLogoutGoesToNotReportedWithoutCallbacks) {
  model.applyBenefit(benefit(true, "2025-03-05", "2025-03-01T10:00:00Z"));
  calls.clear();
  model.resetOnLogout();
  EXPECT_EQ(model.stateKind(), Kind::notReported);
  EXPECT_FALSE(model.memberDeadline());
  EXPECT_FALSE(model.memberEndsAt());
  EXPECT_TRUE(model.entitlementExpiresAt()) << "left as it was";
  EXPECT_EQ(model.timeRemaining(), 0);
  EXPECT_FALSE(model.isTimerRunning());
  EXPECT_EQ(model.timerLabelText(), QStringLiteral("Membership expired"));
  EXPECT_EQ(model.memberExpiryText(), QStringLiteral("00:00"));
  clock.advance(2h);
  EXPECT_TRUE(calls.empty());
}

TEST_F(MembershipViewModelTest, LoadAppliesTheReplyAndFailuresChangeNothing) {
  service.benefit = [] { return benefit(true, "2025-03-05"); };
  await(model.loadBenefit(QStringLiteral("tok")));
  EXPECT_EQ(service.tokens, QStringList{QStringLiteral("tok")});
  EXPECT_EQ(model.stateKind(), Kind::memberActive);

  // An API error and a plain exception are both absorbed by the load, which must keep the
  // membership from the last good reply and stay silent.
  for (auto failure : std::vector<std::function<BenefitResponse()>>{
           []() -> BenefitResponse { throw APIError("server_error", {}, {}, 500); },
           []() -> BenefitResponse { throw std::runtime_error("offline"); }}) {
    service.benefit = failure;
    calls.clear();
    await(model.loadBenefit(QStringLiteral("tok")));
    EXPECT_EQ(model.stateKind(), Kind::memberActive);
    EXPECT_EQ(model.memberEndsAt(), QStringLiteral("2025-03-05"));
    EXPECT_TRUE(calls.empty());
  }
}

// The gate holds the reply back so that the logout falls between request and answer. Applying it
// then would show the old account's membership to whoever comes next.
TEST_F(MembershipViewModelTest, ReplyArrivingAfterLogoutIsDropped) {
  ReplyGate gate;
  service.gate = &gate;
  service.benefit = [] { return benefit(true, "2025-03-05"); };
  auto load = model.loadBenefit(QStringLiteral("old"));
  // Makes sure the request is really under way; otherwise the test would pass without a late
  // reply.
  ASSERT_EQ(gate.waiting(), 1);
  model.resetOnLogout();
  gate.release();
  EXPECT_EQ(model.stateKind(), Kind::notReported);
  EXPECT_TRUE(calls.empty());
}

// The service pointer may be null; a load then completes and leaves the state unreported.
TEST(MembershipWithoutService, LoadDoesNothing) {
  FakeClock clock;
  MembershipViewModel model{nullptr, clock};
  await(model.loadBenefit(QStringLiteral("tok")));
  EXPECT_EQ(model.stateKind(), Kind::notReported);
}

// ---- static texts ----

struct RelativeRow {
  const char* name;
  double seconds;
  const char* expected;
};

class RelativeExpiryTextTest : public ::testing::TestWithParam<RelativeRow> {};

TEST_P(RelativeExpiryTextTest, Formats) {
  EXPECT_EQ(MembershipViewModel::relativeExpiryText(GetParam().seconds).toStdString(), GetParam().expected);
}

// Below 86400 seconds the text is hours and minutes, from there on days and hours, with the rest
// cut off. 90061 is one day, one hour and 61 seconds, thus "1 d 1 h"; 360000 is 4 * 86400 + 14400,
// thus "4 d 4 h".
INSTANTIATE_TEST_SUITE_P(Rows, RelativeExpiryTextTest,
                         ::testing::Values(RelativeRow{"zero", 0, "00:00"}, RelativeRow{"under_hour", 3599, "00:59"},
                                           RelativeRow{"under_day", 86399, "23:59"},
                                           RelativeRow{"one_day", 86400, "1 d 0 h"},
                                           RelativeRow{"day_hour_minute_second", 90061, "1 d 1 h"},
                                           RelativeRow{"fraction_truncated", 59.9, "00:00"},
                                           RelativeRow{"hundred_hours", 360000, "4 d 4 h"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Exact midnight stays where it is, while a single millisecond past it moves to the next day.
TEST(MembershipDates, CeilToUTCDay) {
  EXPECT_EQ(MembershipViewModel::ceilToUTCDay(utc(2025, 3, 1)), utc(2025, 3, 1));
  EXPECT_EQ(MembershipViewModel::ceilToUTCDay(utc(2025, 3, 1, 0, 0, 1)), utc(2025, 3, 2));
  EXPECT_EQ(MembershipViewModel::ceilToUTCDay(utc(2025, 3, 1, 0, 0, 0, 1)), utc(2025, 3, 2));
}

TEST(MembershipDates, FormatMemberExpiryDate) {
  const QDateTime now = utc(2025, 3, 1, 23, 30);
  EXPECT_EQ(MembershipViewModel::formatMemberExpiryDate(QStringLiteral("2025-03-05"), 0, now), "2025/03/05")
      << "the service's day as sent, no day added";
  // Without a usable day the date is now plus the remaining time, rounded up: 23:30 plus an hour
  // is 00:30 on 2 March, which becomes 3 March.
  EXPECT_EQ(MembershipViewModel::formatMemberExpiryDate(std::nullopt, 3600, now), "2025/03/03");
  EXPECT_EQ(MembershipViewModel::formatMemberExpiryDate(std::nullopt, -50, now), "2025/03/02");
  EXPECT_EQ(MembershipViewModel::formatMemberExpiryDate(QStringLiteral("soon"), 0, now), "2025/03/02");
}

// Counts to the start of the named day, without the extra day that the deadline adds: from noon on
// 1 March, "2025-03-02" is 12 hours or 43200 seconds away. A day already begun gives a negative
// number, not zero, and "2025-3-2" without leading zeros gives none.
TEST(MembershipDates, RemainingSeconds) {
  const QDateTime now = utc(2025, 3, 1, 12);
  EXPECT_EQ(MembershipViewModel::remainingSeconds(QStringLiteral("2025-03-02"), now), 43200);
  EXPECT_EQ(MembershipViewModel::remainingSeconds(QStringLiteral("2025-03-01"), now), -43200);
  EXPECT_FALSE(MembershipViewModel::remainingSeconds(QString(), now));
  EXPECT_FALSE(MembershipViewModel::remainingSeconds(std::nullopt, now));
  EXPECT_FALSE(MembershipViewModel::remainingSeconds(QStringLiteral("2025-3-2"), now));
}

}  // namespace
