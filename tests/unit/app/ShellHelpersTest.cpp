/*
 * Checks the helpers that decide where a link may go, which addresses a web page view may load,
 * and how light markup becomes styled text. The calls are static and work on plain values, so no
 * window or page is needed. Refusals come back as an empty URL, false or an empty optional, and
 * the tests cover these as closely as the successes.
 */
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

struct PolicyRow {
  const char* url;
  WebLinkPolicy::Action action;
};

TEST(WebLinkPolicyTest, WholeSchemesWithoutCase) {
  // Schemes are compared whole and without regard to case: whatsappx, xline and tivolanbackdoor
  // only contain a known scheme and must fall through to allow. Allow is also the answer for an
  // address with no scheme at all.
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
  EXPECT_TRUE(WebPageSource::remoteURL(QStringLiteral("not a url")).isEmpty());
  EXPECT_TRUE(WebPageSource::localResourceURL(QStringLiteral("../secret")).isEmpty());
  EXPECT_TRUE(WebPageSource::localResourceURL(QStringLiteral("missing-page")).isEmpty());
  EXPECT_TRUE(WebPageSource::loadsInView(QUrl(QStringLiteral("HTTPS://x"))));
  // The link policy answers allow for this same scheme, so that answer alone does not mean the
  // view can load the address.
  EXPECT_FALSE(WebPageSource::loadsInView(QUrl(QStringLiteral("whatsappx://x"))));
  EXPECT_FALSE(WebPageSource::loadsInView(QUrl(QStringLiteral("zelvo://pay/result"))));
}

TEST(InlineMarkupTest, LinksAreColouredAndLineBreaksKept) {
  // One input covers several rules at once: the & in the address becomes &amp;, the line feed
  // becomes <br>, the unknown <line> is escaped so that it shows as text, and the colour 242, 166,
  // 59 is written as f2a63b.
  const auto styled = InlineMarkup::toStyledText(
      QStringLiteral("Read the [Privacy Policy](https://tivolan.com/privacy?a=1&b=2) now.\nSecond <line> **bold**"),
      QColor(242, 166, 59));
  // Must be fatal, because the next check dereferences the optional.
  ASSERT_TRUE(styled.has_value());
  EXPECT_EQ(*styled, QStringLiteral("Read the <a href=\"https://tivolan.com/privacy?a=1&amp;b=2\" "
                                    "style=\"color:#f2a63b; text-decoration:none\">Privacy Policy</a> now.<br>"
                                    "Second &lt;line&gt; <b>bold</b>"));
  // A backslash makes the star literal and is itself dropped from the result.
  EXPECT_EQ(InlineMarkup::toStyledText(QStringLiteral("a \\*star\\*"), Qt::white), QStringLiteral("a *star*"));
}

TEST(InlineMarkupTest, UnclosedMarksDoNotParse) {
  // A mark left open makes the whole text fail to parse, so the caller gets no half-styled result.
  for (const char* text : {"[label](https://x", "[label without address", "**open", "`code"}) {
    EXPECT_FALSE(InlineMarkup::toStyledText(QString::fromUtf8(text), Qt::white).has_value()) << text;
  }
}

}  // namespace
