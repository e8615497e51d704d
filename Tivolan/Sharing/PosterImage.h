#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QImage>

// Poster bytes from the service or the disk cache turned into pictures without trusting their
// header: only PNG and JPEG are read, the declared size is checked before anything is decoded,
// and the cards get a copy no larger than they show.
namespace PosterImage {

// No poster is larger than this on either side or in all; anything bigger is refused undecoded.
inline constexpr int maxSide = 4096;
inline constexpr qint64 maxPixels = 16LL * 1024 * 1024;
// The widest a poster card is drawn, in points.
inline constexpr int cardPoints = 402;

// The picture in `bytes`, scaled down (never up, aspect kept) to at most `maxWidth` pixels wide
// when `maxWidth` is above zero, else at full size. A null image when the bytes are neither a PNG
// nor a JPEG picture or declare a size past the limits. Blocks for as long as decoding takes: call
// it from a pool thread, as decodeInPool does.
QImage decode(const QByteArray& bytes, int maxWidth = 0);

// decode() run in the global thread pool; the caller's thread goes on meanwhile.
QCoro::Task<QImage> decodeInPool(QByteArray bytes, int maxWidth = 0);

// Pixels across a card on the screen with the highest device pixel ratio.
int cardPixelWidth();

}  // namespace PosterImage
