#include "Sharing/PosterImage.h"

#include <qcoro/qcorofuture.h>
#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QLoggingCategory>
#include <QScreen>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {
Q_LOGGING_CATEGORY(lcPosterImage, "tivolan.sharing.posterImage")

// A poster is a PNG or a JPEG picture. The bytes' own signature picks one of those two decoders,
// and nothing else is tried: left to guess, Qt hands the bytes to any installed format
// plug-in that claims them, SVG included, whose drawing can hold a thread for tens of seconds.
const char* formatOf(const QByteArray& bytes) {
  if (bytes.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n"))) return "png";
  if (bytes.startsWith(QByteArrayLiteral("\xff\xd8\xff"))) return "jpeg";
  return nullptr;
}

}  // namespace

namespace PosterImage {

QImage decode(const QByteArray& bytes, int maxWidth) {
  if (bytes.isEmpty()) return {};
  const char* format = formatOf(bytes);
  if (!format) {
    qCWarning(lcPosterImage) << "poster refused: it is neither a PNG nor a JPEG picture";
    return {};
  }
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setAutoDetectImageFormat(false);
  // A second guard inside Qt, in megabytes, for formats whose header says less than they decode.
  reader.setAllocationLimit(static_cast<int>(maxPixels * 4 / (1024 * 1024)) + 1);
  const QSize declared = reader.size();
  if (!declared.isValid() || declared.isEmpty()) {
    qCInfo(lcPosterImage) << "poster bytes do not declare a picture size";
    return {};
  }
  if (declared.width() > maxSide || declared.height() > maxSide ||
      static_cast<qint64>(declared.width()) * declared.height() > maxPixels) {
    qCWarning(lcPosterImage) << "poster refused: it declares" << declared.width() << "x" << declared.height()
                             << "pixels";
    return {};
  }
  if (maxWidth > 0 && declared.width() > maxWidth) {
    const int height = std::max(
        1, static_cast<int>(std::lround(static_cast<double>(declared.height()) * maxWidth / declared.width())));
    reader.setScaledSize(QSize(maxWidth, height));
  }
  QImage image = reader.read();
  if (image.isNull()) qCInfo(lcPosterImage) << "poster bytes do not decode:" << reader.errorString();
  return image;
}

QCoro::Task<QImage> decodeInPool(QByteArray bytes, int maxWidth) {
  // Named before awaiting: GCC 12 mishandles temporaries in a co_await operand.
  auto decoding = QtConcurrent::run([bytes = std::move(bytes), maxWidth] { return decode(bytes, maxWidth); });
  co_return co_await decoding;
}

int cardPixelWidth() {
  qreal ratio = 1.0;
  if (qGuiApp) {
    for (const QScreen* screen : QGuiApplication::screens()) ratio = std::max(ratio, screen->devicePixelRatio());
  }
  return static_cast<int>(std::ceil(cardPoints * ratio));
}

}  // namespace PosterImage
