#pragma once

#include <QString>

#include <optional>

// The application bundle's configuration keys: a JSON object in a file shipped next to the
// executable (generated at build time from CMake cache variables). Read anew at every lookup.
class BundleConfiguration {
 public:
  static constexpr auto fileName = "tivolan-bundle.json";

  explicit BundleConfiguration(QString path);

  // The file next to the running application's executable.
  static BundleConfiguration main();

  const QString& path() const { return m_path; }

  // The key's value when the file holds a JSON object whose member is a string; empty when the
  // file is missing or unreadable, the key is absent, or its value has another type.
  std::optional<QString> stringValue(const char* key) const;

 private:
  QString m_path;
};
