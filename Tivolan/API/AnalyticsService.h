#pragma once

#include "API/AnalyticsServiceProtocol.h"

#include <QDateTime>
#include <QList>
#include <QRegularExpression>

#include <mutex>
#include <optional>

class AnalyticsBackend;
class AppSettings;
class CrashReporting;

// The one entry for analytics: checks the event name, cleans the parameters, honours the
// "analytics.enabled" opt-out (true switches sending off) and keeps the last 50 events.
class AnalyticsService final : public AnalyticsServiceProtocol {
 public:
  struct RecordedEvent {
    QString name;
    QVariantMap params;
    QDateTime ts;
  };

  static constexpr int recentLimit = 50;
  static constexpr qsizetype textLimit = 100;

  AnalyticsService(AppSettings& settings, AnalyticsBackend& backend, CrashReporting& crashReporter);

  void track(const QString& name, const QVariantMap& params = {}) override;
  void setUserID(const std::optional<QString>& userID) override;

  QList<RecordedEvent> recentEvents() const;

  static bool isValidEventName(const QString& name);
  // Texts cut to 100 user-perceived characters, numbers and Booleans kept, everything else
  // dropped; empty when nothing is left.
  static std::optional<QVariantMap> sanitizeParams(const QVariantMap& params);

 private:
  bool optedOut() const;

  AppSettings& m_settings;
  AnalyticsBackend& m_backend;
  CrashReporting& m_crashReporter;
  mutable std::mutex m_recentLock;
  QList<RecordedEvent> m_recentEvents;
};
