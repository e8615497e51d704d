#pragma once

#include "API/EntitlementDeadline.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// Turns what the service reports into deadlines. Every date here is read and written in UTC,
// whatever the machine's time zone and locale.
namespace EntitlementExpiryCalculator {

// The service's "vip_ends_at" names the last whole day of membership: the deadline is 00:00 UTC of
// the day after. Nothing for absent, empty or malformed text.
std::optional<EntitlementDeadline> memberDeadline(const std::optional<QString>& vipEndsAt);

// The latest deadline counts; among equal instants the first in the list wins.
std::optional<EntitlementDeadline> effective(const std::vector<std::optional<EntitlementDeadline>>& deadlines);

// A day written "yyyy-MM-dd" (exactly that form), as the service sends "vip_ends_at".
std::optional<QDate> parseServiceDay(const QString& text);

// An ISO 8601 internet date-time with a zone designator ("2025-03-01T10:00:00Z",
// "2025-03-01T18:00:00.250+08:00"), as the service sends "expires_at". Nothing for anything else,
// a date-time without a zone included.
std::optional<QDateTime> parseInternetDateTime(const QString& text);

}  // namespace EntitlementExpiryCalculator
