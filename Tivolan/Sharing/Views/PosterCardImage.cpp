/*
 * Paints the picture centred in the item with rounded corners, or nothing while there is no
 * picture.
 */
#include "Sharing/Views/PosterCardImage.h"

#include <QPainter>
#include <QPainterPath>

void PosterCardImage::paint(QPainter* painter) {
  if (m_image.isNull()) return;
  QSizeF size = m_image.size();
  // Fits the whole picture, enlarging it if needed: 100 x 200 in a 300 x 300 item becomes 150 x
  // 300, 75 from the left.
  size.scale(width(), height(), Qt::KeepAspectRatio);
  const QRectF target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
  painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter->setRenderHint(QPainter::Antialiasing, true);
  QPainterPath rounded;
  rounded.addRoundedRect(target, 16, 16);  // the card's corners
  painter->setClipPath(rounded);
  painter->drawImage(target, m_image);
}
