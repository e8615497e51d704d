#pragma once

#include <QString>

#include <optional>

// The two version numbers of the application: the marketing version and the build number.
namespace AppVersion {

// "v" + the short version, "v1.0" when the program has none.
QString shortVersion(const std::optional<QString>& shortVersionString);
// The build number when it is all digits, else "0".
QString numeric(const std::optional<QString>& bundleVersion);

// The bundle configuration's "CFBundleShortVersionString" and "CFBundleVersion"; empty when unset.
std::optional<QString> shortVersionString();
std::optional<QString> bundleVersion();

// The values of this build.
QString shortVersion();
QString numeric();

}  // namespace AppVersion
