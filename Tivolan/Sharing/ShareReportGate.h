#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

class AppSettings;
class Clock;

// Whether a finished session may offer the usage-report poster: sessions of at least 900 s, once
// per account and calendar week (weeks start Monday 00:00 in `zone`). Built afresh per session;
// its only state is the stored start of the week last offered.
class ShareReportGate {
 public:
  static constexpr double minimumSessionSeconds = 900;
  // The key of a session without user id; all such sessions share one week.
  static constexpr auto guestAccountKey = "guest";

  enum class Kind { show, tooShort, alreadyShownThisWeek };
  struct Decision {
    Kind kind;
    double value = 0;  // tooShort: the session seconds; alreadyShownThisWeek: the stored week start
    bool operator==(const Decision&) const = default;
  };

  ShareReportGate(AppSettings& defaults, QString accountKey, const Clock& now,
                  QTimeZone zone = QTimeZone::systemTimeZone());

  Decision decision(double sessionSeconds) const;
  // Records the current week as used; call it before building the report, so a report whose
  // preparation is abandoned still uses up the week.
  void markShown();
  // Monday 00:00 of the week that holds `date`, in the gate's time zone.
  QDateTime weekAnchor(const QDateTime& date) const;

 private:
  AppSettings& m_defaults;
  QString m_accountKey;
  const Clock& m_now;
  QTimeZone m_zone;
};
