/*
 * Checks the rules for phone numbers and area codes: which digit strings pass for a code, which
 * characters count as digits, how a number is masked for display, and which list of codes a store
 * offers. Validation and display cases are tables in which each row becomes a named test. The
 * validator tests call free functions and share no state. The store tests write raw values to a
 * settings file in a temporary directory and then build a store on those settings, so each case
 * decides what the store finds.
 */
#include "API/AppSettings.h"
#include "Account/AreaCodeStore.h"
#include "Account/PhoneNumberValidator.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimeZone>

#include <string>

namespace {

namespace V = PhoneNumberValidator;

// In these rows the two flags differ only for empty digits, which are valid but not complete. A
// caller that needs a full number must therefore ask isComplete, as validate alone lets an empty
// field through.
struct ValidateRow {
  const char* name;
  QString digits;
  QString areaCode;
  bool valid;
  bool complete;
};

class ValidateTest : public ::testing::TestWithParam<ValidateRow> {};

TEST_P(ValidateTest, ValidAndComplete) {
  EXPECT_EQ(V::validate(GetParam().digits, GetParam().areaCode), GetParam().valid);
  EXPECT_EQ(V::isComplete(GetParam().digits, GetParam().areaCode), GetParam().complete);
}

// For 86, eleven digits with a leading 1 pass, while ten digits or a leading 2 fail. Code 33 has
// no rule of its own and takes the general range, tested at both edges: 3 digits fail, 4 and 15
// pass, 16 fail. The full-width number has the right count for 86 but fails on its first
// character, which is not the ASCII 1; for 65 the count of eight is enough.
INSTANTIATE_TEST_SUITE_P(
    Rows, ValidateTest,
    ::testing::Values(
        ValidateRow{"empty_86", "", "86", true, false}, ValidateRow{"empty_unknown", "", "33", true, false},
        ValidateRow{"cn_mobile", "13812345678", "86", true, true},
        ValidateRow{"cn_ten_digits", "1381234567", "86", false, false},
        ValidateRow{"cn_wrong_lead", "23812345678", "86", false, false},
        ValidateRow{"tw_nine", "912345678", "886", true, true},
        ValidateRow{"tw_wrong_lead", "812345678", "886", false, false},
        ValidateRow{"my_nine", "123456789", "60", true, true}, ValidateRow{"my_ten", "1234567890", "60", true, true},
        ValidateRow{"my_eleven", "12345678901", "60", false, false},
        ValidateRow{"us_ten", "2025550123", "1", true, true}, ValidateRow{"no_row_three", "123", "33", false, false},
        ValidateRow{"no_row_four", "1234", "33", true, true},
        ValidateRow{"no_row_fifteen", "123456789012345", "33", true, true},
        ValidateRow{"no_row_sixteen", "1234567890123456", "33", false, false},
        // Full-width digits are kept as typed and count one each.
        ValidateRow{"full_width_cn", QStringLiteral("１３８１２３４５６７８"), "86", false, false},
        ValidateRow{"full_width_sg", QStringLiteral("１２３４５６７８"), "65", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Characters are filtered, not converted, so a full-width １ stays full-width. CJK numerals such as
// 五 are letters by Unicode category, so a filter on the number categories alone would lose them.
TEST(PhoneDigits, KeepsNumberCharactersOfAnyScriptAsTyped) {
  EXPECT_EQ(V::digits(QStringLiteral("+86 138-1234-5678")), QStringLiteral("8613812345678"));
  EXPECT_EQ(V::digits(QStringLiteral("phone: none")), QString());
  EXPECT_EQ(V::digits(QString()), QString());
  EXPECT_EQ(V::digits(QStringLiteral("１２3")), QStringLiteral("１２3"));
  EXPECT_EQ(V::digits(QStringLiteral("五六a七")), QStringLiteral("五六七")) << "CJK numerals stay";
  EXPECT_EQ(V::digits(QStringLiteral("①Ⅻ½*#")), QStringLiteral("①Ⅻ½"));
  EXPECT_EQ(V::digits(QStringLiteral("٣٤")), QStringLiteral("٣٤"));
}

// The plus sign appears once whether or not the code brings its own. Masking starts at seven
// digits: the first three and last four are kept around four asterisks, while six digits are shown
// as they are.
TEST(PhoneMasking, Masked) {
  EXPECT_EQ(V::masked(QStringLiteral("+86"), QStringLiteral("13812345678")), QStringLiteral("+86 138****5678"));
  EXPECT_EQ(V::masked(QStringLiteral("86"), QStringLiteral("13812345678")), QStringLiteral("+86 138****5678"));
  EXPECT_EQ(V::masked(QStringLiteral("86"), QStringLiteral("123456")), QStringLiteral("+86 123456"));
  EXPECT_EQ(V::masked(QStringLiteral("86"), QStringLiteral("1234567")), QStringLiteral("+86 123****4567"));
}

// Both sides are optional because a missing number and a blank one have to come out as no value,
// not as an empty string.
struct DisplayRow {
  const char* name;
  std::optional<QString> stored;
  std::optional<QString> expected;
};

class MaskedDisplayTest : public ::testing::TestWithParam<DisplayRow> {};

TEST_P(MaskedDisplayTest, Shows) { EXPECT_EQ(V::maskedDisplay(GetParam().stored), GetParam().expected); }

// The stored text has no separator after the area code, so the split is found by trying codes.
// +84312345678 splits as 843 and 12345678; taking 84 first would show 312****5678 instead. Without
// a known code the first two digits are used: +9912345 gives 99 and 12345, too short to mask. Text
// that already has asterisks or has only a few digits is trimmed and otherwise left alone.
INSTANTIATE_TEST_SUITE_P(
    Rows, MaskedDisplayTest,
    ::testing::Values(
        DisplayRow{"cn", QStringLiteral("+8613812345678"), QStringLiteral("+86 138****5678")},
        DisplayRow{"two_digit_code_when_no_longer_one", QStringLiteral("+4412345678"),
                   QStringLiteral("+44 123****5678")},
        DisplayRow{"unknown_code_first_two_digits", QStringLiteral("+9912345"), QStringLiteral("+99 12345")},
        DisplayRow{"national_number_reads_code_1", QStringLiteral("13812345678"), QStringLiteral("+1 381****5678")},
        DisplayRow{"three_digit_code_first", QStringLiteral("+886912345678"), QStringLiteral("+886 912****5678")},
        DisplayRow{"row_843", QStringLiteral("+84312345678"), QStringLiteral("+843 123****5678")},
        DisplayRow{"already_masked", QStringLiteral("  +86 138****5678 "), QStringLiteral("+86 138****5678")},
        DisplayRow{"few_digits", QStringLiteral(" 12-34\n"), QStringLiteral("12-34")},
        DisplayRow{"blank", QStringLiteral(" \n\t"), std::nullopt}, DisplayRow{"absent", std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- area codes ----

class AreaCodeStoreTest : public ::testing::Test {
 protected:
  // Declared before settings because the settings path is built from it; in reverse order of
  // destruction, the settings also go before the directory is removed.
  QTemporaryDir dir;
  AppSettings settings{dir.filePath(QStringLiteral("settings.ini"))};
};

TEST_F(AreaCodeStoreTest, BuiltInSevenWithoutAStoredList) {
  AreaCodeStore store(settings);
  // ASSERT stops the test here on a wrong size, since first() and last() need a list that is not
  // empty.
  ASSERT_EQ(store.codes().size(), 7);
  EXPECT_EQ(store.codes(), AreaCodeStore::builtInCodes());
  EXPECT_EQ(store.codes().first(), (PhoneAreaCode{QStringLiteral("86"), QStringLiteral("CN")}));
  EXPECT_EQ(store.codes().last(), (PhoneAreaCode{QStringLiteral("61"), QStringLiteral("AU")}));
  EXPECT_EQ(store.defaultCode(), QStringLiteral("86"));
  EXPECT_FALSE(store.lastFetchedAt());
}

TEST_F(AreaCodeStoreTest, UnusableStoredListsGiveTheBuiltInOne) {
  // In turn: no JSON, an empty array, an entry without a country, an object where an array is
  // expected, and a code given as a number instead of a string.
  for (const char* stored : {"not json", "[]", R"([{"code":"852"}])", R"({"code":"852","country":"HK"})",
                             R"([{"code":852,"country":"HK"}])"}) {
    SCOPED_TRACE(stored);
    settings.setData(AppSettings::Key::cloudPhoneAreaCodesCodes, QByteArray(stored));
    EXPECT_EQ(AreaCodeStore(settings).codes(), AreaCodeStore::builtInCodes());
  }
}

TEST_F(AreaCodeStoreTest, AReadableStoredListWins) {
  settings.setData(AppSettings::Key::cloudPhoneAreaCodesCodes, R"([{"code":"852","country":"HK"}])");
  settings.setNumber(AppSettings::Key::cloudPhoneAreaCodesFetchedAt, 1700000000.5);
  AreaCodeStore store(settings);
  ASSERT_EQ(store.codes().size(), 1);
  EXPECT_EQ(store.defaultCode(), QStringLiteral("852"));
  ASSERT_TRUE(store.lastFetchedAt());
  // The stamp is stored in seconds with a fraction: 1700000000.5 s is 1700000000500 ms, so the
  // half second must survive. Zero and negative stamps count as never fetched.
  EXPECT_EQ(store.lastFetchedAt()->toMSecsSinceEpoch(), 1700000000500);
  for (double stamp : {0.0, -5.0}) {
    settings.setNumber(AppSettings::Key::cloudPhoneAreaCodesFetchedAt, stamp);
    EXPECT_FALSE(AreaCodeStore(settings).lastFetchedAt());
  }
}

// The lower-case cn still finds its text, so the lookup ignores letter case. A region that neither
// source knows, ZZZ, is shown as its own code. The extra parentheses keep the commas inside the
// braces from splitting the macro arguments.
TEST(AreaCodeNames, TranslationFirstThenTheRegionCatalogue) {
  // CN has a text of its own; FR has none and comes from the platform's region names.
  EXPECT_EQ((PhoneAreaCode{QStringLiteral("86"), QStringLiteral("cn")}).countryName(AppLanguage::english),
            QStringLiteral("Mainland China"));
  EXPECT_EQ((PhoneAreaCode{QStringLiteral("99"), QStringLiteral("ZZZ")}).countryName(AppLanguage::english),
            QStringLiteral("ZZZ"));
  EXPECT_EQ((PhoneAreaCode{QStringLiteral("33"), QStringLiteral("FR")}).countryName(AppLanguage::english),
            QStringLiteral("France"));
  EXPECT_EQ((PhoneAreaCode{QStringLiteral("33"), QStringLiteral("FR")}).countryName(AppLanguage::simplifiedChinese),
            QStringLiteral("法国"));
}

}  // namespace
