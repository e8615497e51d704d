#pragma once

#include "API/EntitlementDeadline.h"
#include "API/MembershipState.h"

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

struct BenefitResponse;
class Clock;
class ClockTimer;
class UserServiceProtocol;

// The membership the service reports for the signed-in user: loads it, keeps its deadline, counts
// the remaining time down once a second, notices the end by itself and gives the home screen its
// timer-label and banner texts. Main thread only.
class MembershipViewModel final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(MembershipViewModel)
  Q_PROPERTY(MembershipState membershipState READ membershipState NOTIFY membershipStateChanged)
  Q_PROPERTY(MembershipState::Kind state READ stateKind NOTIFY membershipStateChanged)
  Q_PROPERTY(double timeRemaining READ timeRemaining NOTIFY timeRemainingChanged)
  Q_PROPERTY(QString memberEndsAt READ memberEndsAtText NOTIFY memberEndsAtChanged)
  Q_PROPERTY(QString timerLabelText READ timerLabelText NOTIFY textsChanged)
  Q_PROPERTY(QString memberExpiryText READ memberExpiryText NOTIFY textsChanged)

 public:
  // `userService` may be null: loading then does nothing. `clock` gives the time and the tick.
  MembershipViewModel(UserServiceProtocol* userService, Clock& clock, QObject* parent = nullptr);
  ~MembershipViewModel() override;

  // Fetches the membership and applies it. A failure changes nothing and shows nothing; a reply
  // that arrives after a logout is dropped.
  QCoro::Task<> loadBenefit(QString token);
  // Starts a load unless one for the same session is already running, whose answer then serves
  // this call too: a burst of payment returns costs one request.
  void reloadBenefit(const QString& token);
  void applyBenefit(const BenefitResponse& benefit);
  // The once-a-second check; also called when a connection comes up and when the app is activated.
  Q_INVOKABLE void tick();
  // Ends an active membership: clears it, then announces deadlineChanged and entitlementExpired.
  void markMemberExpired();
  // Back to the start state (notReported) without announcing either.
  void resetOnLogout();
  // The texts follow the app language: call after switching it.
  void retranslate() { emit textsChanged(); }

  const MembershipState& membershipState() const { return m_membershipState; }
  MembershipState::Kind stateKind() const { return m_membershipState.kind; }
  double timeRemaining() const { return m_timeRemaining; }
  const std::optional<QString>& memberEndsAt() const { return m_memberEndsAt; }
  QString memberEndsAtText() const { return m_memberEndsAt.value_or(QString()); }
  const std::optional<QDateTime>& entitlementExpiresAt() const { return m_entitlementExpiresAt; }
  const std::optional<EntitlementDeadline>& memberDeadline() const { return m_memberDeadline; }
  bool isTimerRunning() const { return m_timer != nullptr; }

  // The deadline the connection watches (the latest of the candidates; today only the member one).
  std::optional<EntitlementDeadline> effectiveDeadline() const;
  QString timerLabelText() const;
  QString memberExpiryText() const;

  // "HH:MM" under a day, else the localized "member.daysHours" with days and hours.
  static QString relativeExpiryText(double seconds);
  // The service's day as "yyyy/MM/dd"; without one, now plus fallbackSeconds rounded up to a UTC day.
  static QString formatMemberExpiryDate(const std::optional<QString>& vipEndsAt, double fallbackSeconds,
                                        const QDateTime& now);
  // 00:00:00 UTC stays; any later moment goes to the next day's 00:00:00 UTC.
  static QDateTime ceilToUTCDay(const QDateTime& date);
  // Seconds from now to 00:00 UTC of the given "yyyy-MM-dd" day (negative when past).
  static std::optional<double> remainingSeconds(const std::optional<QString>& text, const QDateTime& now);

 signals:
  // The membership ended at its deadline (after deadlineChanged).
  void entitlementExpired(EntitlementExpiryKind kind);
  // effectiveDeadline() may have changed.
  void deadlineChanged();
  void membershipStateChanged();
  void timeRemainingChanged();
  void memberEndsAtChanged();
  void textsChanged();

 private:
  void ensureTimerRunning();
  void setMembershipState(MembershipState state);
  void setTimeRemaining(double seconds);
  void setMemberEndsAt(std::optional<QString> value);

  UserServiceProtocol* m_userService;
  Clock& m_clock;
  MembershipState m_membershipState = MembershipState::notReported();
  double m_timeRemaining = 0;
  std::optional<QString> m_memberEndsAt;
  std::optional<QDateTime> m_entitlementExpiresAt;
  std::unique_ptr<ClockTimer> m_timer;
  std::optional<EntitlementDeadline> m_memberDeadline;
  // Loads running, by session token.
  QHash<QString, int> m_loadsInFlight;
  // Bumped at logout so that a load started before it cannot bring the old membership back.
  quint64 m_session = 0;
};
