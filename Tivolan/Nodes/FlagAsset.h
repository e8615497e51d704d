#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Flag images of region codes, drawn by us and shipped as "flag_<code>" resources.
namespace FlagAsset {

// "flag_jp" for " jp " when that image exists; none for other codes or missing images.
std::optional<QString> assetName(const std::optional<QString>& code);
// The image behind an asset name, for QML's Image.
QUrl imageUrl(const QString& assetName);

}  // namespace FlagAsset
