#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// Where accepted analytics events go: the hosted service's client or a local stand-in.
class AnalyticsBackend {
 public:
  virtual ~AnalyticsBackend() = default;

  virtual void logEvent(const QString& name, const std::optional<QVariantMap>& params) = 0;
  virtual void setUserID(const std::optional<QString>& userID) = 0;
};
