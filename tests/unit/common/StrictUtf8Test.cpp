/*
 * Checks a UTF-8 decoder that answers malformed bytes with an empty optional instead of putting in
 * replacement characters.
 */
#include "Common/StrictUtf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct Utf8Row {
  const char* name;
  QByteArray bytes;
  std::optional<QString> expected;
};

class StrictUtf8Test : public ::testing::TestWithParam<Utf8Row> {};

TEST_P(StrictUtf8Test, DecodesOnlyWellFormedText) { EXPECT_EQ(strictUtf8(GetParam().bytes), GetParam().expected); }

// The zero byte row passes its length because a C string would stop after the a. Empty input is
// valid text, not a failure. The bytes c0 af are a two-byte spelling of the slash, and ed a0 80
// encodes the surrogate U+D800; UTF-8 forbids both.
INSTANTIATE_TEST_SUITE_P(
    Rows, StrictUtf8Test,
    ::testing::Values(Utf8Row{"ascii", QByteArray("ok"), QStringLiteral("ok")},
                      Utf8Row{"chinese", QByteArray("\xe4\xbd\xa0\xe5\xa5\xbd"), QStringLiteral("你好")},
                      Utf8Row{"empty", QByteArray(), QString()},
                      Utf8Row{"zero_byte_kept", QByteArray("a\0b", 3), QString::fromUtf16(u"a\0b", 3)},
                      Utf8Row{"lone_continuation", QByteArray("a\x80"), std::nullopt},
                      Utf8Row{"cut_sequence", QByteArray("\xe4\xbd"), std::nullopt},
                      Utf8Row{"overlong_slash", QByteArray("\xc0\xaf"), std::nullopt},
                      Utf8Row{"surrogate", QByteArray("\xed\xa0\x80"), std::nullopt},
                      Utf8Row{"latin1", QByteArray("caf\xe9"), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
