/*
 * Holds the membership state shown to the user and counts down to its end. loadBenefit() fetches
 * the benefit and applyBenefit() turns it into state, end date and deadline; a timer then calls
 * tick() each second until markMemberExpired() ends the membership. resetOnLogout() starts a new
 * session number, so replies still under way for the previous one are dropped. The setters emit
 * only on a real change, and the larger steps emit the signals for the derived texts themselves.
 */
#include "Account/MembershipViewModel.h"

#include "API/BenefitResponse.h"
#include "API/UserServiceProtocol.h"
#include "Account/EntitlementExpiryCalculator.h"
#include "Platform/Clock.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimeZone>

#include <cmath>
#include <cstdint>

namespace {
Q_LOGGING_CATEGORY(lcMembership, "tivolan.membership")

std::optional<QString> optionalText(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return QString::fromStdString(*text);
}

// Negative when `to` lies before `from`.
double secondsBetween(const QDateTime& from, const QDateTime& to) {
  return static_cast<double>(from.msecsTo(to)) / 1000.0;
}
}  // namespace

MembershipViewModel::MembershipViewModel(UserServiceProtocol* userService, Clock& clock, QObject* parent)
    : QObject(parent), m_userService(userService), m_clock(clock) {}

MembershipViewModel::~MembershipViewModel() = default;

QCoro::Task<> MembershipViewModel::loadBenefit(QString token) {
  if (!m_userService) co_return;
  // Remembered before the wait and compared afterwards, to notice a logout that happened in
  // between.
  const quint64 session = m_session;
  QPointer<MembershipViewModel> self(this);
  // A count rather than a flag, because loadBenefit() can be called twice for one token; the entry
  // goes when the last of those loads ends.
  ++m_loadsInFlight[token];
  std::optional<BenefitResponse> benefit;
  try {
    benefit = co_await m_userService->getBenefit(token);
  } catch (const std::exception& error) {
    qCInfo(lcMembership) << "[Membership] benefit load failed:" << error.what();
  } catch (...) {
    qCInfo(lcMembership) << "[Membership] benefit load failed";
  }
  // Must come before the bookkeeping below, which already touches members.
  if (!self) co_return;
  if (--m_loadsInFlight[token] <= 0) m_loadsInFlight.remove(token);
  // The count above is lowered even for a failed or outdated load; otherwise reloadBenefit() would
  // refuse this token from then on.
  if (!benefit || m_session != session) co_return;
  applyBenefit(*benefit);
}

void MembershipViewModel::reloadBenefit(const QString& token) {
  // A load already running for the same token will bring the answer; a different token may load
  // alongside it.
  if (m_loadsInFlight.contains(token)) return;
  // The task is dropped on purpose: a QCoro task starts at once and runs on without its handle,
  // and loadBenefit() logs failures of the request itself.
  loadBenefit(token);
}

void MembershipViewModel::applyBenefit(const BenefitResponse& benefit) {
  const auto expiresAtText = optionalText(benefit.expiresAt);
  // Malformed text gives no instant, so the deadline below falls back to the day in vip_ends_at.
  m_entitlementExpiresAt = expiresAtText && !expiresAtText->isEmpty()
                               ? EntitlementExpiryCalculator::parseInternetDateTime(*expiresAtText)
                               : std::nullopt;

  if (!benefit.vip) {
    setMembershipState(MembershipState::noMembership());
    setMemberEndsAt(std::nullopt);
    m_memberDeadline.reset();
    // An expiry time sent for someone who is not a member is discarded.
    m_entitlementExpiresAt.reset();
    emit textsChanged();
    emit deadlineChanged();
    return;
  }

  const auto vipEndsAt = optionalText(benefit.vipEndsAt);
  setMemberEndsAt(vipEndsAt);
  // The exact instant wins over the day. With expires_at "2025-03-01T10:00:00Z" and vip_ends_at
  // "2025-03-01" the deadline is 10:00 that day, not 00:00 on 2 March.
  if (m_entitlementExpiresAt) {
    m_memberDeadline = EntitlementDeadline{*m_entitlementExpiresAt, EntitlementExpiryKind::member};
  } else {
    m_memberDeadline = EntitlementExpiryCalculator::memberDeadline(vipEndsAt);
  }

  const QDateTime now = m_clock.now();
  if (m_memberDeadline) {
    // A deadline already past shows as zero, never negative. The state still becomes active below,
    // and the next tick ends it through the usual expiry path.
    setTimeRemaining(std::max(0.0, secondsBetween(now, m_memberDeadline->expireAt)));
  } else if (const auto remaining = remainingSeconds(vipEndsAt, now); remaining && *remaining > 0) {
    setTimeRemaining(*remaining);
  }
  setMembershipState(MembershipState::memberActive(qtTrId("member.planNameFallback")));
  emit textsChanged();
  // Without a deadline there is nothing to count down to, so no timer is started.
  if (m_memberDeadline) ensureTimerRunning();
  emit deadlineChanged();
}

void MembershipViewModel::tick() {
  if (!m_membershipState.isMemberActive() || !m_memberDeadline) return;
  // Measured anew against the clock instead of subtracting a second per tick, so late or missed
  // ticks do not add up to an error.
  const double remaining = secondsBetween(m_clock.now(), m_memberDeadline->expireAt);
  if (remaining <= 0) {
    markMemberExpired();
  } else {
    setTimeRemaining(remaining);
  }
}

void MembershipViewModel::markMemberExpired() {
  // Lets entitlementExpired go out once per active period, since the state is no longer active
  // after the first pass.
  if (!m_membershipState.isMemberActive()) return;
  setMemberEndsAt(std::nullopt);
  m_memberDeadline.reset();
  setTimeRemaining(0);
  setMembershipState(MembershipState::noMembership());
  m_timer.reset();
  emit textsChanged();
  qCInfo(lcMembership) << "[Membership] membership ended at its deadline";
  emit deadlineChanged();
  // Comes last, when state, deadline and timer have already been cleared for the slots to see.
  emit entitlementExpired(EntitlementExpiryKind::member);
}

void MembershipViewModel::resetOnLogout() {
  // Makes every load still in flight fail its session check, so the old user's benefit cannot
  // appear after logout.
  ++m_session;
  // Not the same as noMembership(), which stands for an answer that there is none.
  setMembershipState(MembershipState::notReported());
  setMemberEndsAt(std::nullopt);
  m_memberDeadline.reset();
  m_timer.reset();
  setTimeRemaining(0);
  emit textsChanged();
}

std::optional<EntitlementDeadline> MembershipViewModel::effectiveDeadline() const {
  return EntitlementExpiryCalculator::effective({m_memberDeadline});
}

QString MembershipViewModel::timerLabelText() const {
  return m_membershipState.isMemberActive() ? qtTrId("member.activePrefix") : qtTrId("member.expired");
}

QString MembershipViewModel::memberExpiryText() const {
  // An active member sees an end date; in the other states the text is made from the remaining
  // seconds.
  if (m_membershipState.isMemberActive()) {
    return formatMemberExpiryDate(m_memberEndsAt, m_timeRemaining, m_clock.now());
  }
  return relativeExpiryText(m_timeRemaining);
}

QString MembershipViewModel::relativeExpiryText(double seconds) {
  // Partial units are cut off, not rounded: 3725 s gives "01:02", 86399 s gives "23:59", and 90000
  // s gives 1 day and 1 hour.
  const auto s = static_cast<std::int64_t>(std::trunc(seconds));
  if (s < 86400) {
    return QString::asprintf("%02d:%02d", static_cast<int>(s / 3600), static_cast<int>((s % 3600) / 60));
  }
  return qtTrId("member.daysHours").arg(s / 86400).arg((s % 86400) / 3600);
}

QString MembershipViewModel::formatMemberExpiryDate(const std::optional<QString>& vipEndsAt, double fallbackSeconds,
                                                    const QDateTime& now) {
  const QString form = QStringLiteral("yyyy/MM/dd");
  if (vipEndsAt && !vipEndsAt->isEmpty()) {
    // Shows the day as the service named it: "2025-03-31" reads 2025/03/31, although the deadline
    // falls at 00:00 UTC on the next day.
    if (const auto day = EntitlementExpiryCalculator::parseServiceDay(*vipEndsAt)) return day->toString(form);
  }
  // Used when the service's day is absent or unreadable. With now at 2025-03-01 10:00 UTC and 3600
  // s left, the sum is 11:00 and rounds up to 2025/03/02.
  const auto fallbackMillis = static_cast<qint64>(std::max(0.0, fallbackSeconds) * 1000.0);
  return ceilToUTCDay(now.addMSecs(fallbackMillis)).toUTC().date().toString(form);
}

QDateTime MembershipViewModel::ceilToUTCDay(const QDateTime& date) {
  const QDateTime utc = date.toUTC();
  const QDateTime startOfDay(utc.date(), QTime(0, 0), QTimeZone::utc());
  // Exactly midnight stays on its own day; any later moment moves to the next one.
  if (startOfDay == utc) return utc;
  return startOfDay.addDays(1);
}

std::optional<double> MembershipViewModel::remainingSeconds(const std::optional<QString>& text, const QDateTime& now) {
  if (!text || text->isEmpty()) return std::nullopt;
  const auto day = EntitlementExpiryCalculator::parseServiceDay(*text);
  if (!day) return std::nullopt;
  return secondsBetween(now, QDateTime(*day, QTime(0, 0), QTimeZone::utc()));
}

void MembershipViewModel::ensureTimerRunning() {
  // One timer is enough: tick() reads the current deadline each time, so a newly loaded one takes
  // effect without a restart.
  if (m_timer) return;
  m_timer = m_clock.schedule(std::chrono::seconds(1), true, [this] { tick(); });
}

void MembershipViewModel::setMembershipState(MembershipState state) {
  if (m_membershipState == state) return;
  m_membershipState = std::move(state);
  emit membershipStateChanged();
}

void MembershipViewModel::setTimeRemaining(double seconds) {
  if (m_timeRemaining == seconds) return;
  m_timeRemaining = seconds;
  emit timeRemainingChanged();
  // memberExpiryText() can depend on the remaining time, so the texts are announced along with it.
  emit textsChanged();
}

void MembershipViewModel::setMemberEndsAt(std::optional<QString> value) {
  // Does not announce the texts; each caller emits textsChanged() after its own updates.
  if (m_memberEndsAt == value) return;
  m_memberEndsAt = std::move(value);
  emit memberEndsAtChanged();
}
