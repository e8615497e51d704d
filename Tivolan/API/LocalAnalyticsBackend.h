#pragma once

#include "API/AnalyticsBackend.h"

#include <QString>

#include <mutex>

// Writes events as JSON lines to a file in the app's data directory (and one line to the log),
// so a person or a test can read them back. Each line: {"ts": ms, "event": name, "params": {...}}
// or {"ts": ms, "user_id": id-or-null}. A file that would grow past `maxFileBytes` is first renamed to
// "<file>.1" (replacing an older one), so the two together stay within twice that size.
class LocalAnalyticsBackend final : public AnalyticsBackend {
 public:
  static constexpr qint64 defaultMaxFileBytes = 5 * 1024 * 1024;

  explicit LocalAnalyticsBackend(QString filePath, qint64 maxFileBytes = defaultMaxFileBytes);

  void logEvent(const QString& name, const std::optional<QVariantMap>& params) override;
  void setUserID(const std::optional<QString>& userID) override;

  const QString& filePath() const { return m_filePath; }
  // <app data directory>/analytics.jsonl
  static QString defaultFilePath();

 private:
  void append(const QByteArray& line);

  QString m_filePath;
  qint64 m_maxFileBytes;
  std::mutex m_mutex;
};
