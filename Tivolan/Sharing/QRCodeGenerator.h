#pragma once

#include <QImage>
#include <QString>

namespace QRCodeGenerator {

// A square image `size` pixels wide (rounded down) of the QR code of `text`'s UTF-8 bytes at
// correction level M: modules scaled by a whole factor, then stretched without smoothing onto
// white. Null for an empty text, a size below 1 or an encoding failure.
QImage makeImage(const QString& text, double size);

}  // namespace QRCodeGenerator
