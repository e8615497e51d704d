/*
 * Checks how the command line is turned into launch options: render settings, links opened by the
 * desktop, and options that belong to Qt. The tests pass a whole argument list, program name
 * first, and then read the returned object or expect std::invalid_argument. Bad input is treated
 * in two ways: an unknown option or a bad value throws, while a malformed link is dropped and
 * parsing goes on. Whether help was asked for is answered by a separate call.
 */
#include "App/LaunchOptions.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(LaunchOptionsTest, RenderOptionsAreRead) {
  const auto options = LaunchOptions::parse(
      {"Tivolan", "--render-png", "/tmp/out.png", "--lang", "zh-Hant", "--size", "400x720", "--view", "/tmp/V.qml"});
  EXPECT_EQ(options.renderPng, QStringLiteral("/tmp/out.png"));
  EXPECT_EQ(options.language, QStringLiteral("zh-Hant"));
  EXPECT_EQ(options.size, QSize(400, 720));
  // The view is given as a plain path and comes out as a file URL.
  EXPECT_EQ(options.view, QUrl::fromLocalFile(QStringLiteral("/tmp/V.qml")));
  const auto plain = LaunchOptions::parse({"Tivolan"});
  EXPECT_FALSE(plain.renderPng.has_value());
  EXPECT_FALSE(plain.language.has_value());
  EXPECT_TRUE(plain.view.isEmpty());
  EXPECT_TRUE(plain.urls.isEmpty());
}

TEST(LaunchOptionsTest, OpenedURLsAreKeptInOrder) {
  const auto options = LaunchOptions::parse(
      {"Tivolan", "zelvo://pay/result?status=success&order_no=A1", "zelvo://account/delete/result"});
  ASSERT_EQ(options.urls.size(), 2);
  EXPECT_EQ(options.urls[0].toString(), QStringLiteral("zelvo://pay/result?status=success&order_no=A1"));
  EXPECT_EQ(options.urls[1].host(), QStringLiteral("account"));
}

// A link the desktop opens is outside input: one that is not a strict URL is left out, not fatal.
TEST(LaunchOptionsTest, MalformedOpenedLinksAreDroppedAndTheRestKept) {
  // Each link is malformed in its own way: no scheme, a raw space, a bar, braces, quotes, and a
  // percent sign without two hex digits after it.
  const QStringList malformed{"no-scheme-here",
                              "zelvo://pay/result?status=success&order_no=A 1",
                              "zelvo://pay/result?status=ok|x",
                              "zelvo://pay/result?status={ok}",
                              "zelvo://pay/result?status=\"ok\"",
                              "zelvo://pay/result?status=100%"};
  for (const QString& link : malformed) {
    SCOPED_TRACE(link.toStdString());
    // The bad link stands before a good link and an option, so both checks show that parsing went
    // on past it.
    const auto options = LaunchOptions::parse({"Tivolan", link, "zelvo://account/delete/result", "--lang", "en"});
    EXPECT_EQ(options.urls, QList<QUrl>{QUrl("zelvo://account/delete/result")});
    EXPECT_EQ(options.language, "en");
  }
}

// The command line is read before Qt takes its own options out of it: they and their values are
// passed over, with one dash or two, as Qt reads them.
TEST(LaunchOptionsTest, QtsOwnOptionsArePassedOver) {
  // "-platform" uses up "offscreen" as its value, while "-reverse" takes none, so the argument
  // after it is read as an option of its own.
  const auto options = LaunchOptions::parse({"Tivolan", "-platform", "offscreen", "--platformtheme", "gtk3", "-reverse",
                                             "-style=Fusion", "-qmljsdebugger=port:3768", "--display", ":1",
                                             "-geometry", "402x780", "--lang", "en", "zelvo://account/delete/result"});
  EXPECT_EQ(options.language, "en");
  EXPECT_EQ(options.urls, QList<QUrl>{QUrl("zelvo://account/delete/result")}) << "no option value is taken for a link";
  // Qt reads a value after "=" only for these two; "-platform=x" is none of its options.
  EXPECT_THROW(LaunchOptions::parse({"Tivolan", "-platform=offscreen"}), std::invalid_argument);
  // Skipping Qt's pair does not end the checking: the unknown option after it still throws.
  EXPECT_THROW(LaunchOptions::parse({"Tivolan", "-platform", "offscreen", "--bogus"}), std::invalid_argument);
}

TEST(LaunchOptionsTest, BadValuesAreRefused) {
  // "0x10" is not read as hexadecimal but as width 0 and height 10, which is refused like the
  // negative width in "-4x10". "400" lacks a height, and "--render-png" ends the list without its
  // value.
  const QList<QStringList> rows{{"Tivolan", "--lang", "fr"},    {"Tivolan", "--lang", "ZH-HANS"},
                                {"Tivolan", "--size", "400"},   {"Tivolan", "--size", "0x10"},
                                {"Tivolan", "--size", "-4x10"}, {"Tivolan", "--render-png"},
                                {"Tivolan", "--unknown"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.join(' ').toStdString());
    EXPECT_THROW(LaunchOptions::parse(row), std::invalid_argument);
  }
}

}  // namespace

namespace {

TEST(LaunchOptionsTest, HelpIsAskedForAnywhereAfterTheProgramAndListsEveryOption) {
  EXPECT_TRUE(LaunchOptions::asksForHelp({"Tivolan", "--help"}));
  EXPECT_TRUE(LaunchOptions::asksForHelp({"Tivolan", "--lang", "en", "-h"}));
  EXPECT_FALSE(LaunchOptions::asksForHelp({"--help"}));  // the program's own name is not an option
  EXPECT_FALSE(LaunchOptions::asksForHelp({"Tivolan", "zelvo://pay/result?status=success"}));
  const QString help = LaunchOptions::helpText();
  // This list is written by hand, so a new option is covered only once it is added here too.
  for (const char* option : {"--render-png", "--lang", "--view", "--size", "--screen", "--help"})
    EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
}

}  // namespace
