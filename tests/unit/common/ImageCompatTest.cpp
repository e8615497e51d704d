/*
 * Exercises PNG encoding in memory and writing a PNG under a given file name into a share folder.
 * Both take a QImage and give an empty optional on failure, so a test must check for a value
 * before using it. The file tests work inside a QTemporaryDir, which deletes its contents when the
 * test ends.
 */
#include "Common/ImageCompat.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

namespace {

// The ratio changes only the image's metadata; the buffer stays 40 by 20 pixels, so at 2.0 it
// covers 20 by 10 points.
QImage sampleImage(qreal devicePixelRatio = 1.0) {
  QImage image(40, 20, QImage::Format_ARGB32);
  image.fill(QColor(242, 166, 59));
  image.setDevicePixelRatio(devicePixelRatio);
  return image;
}

TEST(ImageCompatTest, PngKeepsPixelsAndRecordsThePointSize) {
  EXPECT_FALSE(ImageCompat::pngData(QImage()).has_value());
  const auto data = ImageCompat::pngData(sampleImage(2.0));
  ASSERT_TRUE(data.has_value());
  QImage decoded;
  ASSERT_TRUE(decoded.loadFromData(*data, "PNG"));
  EXPECT_EQ(decoded.size(), QSize(40, 20));
  EXPECT_EQ(decoded.pixelColor(5, 5), QColor(242, 166, 59));
  // 144 dpi: 40 pixels are 20 points.
  EXPECT_NEAR(decoded.dotsPerMeterX() * 0.0254, 144.0, 0.1);
}

TEST(ImageCompatTest, TemporaryFileGoesToAPrivateFolderAndReplacesTheEarlierOne) {
  QTemporaryDir runtime;
  // The folder does not exist yet; the first write has to create it.
  const QString folder = runtime.filePath(QStringLiteral("tivolan-share"));
  const auto first = ImageCompat::writeTemporaryPNG(sampleImage(), QStringLiteral("poster.png"), folder);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, folder + QStringLiteral("/poster.png"));
  EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, 0);  // nothing for group or others

  // The size differs from the first image, so reading back 80 by 10 proves the new file took the
  // old one's place.
  QImage wider(80, 10, QImage::Format_ARGB32);
  wider.fill(Qt::white);
  const auto second = ImageCompat::writeTemporaryPNG(wider, QStringLiteral("poster.png"), folder);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(QImageReader(*second).size(), QSize(80, 10));
  EXPECT_TRUE(QFileInfo::exists(folder));  // the folder stays
}

TEST(ImageCompatTest, OnlyPlainFileNamesAreAccepted) {
  QTemporaryDir runtime;
  const QString folder = runtime.filePath(QStringLiteral("tivolan-share"));
  // The backslash is refused too, though Linux allows it in a file name.
  for (const char* name : {"../escape.png", "/tmp/poster.png", "a/b.png", "..", ".", "", "a\\b.png"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ImageCompat::writeTemporaryPNG(sampleImage(), QString::fromUtf8(name), folder).has_value());
  }
  EXPECT_FALSE(QFileInfo::exists(runtime.filePath(QStringLiteral("escape.png"))));
}

TEST(ImageCompatTest, WriteFailureIsLoggedAndAbsent) {
  QTemporaryDir runtime;
  QFile blocker(runtime.filePath(QStringLiteral("tivolan-share")));  // a file where the folder should be
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  LogCapture log;
  EXPECT_FALSE(ImageCompat::writeTemporaryPNG(sampleImage(), QStringLiteral("p.png"), blocker.fileName()).has_value());
  EXPECT_EQ(log.linesContaining(QStringLiteral("[ImageCompat] 写临时 PNG 失败: ")).size(), 1);
  // The folder is usable here, so the null image alone causes the empty result.
  EXPECT_FALSE(ImageCompat::writeTemporaryPNG(QImage(), QStringLiteral("p.png"), runtime.path()).has_value());
  EXPECT_EQ(log.linesContaining(QStringLiteral("[ImageCompat]")).size(), 1);  // no image: nothing logged
}

}  // namespace
