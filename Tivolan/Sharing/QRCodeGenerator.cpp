/*
 * Encodes text as a QR matrix, draws the matrix at a whole-number scale and fits that picture to
 * the requested size.
 */
#include "Sharing/QRCodeGenerator.h"

#include <QPainter>

#include <qrencode.h>

#include <cmath>
#include <memory>

namespace QRCodeGenerator {

QImage makeImage(const QString& text, double size) {
  // Written as a negation so that NaN is refused too.
  if (text.isEmpty() || !(size > 0)) return {};
  const QByteArray bytes = text.toUtf8();
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeData(static_cast<int>(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                        QR_ECLEVEL_M),
      &QRcode_free);
  if (!code || code->width <= 0) return {};
  const int modules = code->width;
  // For size 300 and 29 modules the factor is 10, giving 290 pixels that are then stretched to
  // 300. Below one pixel per module the factor stays 1 and the last step shrinks the picture.
  const int factor = std::max(1, static_cast<int>(std::floor(size / modules)));
  QImage scaled(modules * factor, modules * factor, QImage::Format_RGB32);
  scaled.fill(Qt::white);
  for (int y = 0; y < modules; ++y) {
    for (int x = 0; x < modules; ++x) {
      if (!(code->data[y * modules + x] & 1)) continue;  // bit 0: dark module
      for (int dy = 0; dy < factor; ++dy) {
        auto* line = reinterpret_cast<QRgb*>(scaled.scanLine(y * factor + dy));
        for (int dx = 0; dx < factor; ++dx) line[x * factor + dx] = qRgb(0, 0, 0);
      }
    }
  }
  const int side = static_cast<int>(std::floor(size));
  if (side < 1) return {};
  // No quiet zone is added, so the caller has to leave a light margin around the code.
  QImage out(side, side, QImage::Format_ARGB32);
  out.fill(Qt::white);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(QRectF(0, 0, side, side), scaled);
  return out;
}

}  // namespace QRCodeGenerator
