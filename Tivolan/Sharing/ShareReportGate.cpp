#include "Sharing/ShareReportGate.h"

#include "API/AppSettings.h"
#include "Platform/Clock.h"

ShareReportGate::ShareReportGate(AppSettings& defaults, QString accountKey, const Clock& now, QTimeZone zone)
    : m_defaults(defaults), m_accountKey(std::move(accountKey)), m_now(now), m_zone(std::move(zone)) {}

QDateTime ShareReportGate::weekAnchor(const QDateTime& date) const {
  const QDate day = date.toTimeZone(m_zone).date();
  const int back = day.dayOfWeek() - Qt::Monday;  // Qt counts Monday 1 ... Sunday 7
  // A midnight skipped by a clock change becomes the first valid time after it.
  return QDateTime(day.addDays(-back), QTime(0, 0), m_zone);
}

ShareReportGate::Decision ShareReportGate::decision(double sessionSeconds) const {
  if (!(sessionSeconds >= minimumSessionSeconds)) return {Kind::tooShort, sessionSeconds};  // NaN too
  const double stored = m_defaults.number(AppSettings::Key::shareReportLastWeekAnchor, m_accountKey).value_or(0);
  if (stored <= 0) return {Kind::show};
  const double anchor = static_cast<double>(weekAnchor(m_now.now()).toSecsSinceEpoch());
  // A stored week after the current one means the clock was set back: that week counts as used.
  if (stored >= anchor) return {Kind::alreadyShownThisWeek, stored};
  return {Kind::show};
}

void ShareReportGate::markShown() {
  m_defaults.setNumber(AppSettings::Key::shareReportLastWeekAnchor,
                       static_cast<double>(weekAnchor(m_now.now()).toSecsSinceEpoch()), m_accountKey);
}
