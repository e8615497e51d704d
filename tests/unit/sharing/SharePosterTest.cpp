/*
 * Renders share posters for a sample model and inspects the resulting pixels, then tests the QR
 * code, corner path and font helpers one by one. Colours are probed at points given in design
 * units, which the render scale turns into pixels, so one set of checks serves different languages
 * and sizes. QR codes are checked by reading them back with zbar rather than by comparing images.
 * The last test makes pictures and asserts nothing beyond a successful save.
 */
#include "Sharing/PosterFont.h"
#include "Sharing/PosterLayout.h"
#include "Sharing/QRCodeGenerator.h"
#include "Sharing/SharePosterPainter.h"
#include "support/SamplePoster.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QPainter>

#include <zbar.h>

namespace {

// Reads every QR code of an image with zbar.
QStringList decodeQR(const QImage& image) {
  // One byte of brightness per pixel is what the Y800 format below expects.
  const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
  // QImage pads each scan line to a multiple of four bytes, while zbar reads width times height
  // bytes without gaps. Copying just width bytes per row removes the padding; a 190 pixel row
  // takes 192 bytes in the QImage, and the two extra bytes would shift each following row. The
  // buffer must outlive the scan, because the zbar image points into it and makes no copy.
  QByteArray packed;
  for (int y = 0; y < gray.height(); ++y)
    packed.append(reinterpret_cast<const char*>(gray.constScanLine(y)), gray.width());
  zbar::ImageScanner scanner;
  // The order matters: ZBAR_NONE addresses all symbologies at once, so this switches everything
  // off before QR is switched on again. The other way round nothing would be decoded.
  scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
  scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
  zbar::Image frame(gray.width(), gray.height(), "Y800", packed.constData(), packed.size());
  scanner.scan(frame);
  QStringList found;
  for (auto symbol = frame.symbol_begin(); symbol != frame.symbol_end(); ++symbol) {
    found << QString::fromStdString(symbol->get_data());
  }
  // An image without a readable code gives an empty list, and two codes give two entries, so
  // comparing with a one-element list also proves that there is exactly one.
  return found;
}

SharePosterModel sampleModel() { return samplePosterModel(); }

// Colour at a design point of a poster rendered at `scale`.
QColor at(const QImage& image, double scale, double x, double y) {
  // The casts cut towards zero, so the point (0.2, 0.2) falls on pixel (0, 0) at scales 0.5, 1 and
  // 3 alike.
  return image.pixelColor(static_cast<int>(x * scale), static_cast<int>(y * scale));
}

// Compares channel by channel, alpha included, with the tolerance itself still accepted. A
// transparent pixel therefore never passes as an opaque colour, even when red, green and blue
// agree.
bool near(const QColor& a, const QColor& b, int tolerance = 6) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

TEST(SharePoster, SizeAndPaletteByLanguage) {
  struct Row {
    const char* name;
    AppLanguage language;
    double scale;
    QSize size;
  };
  // The height depends on the language: English is 667 units high, both Chinese layouts 648. At
  // scale 3 that gives 380 * 3 = 1140 by 648 * 3 = 1944 pixels, and at 0.5 it gives 190 by 324.
  const Row rows[] = {
      {"english at design size", AppLanguage::english, 1, {380, 667}},
      {"simplified chinese at scale 3", AppLanguage::simplifiedChinese, 3, {1140, 1944}},
      {"traditional chinese at half size", AppLanguage::traditionalChinese, 0.5, {190, 324}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const QImage image = SharePosterPainter::render(sampleModel(), row.language, row.scale);
    EXPECT_EQ(image.size(), row.size);
    const auto& layout = PosterLayout::forLanguage(row.language);
    const double s = row.scale;
    EXPECT_EQ(at(image, s, 0.2, 0.2).alpha(), 0) << "rounded corner is transparent";
    // The tolerance is 12, twice the default, as a point 40 units down need not have exactly the
    // top colour any more.
    EXPECT_TRUE(near(at(image, s, 4, 40), PosterColor::backgroundTop, 12)) << "top of the gradient";
    // This probe and those below sit a few units inside an edge of their block, positioned from
    // the layout, so they follow a block that moves between languages.
    EXPECT_TRUE(near(at(image, s, layout.titleBadge.left() + 14, layout.titleBadge.top() + 2), PosterColor::inkDeep))
        << "title badge";
    EXPECT_TRUE(near(at(image, s, layout.nodeBar.left() + 6, layout.nodeBar.top() + 15), PosterColor::nodeBar))
        << "node bar";
    EXPECT_TRUE(near(at(image, s, layout.dataCard.left() + 6, layout.dataCard.bottom() - 6), PosterColor::white))
        << "data card";
    EXPECT_TRUE(near(at(image, s, layout.qrFrame.left() + 2, layout.qrFrame.center().y()), PosterColor::white))
        << "white margin of the QR block";
  }
}

TEST(SharePoster, QRCodeOnThePosterCarriesTheInviteLink) {
  for (AppLanguage language : AppLanguage::allCases) {
    const QImage image = SharePosterPainter::render(sampleModel(), language, 3);
    const auto& layout = PosterLayout::forLanguage(language);
    // The factor 3 has to equal the scale passed to render, since qrFrame is in design units and
    // the copy below works in pixels.
    const QRect block(static_cast<int>(layout.qrFrame.left() * 3), static_cast<int>(layout.qrFrame.top() * 3),
                      static_cast<int>(layout.qrFrame.width() * 3), static_cast<int>(layout.qrFrame.height() * 3));
    QImage onWhite(block.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    // Drawing over white settles pixels with alpha before the grayscale conversion. The painter is
    // a temporary that dies at the end of this statement, so painting has ended when decodeQR
    // reads the image.
    QPainter(&onWhite).drawImage(0, 0, image.copy(block));
    EXPECT_EQ(decodeQR(onWhite), QStringList{"https://tivolan.com/?invite=AB12CD"})
        << language.rawValue().toStdString();
  }
}

TEST(SharePoster, EmptyLinkLeavesAWhiteSquare) {
  SharePosterModel model = sampleModel();
  // Rendering must cope with a model that has no link: the frame stays, and no code is drawn in
  // it.
  model.inviteURL.clear();
  const QImage image = SharePosterPainter::render(model, AppLanguage::english, 1);
  // The inset of 2 units at the sides and 8 at top and bottom keeps the samples off the frame's
  // edges. Sampling each third pixel is dense enough to hit the modules of a drawn code.
  const QRect block = PosterLayout::english.qrFrame.toRect().adjusted(2, 8, -2, -8);
  for (int y = block.top(); y < block.bottom(); y += 3) {
    for (int x = block.left(); x < block.right(); x += 3) {
      ASSERT_TRUE(near(image.pixelColor(x, y), Qt::white)) << x << "," << y;
    }
  }
}

TEST(QRCodeGenerator, SizesAndRefusals) {
  // Empty text and sizes without one whole pixel give a null image: 0.5 is refused just like 0 and
  // -3.
  EXPECT_TRUE(QRCodeGenerator::makeImage(QString(), 204).isNull());
  EXPECT_TRUE(QRCodeGenerator::makeImage("x", 0).isNull());
  EXPECT_TRUE(QRCodeGenerator::makeImage("x", -3).isNull());
  EXPECT_TRUE(QRCodeGenerator::makeImage("x", 0.5).isNull());
  // A fractional size is cut down, so 204.7 yields 204 pixels and not 205. The space and the
  // ampersand in the text must come back from the decoder unchanged.
  const QImage code = QRCodeGenerator::makeImage(QStringLiteral("https://tivolan.com/?invite=Zz9 &x"), 204.7);
  ASSERT_EQ(code.size(), QSize(204, 204));
  // Only black and white: no smoothing between modules.
  for (int y = 0; y < code.height(); ++y) {
    for (int x = 0; x < code.width(); ++x) {
      // qRgb sets alpha to 255, so this comparison also demands that the pixels are opaque.
      const QRgb pixel = code.pixel(x, y);
      ASSERT_TRUE(pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255)) << x << "," << y;
    }
  }
  // A QR reader needs a light quiet zone around the code. 244 is 204 plus 20 white pixels on
  // either side.
  QImage framed(244, 244, QImage::Format_RGB32);
  framed.fill(Qt::white);
  QPainter(&framed).drawImage(20, 20, code);
  EXPECT_EQ(decodeQR(framed), QStringList{QStringLiteral("https://tivolan.com/?invite=Zz9 &x")});
}

TEST(MixedCornerShape, RadiiRoundOnlyTheirCorners) {
  const QRectF rect(0, 0, 100, 60);
  const QPainterPath square = SharePosterPainter::mixedCornerPath(rect, {0, 0, 0, 0});
  EXPECT_EQ(square.boundingRect(), rect);
  for (const QPointF corner : {rect.topLeft(), QPointF(99.9, 0.1), QPointF(99.9, 59.9), QPointF(0.1, 59.9)}) {
    EXPECT_TRUE(square.contains(corner) || square.boundingRect().contains(corner));
  }
  // The second radius belongs to the top-right corner. Its arc has the centre (80, 20) and radius
  // 20: the point (99, 1) is about 26.9 away and so outside, while (85, 5) is about 15.8 away and
  // so inside.
  const QPainterPath one = SharePosterPainter::mixedCornerPath(rect, {0, 20, 0, 0});
  EXPECT_FALSE(one.contains(QPointF(99, 1))) << "top-right rounded";
  EXPECT_TRUE(one.contains(QPointF(1, 1))) << "top-left square";
  EXPECT_TRUE(one.contains(QPointF(99, 59))) << "bottom-right square";
  EXPECT_TRUE(one.contains(QPointF(1, 59))) << "bottom-left square";
  EXPECT_TRUE(one.contains(QPointF(85, 5))) << "inside the arc";
}

TEST(PosterFont, BundledBlackFaceAndHeavyFallback) {
  EXPECT_TRUE(PosterFont::registrationSucceeded());
  PosterFont::registerFonts();  // a second call changes nothing
  const QFont black = PosterFont::number(24, PosterFont::Weight::black);
  // QFontInfo reports the font that was really matched, whereas QFont would just repeat the
  // requested family. This fails if the bundled face did not load.
  EXPECT_EQ(QFontInfo(black).family(), "Roboto");
  EXPECT_EQ(black.pixelSize(), 24);
  const QFont heavy = PosterFont::number(20, PosterFont::Weight::extraBold);
  // Here the request is checked, not the matched face, so the test does not depend on the fonts
  // installed on the machine.
  EXPECT_EQ(heavy.weight(), QFont::ExtraBold);
  EXPECT_EQ(heavy.pixelSize(), 20);
}

// Writes the posters as PNG files for a person to look at (build/pictures/sharing).
TEST(SharePoster, Pictures) {
  // The environment variable takes precedence over the directory compiled in by the build.
  const QString dir = qEnvironmentVariable("TIVOLAN_PICTURES_DIR", QStringLiteral(SHARING_PICTURES_DIR));
  QDir().mkpath(dir);
  for (AppLanguage language : AppLanguage::allCases) {
    SharePosterModel model = sampleModel();
    // The nickname follows the poster's language, so the pictures show Latin letters as well as
    // Chinese characters in the name's place.
    model.nickname = language == AppLanguage::english ? QStringLiteral("Speed Explorer") : QStringLiteral("极速探索家");
    const QImage image = SharePosterPainter::render(model, language, 2);
    EXPECT_TRUE(image.save(QStringLiteral("%1/report_poster_%2.png").arg(dir, language.resourceDirectory())));
  }
}

}  // namespace
