/*
 * Looks up text settings in a JSON file, opening and parsing it again for each lookup, so there is
 * no cached state to refresh.
 */
#include "API/BundleConfiguration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <nlohmann/json.hpp>

BundleConfiguration::BundleConfiguration(QString path) : m_path(std::move(path)) {}

BundleConfiguration BundleConfiguration::main() {
  return BundleConfiguration(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(fileName)));
}

std::optional<QString> BundleConfiguration::stringValue(const char* key) const {
  QFile file(m_path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  // With exceptions off, malformed or empty input gives a discarded value, which the is_object()
  // check below turns into an empty result.
  const auto object = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}
