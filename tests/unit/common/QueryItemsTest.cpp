/*
 * Checks reading query items from a URL, either one value by name or the full list in order.
 * Values come back percent-decoded, while the list also keeps each item's text as it stood in the
 * URL. An item without an equals sign has no value, which is kept distinct from an empty one.
 */
#include "Common/QueryItems.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct ValueRow {
  const char* name;
  const char* url;
  const char* item;
  // Empty optional both for a missing item and for one without an equals sign; the value alone
  // cannot tell these apart.
  std::optional<std::string> expected;
};

class QueryItemsValueTest : public ::testing::TestWithParam<ValueRow> {};

TEST_P(QueryItemsValueTest, ReadsTheFirstItemOfThatName) {
  const auto value = QueryItems::value(QUrl(QString::fromUtf8(GetParam().url)), QString::fromUtf8(GetParam().item));
  EXPECT_EQ(value ? std::optional(value->toStdString()) : std::nullopt, GetParam().expected);
}

// Decoding has to follow the split at & and =, or the %26 in the percent_decoded row would end its
// value early; names are decoded as well, so na%6De matches name. The first match decides even
// without a value: a&a=2 gives nothing, not 2.
INSTANTIATE_TEST_SUITE_P(Rows, QueryItemsValueTest,
                         ::testing::Values(ValueRow{"plain", "zelvo://pay/result?status=ok", "status", "ok"},
                                           ValueRow{"written_without_equals_has_no_value", "zelvo://x?status", "status",
                                                    std::nullopt},
                                           ValueRow{"written_with_equals_is_empty", "zelvo://x?status=", "status", ""},
                                           ValueRow{"first_of_a_name_wins", "zelvo://x?a=1&a=2", "a", "1"},
                                           ValueRow{"first_without_value_wins", "zelvo://x?a&a=2", "a", std::nullopt},
                                           ValueRow{"missing", "zelvo://x?b=1", "a", std::nullopt},
                                           ValueRow{"no_query", "zelvo://x", "a", std::nullopt},
                                           ValueRow{"value_keeps_later_equals", "zelvo://x?a=b=c", "a", "b=c"},
                                           ValueRow{"percent_decoded", "zelvo://x?na%6De=%E4%BD%A0%26", "name", "你&"},
                                           ValueRow{"plus_stays_a_plus", "zelvo://x?a=1+2", "a", "1+2"},
                                           ValueRow{"empty_items_are_skipped_by_name", "zelvo://x?&&a=1", "a", "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QueryItems, KeepEachItemAsWritten) {
  const auto items = QueryItems::all(QUrl(QStringLiteral("https://h/?lang=en&q=a%20b&flag")));
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0].name, u"lang");
  EXPECT_EQ(items[1].value, QStringLiteral("a b"));
  EXPECT_EQ(items[1].written, u"q=a%20b");
  EXPECT_EQ(items[2].written, u"flag");
  EXPECT_FALSE(items[2].value.has_value());
}

}  // namespace
