/*
 * The id is split into a colour and a name, the SVG is drawn at the requested size, and its pixels
 * are then recoloured with their alpha kept. A malformed id or an unreadable image gives a null
 * image.
 */
#include "App/Shell/TintedImageProvider.h"

#include <QColor>
#include <QImageReader>
#include <QPainter>
#include <QQmlEngine>

void TintedImageProvider::install(QQmlEngine& engine) {
  if (!engine.imageProvider(QString::fromLatin1(providerId)))
    engine.addImageProvider(QString::fromLatin1(providerId), new TintedImageProvider);
}

QImage TintedImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
  const qsizetype slash = id.indexOf(u'/');
  const QColor colour(QLatin1Char('#') + id.left(slash));
  const QString name = id.mid(slash + 1);
  // Without a slash both parts hold the whole id, so that case is refused here.
  if (slash < 0 || !colour.isValid() || name.isEmpty() || name.contains(u'/')) return {};

  QImageReader reader(QStringLiteral(":/images/") + name + QStringLiteral(".svg"));
  if (requestedSize.isValid()) reader.setScaledSize(requestedSize);
  QImage image = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return {};
  QPainter painter(&image);
  // SourceIn scales the fill by the alpha already there, so soft edges stay soft.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(image.rect(), colour);
  painter.end();
  if (size) *size = image.size();
  return image;
}
