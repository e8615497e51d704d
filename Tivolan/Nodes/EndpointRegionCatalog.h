#pragma once

#include <QString>

#include <optional>

// Region codes of the node list: normalising them and naming them in the app language.
namespace EndpointRegionCatalog {

// Trimmed of white space and line breaks and upper-cased; none when nothing is left.
std::optional<QString> normalized(const std::optional<QString>& code);

// The region's name in the given locale ("zh-Hans", "zh-Hant", "en") for a two-letter code;
// any other code, or one the locale data does not know, comes back exactly as passed.
QString regionName(const QString& code, const QString& localeIdentifier);

}  // namespace EndpointRegionCatalog
