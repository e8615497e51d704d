/*
 * Encodes an image as PNG bytes and puts them into a file under a checked name. The file writers
 * run through pngData(), which in turn relies on bitmap() to turn away a null image. An empty
 * result at any stage ends the chain, so a path is returned only after the file has been
 * committed.
 */
#include "Common/ImageCompat.h"

#include "Common/PrivateFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lcImage, "tivolan.app.image")

constexpr double inchesPerMeter = 1.0 / 0.0254;

// Keeps the file inside its folder: separators and dot names could lead out of it, and a NUL would
// end the path early in system calls.
bool isPlainBaseName(const QString& name) {
  return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\') &&
         !name.contains(QChar(0));
}

}  // namespace

namespace ImageCompat {

std::optional<QImage> bitmap(const QImage& image) {
  if (image.isNull()) return std::nullopt;
  return image;
}

std::optional<QByteArray> pngData(const QImage& image) {
  auto pixels = bitmap(image);
  if (!pixels) return std::nullopt;
  // PNG records pixels per metre: ratio 1 gives 72 / 0.0254, rounded to 2835, and ratio 2 gives
  // 5669.
  const int dotsPerMeter = static_cast<int>(std::lround(72.0 * image.devicePixelRatio() * inchesPerMeter));
  // Set on the copy, which detaches, so the caller's image keeps its own resolution.
  pixels->setDotsPerMeterX(dotsPerMeter);
  pixels->setDotsPerMeterY(dotsPerMeter);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  if (!pixels->save(&buffer, "PNG")) return std::nullopt;
  return data;
}

QString shareDirectory() {
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/tivolan-share");
}

std::optional<QString> writeTemporaryPNG(const QImage& image, const QString& fileName) {
  return writeTemporaryPNG(image, fileName, shareDirectory());
}

std::optional<QString> writeTemporaryPNG(const QImage& image, const QString& fileName, const QString& directory) {
  if (!isPlainBaseName(fileName)) {
    qCWarning(lcImage).noquote() << "[ImageCompat] refused a file name that is not a plain name";
    return std::nullopt;
  }
  const auto data = pngData(image);
  if (!data) return std::nullopt;
  PrivateFiles::makeFolder(directory);  // a failure shows in the write below
  const QString path = QDir(directory).filePath(fileName);
  QSaveFile file(path);
  // A short write counts as a failure too. Until commit() renames the finished file into place, an
  // earlier file of that name stays untouched.
  if (!file.open(QIODevice::WriteOnly) || file.write(*data) != data->size() || !file.commit()) {
    qCWarning(lcImage).noquote() << "[ImageCompat] 写临时 PNG 失败: " + file.errorString();
    return std::nullopt;
  }
  return path;
}

}  // namespace ImageCompat
