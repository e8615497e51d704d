#pragma once

#include <QDateTime>
#include <QTimeZone>

// A moment as seconds (with fraction) since 2001-01-01 00:00:00 UTC: the date form of the node
// list cache and the latency cache, kept as the double it is stored as so a cache round-trips.
struct ReferenceDate {
  static constexpr double unixOffsetSeconds = 978307200.0;

  double secondsSinceReference = 0;

  static ReferenceDate now() { return fromDateTime(QDateTime::currentDateTimeUtc()); }
  static ReferenceDate fromDateTime(const QDateTime& moment) {
    return {static_cast<double>(moment.toMSecsSinceEpoch()) / 1000.0 - unixOffsetSeconds};
  }
  QDateTime toDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>((secondsSinceReference + unixOffsetSeconds) * 1000.0),
                                          QTimeZone::utc());
  }
  // Seconds from `earlier` to this moment; negative when `earlier` lies after it.
  double secondsSince(ReferenceDate earlier) const { return secondsSinceReference - earlier.secondsSinceReference; }
  ReferenceDate addingSeconds(double seconds) const { return {secondsSinceReference + seconds}; }

  auto operator<=>(const ReferenceDate&) const = default;
};
