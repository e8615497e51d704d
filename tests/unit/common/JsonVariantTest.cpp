/*
 * Checks conversion between nlohmann JSON and QVariant in both directions, with one table of rows
 * for each. The hard part is numbers: JSON values here keep signed, unsigned and floating types
 * apart, while QML hands over doubles. Both tests therefore compare the stored type as well as the
 * value, though for nested data only the outermost type gets its own check.
 */
#include "Common/JsonVariant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using json = nlohmann::json;

struct ToVariantRow {
  const char* name;
  json value;
  QVariant expected;
};

class JsonToVariantTest : public ::testing::TestWithParam<ToVariantRow> {};

TEST_P(JsonToVariantTest, KeepsQtsNumberRules) {
  const QVariant variant = JsonVariant::toVariant(GetParam().value);
  // QVariant compares numbers of different types by value, so a double 443 would equal a qlonglong
  // 443. Only the meta type tells them apart.
  EXPECT_EQ(variant.metaType(), GetParam().expected.metaType());
  EXPECT_EQ(variant, GetParam().expected);
}

// A float with no fraction turns into an integer, so 2.0 gives 2 while 2.5 stays a double.
// 18446744073709551615 is above the qlonglong maximum of 9223372036854775807 and falls back to a
// double, which rounds it to 2 to the power 64.
INSTANTIATE_TEST_SUITE_P(
    Rows, JsonToVariantTest,
    ::testing::Values(ToVariantRow{"null", json(nullptr), QVariant::fromValue(nullptr)},
                      ToVariantRow{"bool", json(true), QVariant(true)},
                      ToVariantRow{"integer", json(443), QVariant::fromValue(qlonglong(443))},
                      ToVariantRow{"negative", json(-3), QVariant::fromValue(qlonglong(-3))},
                      ToVariantRow{"whole_float_is_an_integer", json(2.0), QVariant::fromValue(qlonglong(2))},
                      ToVariantRow{"fraction", json(2.5), QVariant(2.5)},
                      ToVariantRow{"unsigned_past_qlonglong_is_double", json(18446744073709551615ull),
                                   QVariant(18446744073709551615.0)},
                      ToVariantRow{"string", json("香港"), QVariant(QStringLiteral("香港"))},
                      ToVariantRow{"array", json::array({1, "a"}),
                                   QVariant(QVariantList{qlonglong(1), QStringLiteral("a")})},
                      ToVariantRow{"object", json{{"port", 443}, {"flag", "hk"}},
                                   QVariant(QVariantMap{{QStringLiteral("port"), qlonglong(443)},
                                                        {QStringLiteral("flag"), QStringLiteral("hk")}})}),
    [](const auto& info) { return std::string(info.param.name); });

struct FromVariantRow {
  const char* name;
  QVariant value;
  json expected;
  json::value_t type;
};

class VariantToJsonTest : public ::testing::TestWithParam<FromVariantRow> {};

TEST_P(VariantToJsonTest, KeepsQtsNumberRules) {
  const json value = JsonVariant::fromVariant(GetParam().value);
  EXPECT_EQ(value, GetParam().expected) << value.dump();
  // nlohmann also treats 443.0 and 443u as equal, so the type needs its own check.
  EXPECT_EQ(value.type(), GetParam().type) << value.dump();
}

// Whole doubles are written as integers: 443.0 gives an unsigned 443 and -3.0 a signed -3. 1e20 is
// beyond 64 bits and stays a float. JSON has no NaN, so it becomes null like an invalid QVariant.
INSTANTIATE_TEST_SUITE_P(
    Rows, VariantToJsonTest,
    ::testing::Values(
        FromVariantRow{"whole_number_from_qml", QVariant(443.0), json(443u), json::value_t::number_unsigned},
        FromVariantRow{"negative_whole_number", QVariant(-3.0), json(-3), json::value_t::number_integer},
        FromVariantRow{"fraction", QVariant(2.5), json(2.5), json::value_t::number_float},
        FromVariantRow{"too_large_to_write_whole", QVariant(1e20), json(1e20), json::value_t::number_float},
        FromVariantRow{"not_a_number_is_null", QVariant(std::nan("")), json(nullptr), json::value_t::null},
        FromVariantRow{"invalid_is_null", QVariant(), json(nullptr), json::value_t::null},
        FromVariantRow{"string", QVariant(QStringLiteral("香港")), json("香港"), json::value_t::string},
        FromVariantRow{"nested",
                       QVariant(QVariantMap{{QStringLiteral("ids"), QVariantList{1, 2}}, {QStringLiteral("ok"), true}}),
                       json{{"ids", {1, 2}}, {"ok", true}}, json::value_t::object}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
