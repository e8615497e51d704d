/*
 * Builds one fixed share report, with only the nickname open to change, so that whatever is drawn
 * from it has the same content each time.
 */
#pragma once

#include "Sharing/SharePosterModel.h"

// The report both the poster tests and the screen pictures draw.
inline SharePosterModel samplePosterModel(const QString& nickname = QStringLiteral("Mei")) {
  SharePosterModel model;
  model.nickname = nickname;
  model.peakSpeedValue = QStringLiteral("12.4");
  model.peakSpeedUnit = QStringLiteral("MB/s");
  model.trafficValue = QStringLiteral("1.52");
  model.trafficUnit = QStringLiteral("GB");
  model.durationText = QStringLiteral("1:05:09");
  // Has to match durationText: 1:05:09 is 3600 + 300 + 9 seconds.
  model.durationSeconds = 3909;
  model.nodeName = QStringLiteral("Shanghai 03");
  model.latencyMs = 38;
  model.inviteURL = QStringLiteral("https://tivolan.com/?invite=AB12CD");
  return model;
}
