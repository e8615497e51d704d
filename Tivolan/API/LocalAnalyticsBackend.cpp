/*
 * Records analytics events and user-id changes as one JSON object per line. Both entry points
 * build a timestamped object, dump it to text and pass it to append, which creates the folder,
 * rotates a full file, and writes. A mutex held throughout append serializes callers of the same
 * object. A failure to open the file or set its mode is logged and the line dropped, so callers
 * get no error.
 */
#include "API/LocalAnalyticsBackend.h"

#include "Common/PrivateFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

namespace {

Q_LOGGING_CATEGORY(lcAnalytics, "tivolan.analytics")

nlohmann::json toJson(const QVariant& value) {
  // Signed and unsigned integers are kept apart so large unsigned values are not turned negative.
  // A type without its own case is written as its toString text.
  switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long: return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong: return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float: return value.toDouble();
    default: return value.toString().toStdString();
  }
}

}  // namespace

LocalAnalyticsBackend::LocalAnalyticsBackend(QString filePath, qint64 maxFileBytes)
    : m_filePath(std::move(filePath)), m_maxFileBytes(maxFileBytes) {}

QString LocalAnalyticsBackend::defaultFilePath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/analytics.jsonl");
}

void LocalAnalyticsBackend::logEvent(const QString& name, const std::optional<QVariantMap>& params) {
  nlohmann::json line{{"ts", QDateTime::currentMSecsSinceEpoch()}, {"event", name.toStdString()}};
  // Absent params leave the key out, whereas an empty map writes an empty object.
  if (params) {
    auto& object = line["params"] = nlohmann::json::object();
    for (auto it = params->cbegin(); it != params->cend(); ++it) object[it.key().toStdString()] = toJson(it.value());
  }
  const auto text = QByteArray::fromStdString(line.dump());
  qCInfo(lcAnalytics).noquote() << "[Analytics]" << text;
  append(text);
}

void LocalAnalyticsBackend::setUserID(const std::optional<QString>& userID) {
  nlohmann::json line{{"ts", QDateTime::currentMSecsSinceEpoch()}, {"user_id", nullptr}};
  if (userID) line["user_id"] = userID->toStdString();
  append(QByteArray::fromStdString(line.dump()));
}

void LocalAnalyticsBackend::append(const QByteArray& line) {
  std::lock_guard lock(m_mutex);
  PrivateFiles::makeFolder(QFileInfo(m_filePath).absolutePath());
  const QFileInfo current(m_filePath);
  // The extra 1 is the newline. With a limit of 100 and 80 bytes present, a 19-byte line still
  // fits and a 20-byte line rotates. An empty file is not rotated, even for an oversized line.
  if (current.exists() && current.size() > 0 && current.size() + line.size() + 1 > m_maxFileBytes) {
    const QString old = m_filePath + QStringLiteral(".1");
    // QFile::rename does not overwrite an existing target, so the older file goes first. If the
    // rename fails, the line is still appended to the current file.
    QFile::remove(old);
    if (!QFile::rename(m_filePath, old)) qCWarning(lcAnalytics) << "cannot rotate" << m_filePath;
  }
  QFile file(m_filePath);
  // A file left by an older build keeps its mode on open: set it again.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append, PrivateFiles::fileMode) ||
      !file.setPermissions(PrivateFiles::fileMode)) {
    qCWarning(lcAnalytics) << "cannot write" << m_filePath << file.errorString();
    return;
  }
  file.write(line + '\n');
}
