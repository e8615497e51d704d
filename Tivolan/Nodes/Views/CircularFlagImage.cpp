/*
 * Draws a flag as a filled circle from an image decoded at the item's size in device pixels. paint
 * decodes on demand and keeps the image until the source or that size changes.
 */
#include "Nodes/Views/CircularFlagImage.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <cmath>

CircularFlagImage::CircularFlagImage(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void CircularFlagImage::setSource(const QUrl& source) {
  if (source == m_source) return;
  m_source = source;
  // A null image tells the next paint to decode again.
  m_image = QImage();
  emit sourceChanged();
  update();
}

void CircularFlagImage::paint(QPainter* painter) {
  if (m_source.isEmpty() || width() <= 0 || height() <= 0) return;
  const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  // Rounded up so the image is not short of pixels: 20.5 units at scale 1.5 is 30.75, so 31.
  const QSize target(static_cast<int>(std::ceil(width() * scale)), static_cast<int>(std::ceil(height() * scale)));
  if (m_image.isNull() || m_imageSize != target) {
    const QString path = m_source.scheme() == QLatin1String("qrc") ? u':' + m_source.path() : m_source.toLocalFile();
    QImageReader reader(path);
    // Scale to cover the square, keeping the flag's proportions; the circle crops the rest.
    const QSize natural = reader.size().isValid() ? reader.size() : QSize(3, 2);
    // A 3:2 flag for a 32 by 32 target decodes to 48 by 32.
    reader.setScaledSize(natural.scaled(target, Qt::KeepAspectRatioByExpanding));
    m_image = reader.read();
    m_imageSize = target;
  }
  if (m_image.isNull()) return;
  QPainterPath circle;
  circle.addEllipse(QRectF(0, 0, width(), height()));
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->setClipPath(circle);
  // Back to item units; at scale 2 that flag is 24 by 16 in a 16-unit item, drawn from x = -4.
  const QSizeF drawn = QSizeF(m_image.size()) / scale;
  painter->drawImage(
      QRectF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2, drawn.width(), drawn.height()), m_image);
}
