#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// Turns a rendered image into PNG data or a PNG file for sharing and saving. Stateless, synchronous,
// failure reported by an absent result.
namespace ImageCompat {

// The image as a plain bitmap (device-pixel size), absent for a null image.
std::optional<QImage> bitmap(const QImage& image);

// PNG bytes whose recorded resolution keeps the image's point size (72 dpi per point, times the
// device pixel ratio).
std::optional<QByteArray> pngData(const QImage& image);

// The folder the share files go to: "tivolan-share" in the user's private runtime directory, never
// a shared temporary directory.
QString shareDirectory();

// Writes the PNG to `fileName` in shareDirectory(), atomically, replacing an earlier file of that
// name; returns its path. `fileName` must be a plain base name: a separator, "." or ".." is refused.
std::optional<QString> writeTemporaryPNG(const QImage& image, const QString& fileName);
// The same into another folder (tests).
std::optional<QString> writeTemporaryPNG(const QImage& image, const QString& fileName, const QString& directory);

}  // namespace ImageCompat
