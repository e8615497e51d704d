#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The analytics facade as view models and managers hold it.
class AnalyticsServiceProtocol {
 public:
  virtual ~AnalyticsServiceProtocol() = default;

  // Never fails; a refused name or an unusable value is dropped.
  virtual void track(const QString& name, const QVariantMap& params = {}) = 0;
  // Empty clears the user id.
  virtual void setUserID(const std::optional<QString>& userID) = 0;
};
