#pragma once

#include "API/CrashReporting.h"
#include "Common/SerialFileWriter.h"

#include <QMap>
#include <QString>

#include <mutex>
#include <optional>

// Local crash-report collection. While collecting, a marker file says the process is running; a
// marker left from an earlier run means that run ended without a clean exit. The report context
// (user id and custom keys) is kept next to it as JSON, ready to go with a report. The files are
// written on a thread of their own (start() comes right after the first frame, where a synced write
// would hold up the window); a clean exit waits for them.
class CrashReporter final : public CrashReporting {
 public:
  static constexpr auto sdkVersionKey = "crash_sdk_version";
  static constexpr auto sdkVersion = "tivolan-local-1";

  explicit CrashReporter(QString directory);

  void start() override;
  void setUserID(const QString& userID) override;
  void setCustomValue(const QString& key, const QString& value) override;
  bool didCrashOnPreviousExecution() const override;

  // Call at a clean quit: removes the marker once every earlier write is done.
  void markCleanExit();
  // Returns once the files asked for so far are written.
  void waitForWrites();

  // Keys attached to every report, in order: env, build, app_version (only when known), SDK version.
  static QList<std::pair<QString, QString>> defaultKeys(const std::optional<QString>& bundleVersion,
                                                        const std::optional<QString>& shortVersion);
  static QList<std::pair<QString, QString>> defaultKeys();

  QString contextFilePath() const;
  QString markerFilePath() const;

 private:
  void writeContext();

  QString m_directory;
  mutable std::mutex m_mutex;
  bool m_started = false;
  bool m_crashedBefore = false;
  QString m_userID;
  QMap<QString, QString> m_customKeys;
  // Last, so it is gone first: its jobs carry what they write and never reach back here.
  SerialFileWriter m_writer;
};
