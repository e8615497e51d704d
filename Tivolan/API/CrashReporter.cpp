/*
 * Detects an unclean end of the previous run through a marker file and keeps the report context on
 * disk as JSON. start() samples the old marker, queues a new one and writes the context; later
 * setters change the state under the mutex and queue a full rewrite. File work goes through one
 * serial writer, so the order of queueing decides what ends up on disk.
 */
#include "API/CrashReporter.h"

#include "API/AppVersion.h"

#include <QFile>
#include <QLoggingCategory>

#include <nlohmann/json.hpp>

namespace {

Q_LOGGING_CATEGORY(lcCrash, "tivolan.crash")

}  // namespace

CrashReporter::CrashReporter(QString directory) : m_directory(std::move(directory)) {}

QString CrashReporter::contextFilePath() const { return m_directory + QStringLiteral("/crash-context.json"); }
QString CrashReporter::markerFilePath() const { return m_directory + QStringLiteral("/running.marker"); }

void CrashReporter::start() {
  {
    std::lock_guard lock(m_mutex);
    // A second call must stop here: it would find this run's own marker and take it for a crash.
    if (m_started) return;
    m_started = true;
    // Read now, before the new marker is queued: later writes of this run cannot change it.
    m_crashedBefore = QFile::exists(markerFilePath());
    m_writer.write(markerFilePath(), {});
    // Inserting replaces an equal key, so a default wins over a custom value set before start().
    for (const auto& [key, value] : defaultKeys()) m_customKeys.insert(key, value);
  }
  // writeContext() locks the same non-recursive mutex, so the block above has to release it first.
  writeContext();
  if (didCrashOnPreviousExecution()) {
    qCWarning(lcCrash) << "[CrashReporter] the previous run ended in a crash; its report goes out with the next upload";
  }
}

void CrashReporter::setUserID(const QString& userID) {
  {
    // Before start() the value is only remembered; start() then writes it with the rest.
    std::lock_guard lock(m_mutex);
    m_userID = userID;
  }
  writeContext();
}

void CrashReporter::setCustomValue(const QString& key, const QString& value) {
  {
    std::lock_guard lock(m_mutex);
    m_customKeys.insert(key, value);
  }
  writeContext();
}

bool CrashReporter::didCrashOnPreviousExecution() const {
  std::lock_guard lock(m_mutex);
  return m_crashedBefore;
}

void CrashReporter::markCleanExit() {
  {
    // If collection never started, a marker from an earlier run stays for the next start() to
    // find.
    std::lock_guard lock(m_mutex);
    // Queued behind the marker's write, so a quit right after start() cannot leave it behind.
    if (m_started) m_writer.remove(markerFilePath());
  }
  waitForWrites();
}

void CrashReporter::waitForWrites() { m_writer.waitForDone(); }

QList<std::pair<QString, QString>> CrashReporter::defaultKeys(const std::optional<QString>& bundleVersion,
                                                              const std::optional<QString>& shortVersion) {
  QList<std::pair<QString, QString>> keys{{QStringLiteral("env"), QStringLiteral("prod")},
                                          {QStringLiteral("build"), bundleVersion.value_or(QStringLiteral("unknown"))}};
  // With build "42" and no short version the list is env, build "42" and the SDK version.
  if (shortVersion) keys.append({QStringLiteral("app_version"), *shortVersion});
  keys.append({QString::fromLatin1(sdkVersionKey), QString::fromLatin1(sdkVersion)});
  return keys;
}

QList<std::pair<QString, QString>> CrashReporter::defaultKeys() {
  return defaultKeys(AppVersion::bundleVersion(), AppVersion::shortVersionString());
}

// Nothing is kept until collection is on.
void CrashReporter::writeContext() {
  // The lock is held until the write is queued, so an older snapshot cannot be queued after a
  // newer one.
  std::lock_guard lock(m_mutex);
  if (!m_started) return;
  nlohmann::json context{{"user_id", m_userID.toStdString()}, {"keys", nlohmann::json::object()}};
  for (auto it = m_customKeys.cbegin(); it != m_customKeys.cend(); ++it) {
    context["keys"][it.key().toStdString()] = it.value().toStdString();
  }
  m_writer.write(contextFilePath(), QByteArray::fromStdString(context.dump(2)));
}
