// The membership pill's label: which characters get the success colour and the extra spacing.
#include "Home/HomeTimerLabel.h"

#include <gtest/gtest.h>

namespace {

const QColor kSuccess = QColor::fromRgbF(0.0f, 0.831f, 0.573f);

QString kerned(const HomeTimerLabel::Attributed& text) {
  QString out;
  for (const auto& c : text)
    if (c.kern == 2.0) out += c.text;
  return out;
}

QString colored(const HomeTimerLabel::Attributed& text) {
  QString out;
  for (const auto& c : text)
    if (c.color == kSuccess) out += c.text;
  return out;
}

TEST(HomeTimerLabel, AMembersEndDateHasGreenDigitsAndSpacedGroups) {
  const auto label =
      HomeTimerLabel::compose(true, QStringLiteral("会员有效期至"), QStringLiteral("2025/03/01"), kSuccess);
  ASSERT_EQ(label.size(), 16u);
  EXPECT_EQ(colored(label), "20250301");
  // The prefix's last character, then 5, the first /, 3 and the second / of the date.
  EXPECT_EQ(kerned(label), "至5/3/");
  EXPECT_FALSE(label.front().color.has_value());
}

TEST(HomeTimerLabel, AnEmptyEndDateLeavesThePrefixAloneWithoutSpacing) {
  const auto label = HomeTimerLabel::compose(true, QStringLiteral("Member until"), QString(), kSuccess);
  EXPECT_EQ(kerned(label), "");
  EXPECT_EQ(colored(label), "");
  EXPECT_EQ(label.size(), 12u);
}

TEST(HomeTimerLabel, OtherStatesArePlain) {
  const auto label =
      HomeTimerLabel::compose(false, QStringLiteral("会员已到期"), QStringLiteral("2025/03/01"), kSuccess);
  EXPECT_EQ(label.size(), 5u);
  EXPECT_EQ(kerned(label) + colored(label), "");
}

TEST(HomeTimerLabel, CountsUserPerceivedCharactersAndEveryKindOfNumber) {
  // A flag emoji is one character of several code points; full-width and Arabic-Indic digits are
  // numbers too, and a circled digit is "other numeric".
  auto date = HomeTimerLabel::plain(QStringLiteral("🇯🇵２٣①x"));
  ASSERT_EQ(date.size(), 5u);
  HomeTimerLabel::colorDigits(date, kSuccess);
  EXPECT_EQ(colored(date), QStringLiteral("２٣①"));
  HomeTimerLabel::applyValueGroupSpacing(date);
  EXPECT_EQ(kerned(date), QStringLiteral("🇯🇵①"));

  auto single = HomeTimerLabel::plain(QStringLiteral("7"));
  HomeTimerLabel::applyValueGroupSpacing(single);
  EXPECT_EQ(kerned(single), "");
  HomeTimerLabel::Attributed empty;
  HomeTimerLabel::applySegmentSpacing(empty);
  EXPECT_TRUE(empty.empty());
}

TEST(HomeTimerLabel, RichTextEscapesAndStylesEachCharacter) {
  const auto label = HomeTimerLabel::compose(true, QStringLiteral("<b>"), QStringLiteral("1/"), kSuccess);
  EXPECT_EQ(HomeTimerLabel::toRichText(label),
            "&lt;b<span style=\"letter-spacing:2px;\">&gt;</span>"
            "<span style=\"color:#00d492;letter-spacing:2px;\">1</span>/");
}

}  // namespace
