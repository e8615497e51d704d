/*
 * Checks that a payment return link is turned into a status and an optional order number, or
 * rejected. Each table row holds a link and its expected result, and one test parses and compares
 * them. A link is accepted only with the exact scheme, host and path and a status item that has an
 * equals sign.
 */
#include "Account/PayReturnURL.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct Row {
  const char* name;
  const char* url;
  std::optional<PayReturnURL> expected;
};
// GoogleTest finds this by argument lookup and prints the row's name in failures in place of its
// raw bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// Leaving out the order number means absent, which differs from passing an empty one.
PayReturnURL pay(const char* status, std::optional<QString> orderNo = std::nullopt) {
  return PayReturnURL{QString::fromUtf8(status), std::move(orderNo)};
}

class PayReturnURLTest : public ::testing::TestWithParam<Row> {};

TEST_P(PayReturnURLTest, Parses) {
  const auto& row = GetParam();
  EXPECT_EQ(PayReturnURL::parse(QUrl(QString::fromUtf8(row.url))), row.expected) << row.url;
}

// The first status item decides, even when it is bare: "status&status=success" is rejected, while
// "status=" gives an empty status. Order follows a softer rule: bare "order_no" counts as absent
// and "order_no=" as present but empty. Values are percent-decoded, so su%63cess reads success,
// but a plus stays a plus. Only the first equals sign splits, so "status=a=b" gives "a=b".
INSTANTIATE_TEST_SUITE_P(
    Rows, PayReturnURLTest,
    ::testing::Values(Row{"success_with_order", "zelvo://pay/result?status=success&order_no=A1",
                          pay("success", QStringLiteral("A1"))},
                      Row{"without_order", "zelvo://pay/result?status=success", pay("success")},
                      Row{"order_first", "zelvo://pay/result?order_no=Z9&status=failed",
                          pay("failed", QStringLiteral("Z9"))},
                      Row{"no_status_item", "zelvo://pay/result?order_no=A1", std::nullopt},
                      Row{"no_query", "zelvo://pay/result", std::nullopt},
                      Row{"empty_query", "zelvo://pay/result?", std::nullopt},
                      Row{"first_status_wins", "zelvo://pay/result?status=ok&status=success", pay("ok")},
                      Row{"status_without_equals", "zelvo://pay/result?status&order_no=A1", std::nullopt},
                      Row{"status_empty_value", "zelvo://pay/result?status=", pay("")},
                      Row{"bare_status_then_valued", "zelvo://pay/result?status&status=success", std::nullopt},
                      Row{"order_without_value", "zelvo://pay/result?status=ok&order_no", pay("ok")},
                      Row{"order_empty_value", "zelvo://pay/result?status=ok&order_no=", pay("ok", QString())},
                      Row{"percent_decoded", "zelvo://pay/result?status=su%63cess&order_no=A%201",
                          pay("success", QStringLiteral("A 1"))},
                      Row{"plus_is_not_space", "zelvo://pay/result?status=a+b", pay("a+b")},
                      Row{"value_with_equals", "zelvo://pay/result?status=a=b", pay("a=b")},
                      Row{"case_of_status_kept", "zelvo://pay/result?status=Success", pay("Success")},
                      Row{"other_scheme", "https://pay/result?status=success", std::nullopt},
                      Row{"unknown_host", "zelvo://payment/result?status=success", std::nullopt},
                      Row{"unknown_path", "zelvo://pay/results?status=success", std::nullopt},
                      Row{"trailing_slash", "zelvo://pay/result/?status=success", std::nullopt},
                      Row{"no_host", "zelvo:/result?status=success", std::nullopt},
                      Row{"deletion_return", "zelvo://account/delete/result?status=success", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
