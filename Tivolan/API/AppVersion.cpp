/*
 * Formats the bundle's version entries as text, with fixed fallbacks; the overloads without
 * arguments read the bundle and pass the result on.
 */
#include "API/AppVersion.h"

#include "API/BundleConfiguration.h"

QString AppVersion::shortVersion(const std::optional<QString>& shortVersionString) {
  return QStringLiteral("v") + shortVersionString.value_or(QStringLiteral("1.0"));
}

// Gives digits only or "0": "127" comes back unchanged, while "1.2.7" yields "0" because of its
// dots.
QString AppVersion::numeric(const std::optional<QString>& bundleVersion) {
  if (!bundleVersion || bundleVersion->isEmpty()) return QStringLiteral("0");
  for (const QChar c : *bundleVersion) {
    if (!c.isDigit()) return QStringLiteral("0");
  }
  return *bundleVersion;
}

std::optional<QString> AppVersion::shortVersionString() {
  return BundleConfiguration::main().stringValue("CFBundleShortVersionString");
}

std::optional<QString> AppVersion::bundleVersion() {
  return BundleConfiguration::main().stringValue("CFBundleVersion");
}

QString AppVersion::shortVersion() { return shortVersion(shortVersionString()); }
QString AppVersion::numeric() { return numeric(bundleVersion()); }
