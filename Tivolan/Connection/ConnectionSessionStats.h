#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

// Statistics of one connection session, and the formatters the usage report shares.
struct ConnectionSessionStats {
  Q_GADGET
  Q_PROPERTY(QDateTime startedAt MEMBER startedAt)
  Q_PROPERTY(QDateTime endedAt MEMBER endedAt)
  Q_PROPERTY(double totalUpBytes READ totalUpValue)
  Q_PROPERTY(double totalDownBytes READ totalDownValue)
  Q_PROPERTY(double peakBytesPerSecond MEMBER peakBytesPerSecond)

 public:
  QDateTime startedAt;  // invalid: absent
  QDateTime endedAt;    // invalid while the session runs
  std::uint64_t totalUpBytes = 0;
  std::uint64_t totalDownBytes = 0;
  double peakBytesPerSecond = 0;

  bool operator==(const ConnectionSessionStats&) const = default;

  double totalUpValue() const { return static_cast<double>(totalUpBytes); }
  double totalDownValue() const { return static_cast<double>(totalDownBytes); }

  struct Formatted {
    QString value;
    QString unit;
    bool operator==(const Formatted&) const = default;
  };
  // Units of 1000: B/s, KB/s, MB/s; anything not a positive finite rate shows 0.0 MB/s.
  static Formatted formatSpeed(double bytesPerSecond);
  // Units of 1000: B, KB, MB, GB.
  static Formatted formatTraffic(std::uint64_t bytes);
  // "m:ss" below an hour, "h:mm:ss" from an hour on; negative counts as 0.
  static QString formatDuration(double seconds);
};

// The node a session used, as the usage report names it.
struct SessionNodeSnapshot {
  Q_GADGET
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QVariant latencyMs READ latencyValue)

 public:
  QString name;
  std::optional<std::int64_t> latencyMs;
  bool operator==(const SessionNodeSnapshot&) const = default;
  QVariant latencyValue() const { return latencyMs ? QVariant(static_cast<double>(*latencyMs)) : QVariant(); }
};
