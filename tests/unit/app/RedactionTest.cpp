/*
 * Pins down how text is shown without giving too much away: reduced to its length, masked as an
 * address, or escaped and cut for a log line. The three parameterised suites share one row type,
 * whose name field labels the test and also what a failure prints. Lengths are counted in
 * characters as a reader sees them, not in UTF-16 units, which is why emoji and flags turn up
 * among the rows. The plain tests at the end cover URLs in logs, the character helper by itself,
 * and when two toasts count as equal.
 */
#include "API/Graphemes.h"
#include "API/Redaction.h"
#include "API/TextTrim.h"
#include "API/ToastMessage.h"

#include <gtest/gtest.h>

namespace {

struct TextRow {
  const char* name;
  QString input;
  QString expected;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TextRow. Without it a failing row would be printed as raw bytes.
void PrintTo(const TextRow& row, std::ostream* os) { *os << row.name; }

class Opaque : public ::testing::TestWithParam<TextRow> {};
class Email : public ::testing::TestWithParam<TextRow> {};

TEST_P(Opaque, ShowsOnlyTheLength) { EXPECT_EQ(Redaction::opaque(GetParam().input), GetParam().expected); }
TEST_P(Email, MasksTheLocalPart) { EXPECT_EQ(Redaction::email(GetParam().input), GetParam().expected); }

// The family emoji is 11 UTF-16 units (four pairs and three joiners) and the flag is four, yet
// both must report 1. Empty input has a text of its own instead of a length of 0. Row names become
// part of the test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, Opaque,
    ::testing::Values(TextRow{"empty", QString(), QStringLiteral("(空)")},
                      TextRow{"one_char", QStringLiteral("x"), QStringLiteral("…(len 1)")},
                      TextRow{"family_emoji", QStringLiteral("👨‍👩‍👧‍👦"), QStringLiteral("…(len 1)")},
                      TextRow{"flag", QStringLiteral("🇨🇳"), QStringLiteral("…(len 1)")},
                      TextRow{"combining_accent", QStringLiteral("e\u0301"), QStringLiteral("…(len 1)")},
                      TextRow{"token_40", QString(40, u'a'), QStringLiteral("…(len 40)")},
                      TextRow{"chinese", QStringLiteral("令牌"), QStringLiteral("…(len 2)")}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Rows, Email,
    ::testing::Values(TextRow{"no_at", QStringLiteral("alice.example.com"), QStringLiteral("***")},
                      TextRow{"empty", QString(), QStringLiteral("***")},
                      TextRow{"long_local", QStringLiteral("alice@example.com"), QStringLiteral("ali***@example.com")},
                      TextRow{"two_char_local", QStringLiteral("al@x.io"), QStringLiteral("al***@x.io")},
                      TextRow{"starts_with_at", QStringLiteral("@x.io"), QStringLiteral("***@x.io")},
                      TextRow{"two_ats", QStringLiteral("bobby@a@b.c"), QStringLiteral("bob***@a@b.c")},
                      TextRow{"emoji_local", QStringLiteral("🇨🇳🇨🇳🇨🇳🇨🇳@x.cn"), QStringLiteral("🇨🇳🇨🇳🇨🇳***@x.cn")}),
    [](const auto& info) { return std::string(info.param.name); });

class ForLog : public ::testing::TestWithParam<TextRow> {};
TEST_P(ForLog, EscapesAndCuts) { EXPECT_EQ(TextTrim::forLog(GetParam().input, 10), GetParam().expected); }

// The limit of 10 applies to the input, before escaping: cr_tab_nul has six characters and grows
// to eleven, yet is not cut. The length in the suffix is that of the whole input, so nine digits
// and two flags give "len 11" with one flag kept.
INSTANTIATE_TEST_SUITE_P(
    Rows, ForLog,
    ::testing::Values(
        TextRow{"plain", QStringLiteral("denied"), QStringLiteral("denied")},
        TextRow{"forged_line", QStringLiteral("a\nERROR x"), QStringLiteral("a\\nERROR x")},
        TextRow{"cr_tab_nul", QStringLiteral("a\r\tb") + QChar(0) + QStringLiteral("c"),
                QStringLiteral("a\\r\\tb\\x00c")},
        TextRow{"escape_and_del", QStringLiteral("\x1b[2J\x7f"), QStringLiteral("\\x1b[2J\\x7f")},
        TextRow{"bidi_override", QStringLiteral("ab\u202Ecd"), QStringLiteral("ab\\u202ecd")},
        TextRow{"line_separator", QStringLiteral("a\u2028b"), QStringLiteral("a\\u2028b")},
        TextRow{"exactly_ten", QStringLiteral("0123456789"), QStringLiteral("0123456789")},
        TextRow{"long_is_cut", QString(20000, u'x'), QString(10, u'x') + QStringLiteral("…(len 20000)")},
        TextRow{"cut_keeps_characters_whole", QStringLiteral("123456789🇨🇳🇨🇳"), QStringLiteral("123456789🇨🇳…(len 11)")},
        TextRow{"chinese_kept", QStringLiteral("用户取消"), QStringLiteral("用户取消")},
        TextRow{"joined_emoji_kept", QStringLiteral("👨‍👩‍👧"), QStringLiteral("👨‍👩‍👧")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ForLogTest, AURLShowsWhereItPointsNeverItsQuery) {
  EXPECT_EQ(TextTrim::urlForLog(QUrl(QStringLiteral("zelvo://oauth/apple?code=secret&state=s"))),
            QStringLiteral("zelvo://oauth/apple"));
  // The %0A is decoded to a line feed and must then be escaped, or a URL could start a new line in
  // the log.
  EXPECT_EQ(TextTrim::urlForLog(QUrl(QStringLiteral("zelvo://pay/a%0Ab"))), QStringLiteral("zelvo://pay/a\\nb"));
}

TEST(GraphemesTest, LeftNeverSplitsACharacter) {
  // The joined emoji is eight UTF-16 units but one character, so asking for two characters returns
  // nine units.
  EXPECT_EQ(Graphemes::left(QStringLiteral("a👨‍👩‍👧b"), 2), QStringLiteral("a👨‍👩‍👧"));
  EXPECT_EQ(Graphemes::left(QStringLiteral("ab"), 5), QStringLiteral("ab"));
  EXPECT_EQ(Graphemes::left(QString(), 3), QString());
  EXPECT_EQ(Graphemes::count(QStringLiteral("a👨‍👩‍👧b")), 3);
}

TEST(ToastMessageTest, SameTextTwiceMakesDifferentToasts) {
  const auto first = ToastMessage::make(QStringLiteral("已连接"), ToastType::success);
  const auto second = ToastMessage::make(QStringLiteral("已连接"), ToastType::success);
  EXPECT_NE(first, second);
  EXPECT_NE(first.id, second.id);
  const auto copy = first;
  EXPECT_EQ(copy, first);
  // The copy keeps the id of the first toast, so the difference found below comes from the type:
  // equality looks at more than the id.
  auto retyped = first;
  retyped.type = ToastType::networkWarning;
  EXPECT_NE(retyped, first);
}

}  // namespace
