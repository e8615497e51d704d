/*
 * Checks that Utf8Text replaces broken UTF-8 with U+FFFD, one for each maximal subpart, and leaves
 * well-formed input unchanged. Rows give input and expected output as hex and run through
 * repaired, isValid and validated, which must agree on what is valid. The input view carries its
 * length, so NUL bytes are data and do not end it.
 */
#include "API/Utf8Text.h"

#include <gtest/gtest.h>
#include <QByteArray>

// Expected repairs come from Python's UTF-8 decoder with errors="replace", which follows the
// same maximal-subpart practice.
TEST(Utf8Text, RepairsEachMaximalSubpartWithOneReplacement) {
  struct Row {
    const char* name;
    const char* input;
    const char* expected;
    bool valid;
  };
  // In 41E228A1 the lead byte E2 wants a continuation byte but meets 28, so E2 alone is replaced,
  // 28 stays as a character, and the stray A1 gets its own replacement.
  const Row rows[] = {
      {"Unicode table 3-8 sample", "61F18080E180C262806380BF64", "61efbfbdefbfbdefbfbd62efbfbd63efbfbdefbfbd64", false},
      {"surrogate is three subparts", "EDA080", "efbfbdefbfbdefbfbd", false},
      {"overlong two bytes", "C080", "efbfbdefbfbd", false},
      {"overlong three bytes", "E08080", "efbfbdefbfbdefbfbd", false},
      {"above U+10FFFF", "F4908080", "efbfbdefbfbdefbfbdefbfbd", false},
      {"truncated at the end", "E282", "efbfbd", false},
      {"truncated four-byte at the end", "F09F98", "efbfbd", false},
      {"lone FF", "FF", "efbfbd", false},
      {"broken sequence restarts at the next byte", "41E228A1", "41efbfbd28efbfbd", false},
      {"well-formed with NUL stays", "00C3BCE282ACF09F9880", "00c3bce282acf09f9880", true},
      {"empty", "", "", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const QByteArray input = QByteArray::fromHex(row.input);
    const std::string_view bytes(input.constData(), static_cast<std::size_t>(input.size()));
    EXPECT_EQ(QByteArray::fromStdString(Utf8Text::repaired(bytes)).toHex(), QByteArray(row.expected));
    EXPECT_EQ(Utf8Text::isValid(bytes), row.valid);
    EXPECT_EQ(Utf8Text::validated(bytes).has_value(), row.valid);
  }
}
