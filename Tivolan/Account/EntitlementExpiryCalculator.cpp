#include "Account/EntitlementExpiryCalculator.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace EntitlementExpiryCalculator {

std::optional<QDate> parseServiceDay(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral(R"(\A(\d{4})-(\d{2})-(\d{2})\z)"));
  const auto match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const QDate day(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
  if (!day.isValid()) return std::nullopt;
  return day;
}

std::optional<QDateTime> parseInternetDateTime(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral(
      R"(\A(\d{4})-(\d{2})-(\d{2})[Tt](\d{2}):(\d{2}):(\d{2})(?:\.(\d+))?(?:([Zz])|([+-])(\d{2}):(\d{2}))\z)"));
  const auto match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const QDate day(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
  const int hour = match.captured(4).toInt();
  const int minute = match.captured(5).toInt();
  const int second = match.captured(6).toInt();
  if (!day.isValid() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  // Milliseconds are what QDateTime keeps; further digits are dropped.
  const int millis = match.captured(7).leftJustified(3, u'0').left(3).toInt();
  QDateTime instant(day, QTime(hour, minute, second, millis), QTimeZone::utc());
  if (match.capturedLength(8) == 0) {
    const int offsetHours = match.captured(10).toInt();
    const int offsetMinutes = match.captured(11).toInt();
    if (offsetHours > 23 || offsetMinutes > 59) return std::nullopt;
    const int offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (match.captured(9) == u"-" ? -1 : 1);
    instant = instant.addSecs(-offsetSeconds);
  }
  return instant;
}

std::optional<EntitlementDeadline> memberDeadline(const std::optional<QString>& vipEndsAt) {
  if (!vipEndsAt || vipEndsAt->isEmpty()) return std::nullopt;
  const auto day = parseServiceDay(*vipEndsAt);
  if (!day) return std::nullopt;
  const QDate next = day->addDays(1);
  if (!next.isValid()) return std::nullopt;
  return EntitlementDeadline{QDateTime(next, QTime(0, 0), QTimeZone::utc()), EntitlementExpiryKind::member};
}

std::optional<EntitlementDeadline> effective(const std::vector<std::optional<EntitlementDeadline>>& deadlines) {
  std::optional<EntitlementDeadline> pick;
  for (const auto& deadline : deadlines) {
    if (!deadline) continue;
    if (!pick || pick->expireAt < deadline->expireAt) pick = deadline;
  }
  return pick;
}

}  // namespace EntitlementExpiryCalculator
