#pragma once

#include <QString>

// Crash-report collection: switched on once at launch, tagged with the build and the user.
class CrashReporting {
 public:
  virtual ~CrashReporting() = default;

  virtual void start() = 0;
  // Empty text clears it.
  virtual void setUserID(const QString& userID) = 0;
  virtual void setCustomValue(const QString& key, const QString& value) = 0;
  virtual bool didCrashOnPreviousExecution() const = 0;
};
