/*
 * Parses the service's date texts and derives membership deadlines from them. Both parsers first
 * check the exact written form with an anchored pattern and only then let Qt check that the
 * calendar date exists. Failure at any stage gives an empty optional, never a guessed date, and
 * effective() skips such empty entries.
 */
#include "Account/EntitlementExpiryCalculator.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace EntitlementExpiryCalculator {

std::optional<QDate> parseServiceDay(const QString& text) {
  // \A and \z tie the pattern to the whole text; unlike "$", \z also refuses a trailing line
  // break.
  static const QRegularExpression pattern(QStringLiteral(R"(\A(\d{4})-(\d{2})-(\d{2})\z)"));
  const auto match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const QDate day(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
  // The pattern lets "2025-02-30" through; this check refuses it.
  if (!day.isValid()) return std::nullopt;
  return day;
}

std::optional<QDateTime> parseInternetDateTime(const QString& text) {
  // Qt's ISO reader is lenient (no zone, hour 24, basic form); only the strict form reaches it.
  static const QRegularExpression pattern(QStringLiteral(
      R"(\A(\d{4}-\d{2}-\d{2})[Tt](\d{2}):(\d{2}):(\d{2})(?:\.(\d+))?(?:([Zz])|([+-])(\d{2}):(\d{2}))\z)"));
  const auto match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  // The pattern checks only the number of digits, so the ranges are checked here. A leap second
  // written as :60 is refused.
  if (match.captured(2).toInt() > 23 || match.captured(3).toInt() > 59 || match.captured(4).toInt() > 59)
    return std::nullopt;
  const bool zulu = match.capturedLength(6) > 0;
  if (!zulu && (match.captured(8).toInt() > 23 || match.captured(9).toInt() > 59)) return std::nullopt;
  // Milliseconds are what QDateTime keeps; further digits are dropped.
  const QString millis = match.captured(5).leftJustified(3, u'0').left(3);
  const QString zone = zulu ? QStringLiteral("Z") : match.captured(7) + match.captured(8) + u':' + match.captured(9);
  // Rebuilt in one fixed form: "2025-03-01t18:00:00.25+08:00" becomes
  // "2025-03-01T18:00:00.250+08:00" and is returned as 10:00:00.250 UTC. Without a fraction the
  // milliseconds are "000".
  const QString normalized =
      QStringLiteral("%1T%2:%3:%4.%5%6")
          .arg(match.captured(1), match.captured(2), match.captured(3), match.captured(4), millis, zone);
  const QDateTime instant = QDateTime::fromString(normalized, Qt::ISODateWithMs);
  if (!instant.isValid()) return std::nullopt;
  return instant.toUTC();
}

std::optional<EntitlementDeadline> memberDeadline(const std::optional<QString>& vipEndsAt) {
  if (!vipEndsAt || vipEndsAt->isEmpty()) return std::nullopt;
  const auto day = parseServiceDay(*vipEndsAt);
  if (!day) return std::nullopt;
  // "2025-03-31" therefore gives 2025-04-01 00:00 UTC, which keeps the whole named day inside the
  // membership.
  const QDate next = day->addDays(1);
  if (!next.isValid()) return std::nullopt;
  return EntitlementDeadline{QDateTime(next, QTime(0, 0), QTimeZone::utc()), EntitlementExpiryKind::member};
}

std::optional<EntitlementDeadline> effective(const std::vector<std::optional<EntitlementDeadline>>& deadlines) {
  std::optional<EntitlementDeadline> pick;
  for (const auto& deadline : deadlines) {
    if (!deadline) continue;
    // The strict comparison keeps the earlier entry when two instants are equal.
    if (!pick || pick->expireAt < deadline->expireAt) pick = deadline;
  }
  return pick;
}

}  // namespace EntitlementExpiryCalculator
