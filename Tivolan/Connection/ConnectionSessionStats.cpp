/*
 * Turns rates, byte counts and seconds into display text without keeping any state. Speeds and
 * traffic pick their unit before rounding, so a number just under a limit can round up to 1000 of
 * the smaller unit.
 */
#include "Connection/ConnectionSessionStats.h"

#include <cmath>

ConnectionSessionStats::Formatted ConnectionSessionStats::formatSpeed(double bytesPerSecond) {
  if (!std::isfinite(bytesPerSecond) || bytesPerSecond <= 0) return {QStringLiteral("0.0"), QStringLiteral("MB/s")};
  if (bytesPerSecond >= 1000000) return {QString::asprintf("%.1f", bytesPerSecond / 1000000), QStringLiteral("MB/s")};
  // 999999 B/s is still below the MB/s limit and shows as "1000 KB/s".
  if (bytesPerSecond >= 1000) return {QString::asprintf("%.0f", bytesPerSecond / 1000), QStringLiteral("KB/s")};
  return {QString::asprintf("%.0f", bytesPerSecond), QStringLiteral("B/s")};
}

ConnectionSessionStats::Formatted ConnectionSessionStats::formatTraffic(std::uint64_t bytes) {
  const auto value = static_cast<double>(bytes);
  if (bytes < 1000) return {QString::number(bytes), QStringLiteral("B")};
  if (bytes < 1000000) return {QString::asprintf("%.0f", value / 1000), QStringLiteral("KB")};
  if (bytes < 1000000000) return {QString::asprintf("%.1f", value / 1000000), QStringLiteral("MB")};
  return {QString::asprintf("%.2f", value / 1000000000), QStringLiteral("GB")};
}

QString ConnectionSessionStats::formatDuration(double seconds) {
  const auto s = static_cast<long long>(std::floor(seconds));
  const long long t = s < 0 ? 0 : s;
  // Fractions are dropped first: 3725.9 becomes 3725 and shows as "1:02:05", while 59.9 shows as
  // "0:59".
  if (s < 3600) return QString::asprintf("%lld:%02lld", (t % 3600) / 60, t % 60);
  return QString::asprintf("%lld:%02lld:%02lld", t / 3600, (t % 3600) / 60, t % 60);
}
