#pragma once

#include "API/AnalyticsBackend.h"

#include <QString>

#include <mutex>

// Writes events as JSON lines to a file in the app's data directory (and one line to the log),
// so a person or a test can read them back. Each line: {"ts": ms, "event": name, "params": {...}}
// or {"ts": ms, "user_id": id-or-null}.
class LocalAnalyticsBackend final : public AnalyticsBackend {
 public:
  explicit LocalAnalyticsBackend(QString filePath);

  void logEvent(const QString& name, const std::optional<QVariantMap>& params) override;
  void setUserID(const std::optional<QString>& userID) override;

  const QString& filePath() const { return m_filePath; }
  // <app data directory>/analytics.jsonl
  static QString defaultFilePath();

 private:
  void append(const QByteArray& line);

  QString m_filePath;
  std::mutex m_mutex;
};
