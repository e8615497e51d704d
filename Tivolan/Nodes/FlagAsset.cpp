/*
 * Maps a region code to a bundled SVG flag and to the URL that loads it, both through
 * resourcePath.
 */
#include "Nodes/FlagAsset.h"

#include "Nodes/EndpointRegionCatalog.h"

#include <QFile>

namespace FlagAsset {
namespace {

QString resourcePath(const QString& assetName) {
  return QStringLiteral(":/flags/") + assetName + QStringLiteral(".svg");
}

}  // namespace

std::optional<QString> assetName(const std::optional<QString>& code) {
  const auto region = EndpointRegionCatalog::normalized(code);
  if (!region || region->size() != 2 || !region->at(0).isLetter() || !region->at(1).isLetter()) return std::nullopt;
  QString name = QStringLiteral("flag_") + region->toLower();
  // Checked here so that a returned name has an image behind it.
  if (!QFile::exists(resourcePath(name))) return std::nullopt;
  return name;
}

// "flag_jp" becomes "qrc:/flags/flag_jp.svg", the URL form of the ":/flags/flag_jp.svg" path that
// QFile takes.
QUrl imageUrl(const QString& assetName) { return QUrl(QStringLiteral("qrc") + resourcePath(assetName)); }

}  // namespace FlagAsset
