/*
 * Carries a session's figures to the poster as a plain value that QML can read as well. Values and
 * units are separate texts because the painter sets them in different sizes.
 */
#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

// What the usage-report poster shows about one finished session.
struct SharePosterModel {
  Q_GADGET
  Q_PROPERTY(QString nickname MEMBER nickname)
  Q_PROPERTY(QString peakSpeedValue MEMBER peakSpeedValue)
  Q_PROPERTY(QString peakSpeedUnit MEMBER peakSpeedUnit)
  Q_PROPERTY(QString trafficValue MEMBER trafficValue)
  Q_PROPERTY(QString trafficUnit MEMBER trafficUnit)
  Q_PROPERTY(QString durationText MEMBER durationText)
  Q_PROPERTY(double durationSeconds MEMBER durationSeconds)
  Q_PROPERTY(QString nodeName MEMBER nodeName)
  Q_PROPERTY(QVariant latencyMs READ latencyVariant)  // undefined when unknown
  Q_PROPERTY(QString inviteURL MEMBER inviteURL)

 public:
  QString nickname;
  QString peakSpeedValue;
  QString peakSpeedUnit;
  QString trafficValue;
  QString trafficUnit;
  QString durationText;
  double durationSeconds = 0;
  QString nodeName;
  // Empty means unknown, which the painter shows as "--"; 0 is a real measurement.
  std::optional<int> latencyMs;
  QString inviteURL;

  QVariant latencyVariant() const { return latencyMs ? QVariant(*latencyMs) : QVariant(); }
  // Compares every field, with durationSeconds compared exactly, so any difference makes two
  // models unequal.
  bool operator==(const SharePosterModel&) const = default;
};

Q_DECLARE_METATYPE(SharePosterModel)
