/*
 * Checks the small helpers behind the shell's pages: PNG export and temporary files, the policy
 * for links followed in a web page, the resolving of page addresses, and the conversion of inline
 * markup to styled text. The helpers are called directly with literal input, without a window or a
 * web view. Refusals are part of the contract throughout: an absent optional, an empty URL or a
 * false result is what callers get for bad input. The file tests work in a fresh QTemporaryDir
 * each, so they share no state.
 */
#include "App/Shell/ImageCompat.h"
#include "App/Shell/InlineMarkup.h"
#include "App/Shell/WebLinkPolicy.h"
#include "App/Shell/WebPageSource.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

namespace {

// The pixel size stays 40 by 20 whatever the ratio; a ratio of 2.0 only makes the image count as
// 20 by 10 points.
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
  // The ratio must not rescale the picture: it travels only in the resolution field checked below.
  EXPECT_EQ(decoded.size(), QSize(40, 20));
  EXPECT_EQ(decoded.pixelColor(5, 5), QColor(242, 166, 59));
  // 144 dpi: 40 pixels are 20 points.
  EXPECT_NEAR(decoded.dotsPerMeterX() * 0.0254, 144.0, 0.1);
}

TEST(ImageCompatTest, TemporaryFileGoesToAPrivateFolderAndReplacesTheEarlierOne) {
  QTemporaryDir runtime;
  const QString folder = runtime.filePath(QStringLiteral("tivolan-share"));
  const auto first = ImageCompat::writeTemporaryPNG(sampleImage(), QStringLiteral("poster.png"), folder);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, folder + QStringLiteral("/poster.png"));
  // In Qt's permission flags the hex digits 0x0070 are the group's bits and 0x0007 those of
  // others, so the mask leaves out both owner and user.
  EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, 0);  // nothing for group or others

  // The second picture differs in size from the first, so reading back 80 by 10 under the same
  // name proves the file was replaced and not kept.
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
  // Parent steps, absolute paths, both kinds of slash, the dot names and the empty name are all
  // refused, so a name can't choose a place outside the folder.
  for (const char* name : {"../escape.png", "/tmp/poster.png", "a/b.png", "..", ".", "", "a\\b.png"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ImageCompat::writeTemporaryPNG(sampleImage(), QString::fromUtf8(name), folder).has_value());
  }
  // This is where "../escape.png" would have landed, one level above the share folder.
  EXPECT_FALSE(QFileInfo::exists(runtime.filePath(QStringLiteral("escape.png"))));
}

TEST(ImageCompatTest, WriteFailureIsLoggedAndAbsent) {
  QTemporaryDir runtime;
  QFile blocker(runtime.filePath(QStringLiteral("tivolan-share")));  // a file where the folder should be
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // Capturing starts after the blocker is in place, so the count of one belongs to the failed
  // write alone.
  LogCapture log;
  EXPECT_FALSE(ImageCompat::writeTemporaryPNG(sampleImage(), QStringLiteral("p.png"), blocker.fileName()).has_value());
  EXPECT_EQ(log.linesContaining(QStringLiteral("[ImageCompat] 写临时 PNG 失败: ")).size(), 1);
  // The folder is usable here, so the absent result comes from the null image. The log count stays
  // at the one line from the failed write.
  EXPECT_FALSE(ImageCompat::writeTemporaryPNG(QImage(), QStringLiteral("p.png"), runtime.path()).has_value());
  EXPECT_EQ(log.linesContaining(QStringLiteral("[ImageCompat]")).size(), 1);  // no image: nothing logged
}

struct PolicyRow {
  const char* url;
  WebLinkPolicy::Action action;
};

// Each near miss differs from a listed scheme by a few letters at one end: "whatsappx" and "xline"
// must be allowed like ordinary pages, which a prefix or suffix comparison would get wrong. Mixed
// case such as "WhatsApp" still matches.
TEST(WebLinkPolicyTest, WholeSchemesWithoutCase) {
  const PolicyRow rows[] = {
      {"tivolanback://close", WebLinkPolicy::Action::close},
      {"TivolanBack://close", WebLinkPolicy::Action::close},
      {"mailto:help@example.com", WebLinkPolicy::Action::openExternally},
      {"tel:+100", WebLinkPolicy::Action::openExternally},
      {"tg://resolve", WebLinkPolicy::Action::openExternally},
      {"WhatsApp://send", WebLinkPolicy::Action::openExternally},
      {"line://msg", WebLinkPolicy::Action::openExternally},
      {"whatsappx://send", WebLinkPolicy::Action::allow},
      {"xline://msg", WebLinkPolicy::Action::allow},
      {"tivolanbackdoor://x", WebLinkPolicy::Action::allow},
      {"https://tivolan.com/help", WebLinkPolicy::Action::allow},
      {"file:///etc/passwd", WebLinkPolicy::Action::allow},
      {"relative/path", WebLinkPolicy::Action::allow},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(WebLinkPolicy::actionFor(QUrl(QString::fromUtf8(row.url))), row.action) << row.url;
  }
}

TEST(WebPageSourceTest, AddressesAndResources) {
  EXPECT_EQ(WebPageSource::remoteURL(QStringLiteral("https://tivolan.com/terms?lang=en")),
            QUrl(QStringLiteral("https://tivolan.com/terms?lang=en")));
  // An empty QUrl is the sign of an unusable address, for remote pages and local resources alike.
  EXPECT_TRUE(WebPageSource::remoteURL(QStringLiteral("not a url")).isEmpty());
  EXPECT_TRUE(WebPageSource::localResourceURL(QStringLiteral("../secret")).isEmpty());
  EXPECT_TRUE(WebPageSource::localResourceURL(QStringLiteral("missing-page")).isEmpty());
  EXPECT_TRUE(WebPageSource::loadsInView(QUrl(QStringLiteral("HTTPS://x"))));
  EXPECT_FALSE(WebPageSource::loadsInView(QUrl(QStringLiteral("whatsappx://x"))));
  EXPECT_FALSE(WebPageSource::loadsInView(QUrl(QStringLiteral("zelvo://pay/result"))));
}

TEST(InlineMarkupTest, LinksAreColouredAndLineBreaksKept) {
  // Link address and plain text are both escaped, so "&" becomes "&amp;" and "<line>" shows as
  // text instead of acting as a tag. Only the tags made from the markup remain live.
  const auto styled = InlineMarkup::toStyledText(
      QStringLiteral("Read the [Privacy Policy](https://tivolan.com/privacy?a=1&b=2) now.\nSecond <line> **bold**"),
      QColor(242, 166, 59));
  ASSERT_TRUE(styled.has_value());
  EXPECT_EQ(*styled, QStringLiteral("Read the <a href=\"https://tivolan.com/privacy?a=1&amp;b=2\" "
                                    "style=\"color:#f2a63b; text-decoration:none\">Privacy Policy</a> now.<br>"
                                    "Second &lt;line&gt; <b>bold</b>"));
  EXPECT_EQ(InlineMarkup::toStyledText(QStringLiteral("a \\*star\\*"), Qt::white), QStringLiteral("a *star*"));
}

TEST(InlineMarkupTest, UnclosedMarksDoNotParse) {
  // One unclosed mark rejects the whole text with an absent result, so a caller has to have its
  // own way to show the raw string.
  for (const char* text : {"[label](https://x", "[label without address", "**open", "`code"}) {
    EXPECT_FALSE(InlineMarkup::toStyledText(QString::fromUtf8(text), Qt::white).has_value()) << text;
  }
}

}  // namespace
