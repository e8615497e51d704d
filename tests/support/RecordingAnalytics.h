#pragma once

#include "API/AnalyticsServiceProtocol.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// Keeps every event and user id it is handed, in order, and sends nothing anywhere.
class RecordingAnalytics final : public AnalyticsServiceProtocol {
 public:
  void track(const QString& name, const QVariantMap& params) override {
    events.emplace_back(name, params);
    if (onEvent) onEvent(name);
  }
  void setUserID(const std::optional<QString>& id) override { userIDs.push_back(id); }

  // The parameters of each event of that name, oldest first.
  QList<QVariantMap> named(const QString& name) const {
    QList<QVariantMap> found;
    for (const auto& [n, p] : events)
      if (n == name) found << p;
    return found;
  }

  std::vector<std::pair<QString, QVariantMap>> events;
  std::vector<std::optional<QString>> userIDs;
  // Told each event's name as it arrives, so a test can order it among other calls.
  std::function<void(const QString&)> onEvent;
};
